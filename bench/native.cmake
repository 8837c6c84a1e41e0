# Native benchmarks of the portable core (plain timing harnesses that print their figures
# and the ratios between them, all measured in the same run).
file(GLOB ORVEL_NATIVE_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/core_*_bench.cpp)
foreach(source ${ORVEL_NATIVE_BENCHES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE orvel_core)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
endforeach()

# The structure benchmark reads its description and runs the reference parser's script from
# the source tree.
if(TARGET core_structure_bench)
  target_compile_definitions(core_structure_bench PRIVATE ORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
