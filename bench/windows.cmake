# Windows benchmarks, run under Wine (scripts/bench.sh): plain timing harnesses that print
# their figures and the ratios between them, all measured in the same run.
file(GLOB ORVEL_WIN_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_win.cpp)
foreach(source ${ORVEL_WIN_BENCHES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name}_bench ${source})
  target_link_libraries(${name}_bench PRIVATE orvel_win)
  target_include_directories(${name}_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench)
endforeach()

# The start-up benchmark starts Orvel.exe and this minimal window program, both beside it.
add_executable(minimal_window WIN32 ${CMAKE_SOURCE_DIR}/bench/minimal_window.cpp)
add_dependencies(startup_win_bench orvel minimal_window)

# The tabs benchmark runs the real main window: it needs the menus, dialogs and strings.
target_sources(tabs_win_bench PRIVATE ${ORVEL_RC})
