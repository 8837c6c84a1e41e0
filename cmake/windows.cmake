# Windows build: the editor, the Win32 layer tests and the Windows benchmarks.
if(MINGW)
  # Static runtime: the .exe needs no MinGW DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)

if(CMAKE_CROSSCOMPILING)
  # ctest runs the Windows test executables under Wine, in a prefix of this build tree whose
  # windows Wine manages itself (fast to destroy under Xvfb). The program itself
  # (scripts/run.sh) uses the ordinary prefix build/win/wineprefix, which no test touches: the
  # end-to-end tests run in prefixes of their own (tests/e2e/e2e_lib.sh).
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --unmanaged
      ${CMAKE_BINARY_DIR}/wineprefix-tests)
endif()

# Everything but the entry point, so the tests can create the real windows.
file(GLOB ORVEL_WIN_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/grid/*.cpp
  ${CMAKE_SOURCE_DIR}/src/files/*.cpp
  ${CMAKE_SOURCE_DIR}/src/app/*.cpp
  ${CMAKE_SOURCE_DIR}/src/dialogs/*.cpp)
list(REMOVE_ITEM ORVEL_WIN_SOURCES ${CMAKE_SOURCE_DIR}/src/app/win_main.cpp)
add_library(orvel_win STATIC ${ORVEL_WIN_SOURCES})
include(${CMAKE_SOURCE_DIR}/cmake/delay_load.cmake)  # comdlg32, shell32, bcrypt at first use
target_link_libraries(orvel_win PUBLIC orvel_core comctl32 orvel_delay_loaded gdi32 user32 kernel32)
target_include_directories(orvel_win PUBLIC ${CMAKE_SOURCE_DIR}/src)

set(ORVEL_RC ${CMAKE_SOURCE_DIR}/src/resources/orvel.rc)
# windres reports no dependencies: name what the script includes, so a change rebuilds it.
file(GLOB ORVEL_RC_PARTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/resources/*.rc
  ${CMAKE_SOURCE_DIR}/src/resources/*.h ${CMAKE_SOURCE_DIR}/src/resources/*.ico
  ${CMAKE_SOURCE_DIR}/src/resources/*.bmp ${CMAKE_SOURCE_DIR}/src/resources/*.manifest)
set_source_files_properties(${ORVEL_RC} PROPERTIES OBJECT_DEPENDS "${ORVEL_RC_PARTS}")
add_executable(orvel WIN32 ${CMAKE_SOURCE_DIR}/src/app/win_main.cpp ${ORVEL_RC})
target_link_libraries(orvel PRIVATE orvel_win)
set_target_properties(orvel PROPERTIES OUTPUT_NAME Orvel)

if(ORVEL_TESTS)
  file(GLOB ORVEL_WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*.cpp)
  # The resources are linked into the test executable too: dialogs and menus are real.
  add_executable(win_tests ${ORVEL_WIN_TESTS} ${ORVEL_RC})
  target_link_libraries(win_tests PRIVATE orvel_win GTest::gtest)
  target_include_directories(win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME win_tests COMMAND win_tests)
  # A test that leaves a modal dialog open would otherwise block the run for good.
  set_tests_properties(win_tests PROPERTIES TIMEOUT 900)
  # The high-resolution suite again in prefixes of their own whose screens are at 150% and
  # 200% (LogPixels 144 and 192); build/win/wineprefix and the tests' prefix stay at 96 DPI.
  foreach(dpi 144 192)
    add_test(NAME win_tests_dpi${dpi}
      COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --unmanaged --dpi ${dpi}
              ${CMAKE_BINARY_DIR}/wineprefix-dpi${dpi} $<TARGET_FILE:win_tests>
              --gtest_filter=HighDpi*)
    set_tests_properties(win_tests_dpi${dpi} PROPERTIES TIMEOUT 300)
  endforeach()
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/e2e/e2e.cmake)
    include(${CMAKE_SOURCE_DIR}/tests/e2e/e2e.cmake)
  endif()
endif()

if(ORVEL_BENCH AND EXISTS ${CMAKE_SOURCE_DIR}/bench/windows.cmake)
  include(${CMAKE_SOURCE_DIR}/bench/windows.cmake)
endif()
