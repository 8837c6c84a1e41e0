# libFuzzer targets (clang, native). Every fuzz/<name>_fuzz.cpp becomes the executable
# <name>_fuzz; its seed corpus lives in fuzz/corpus/<name>/. scripts/fuzz.sh builds and runs
# them. The core library is built with coverage instrumentation so the fuzzer sees into it.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (scripts/build.sh fuzz sets it)")
endif()

set(ORVEL_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_compile_options(orvel_core PRIVATE -fsanitize=fuzzer-no-link ${ORVEL_FUZZ_SANITIZERS})

file(GLOB ORVEL_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(source ${ORVEL_FUZZ_SOURCES})
  get_filename_component(target ${source} NAME_WE)
  add_executable(${target} ${source})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer ${ORVEL_FUZZ_SANITIZERS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer ${ORVEL_FUZZ_SANITIZERS})
  target_link_libraries(${target} PRIVATE orvel_core)
  # Targets may drive the grid through the core tests' fake host.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_SOURCE_DIR}/tests)
endforeach()
