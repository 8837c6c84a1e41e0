# Native build of the portable core: tests, benchmarks, fuzz targets.
if(ORVEL_TESTS AND NOT ORVEL_FUZZ)
  file(GLOB ORVEL_CORE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/*.cpp)
  add_executable(core_tests ${ORVEL_CORE_TESTS})
  target_link_libraries(core_tests PRIVATE orvel_core GTest::gtest_main)
  target_include_directories(core_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME core_tests COMMAND core_tests)
  set_tests_properties(core_tests PROPERTIES TIMEOUT 600)
  # The structure engine's command line: a description evaluated over a file into JSON.
  add_executable(ksy_json ${CMAKE_SOURCE_DIR}/tools/ksy_json.cpp)
  target_link_libraries(ksy_json PRIVATE orvel_core)
  # The structure export against the reference Kaitai Struct compiler on Node.js, over the
  # test descriptions and their generated fixtures (skipped when the npm packages are missing).
  add_test(NAME structure_oracle
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/structure/run_oracle.sh $<TARGET_FILE:ksy_json>
                   ${CMAKE_BINARY_DIR}/structure-oracle)
  set_tests_properties(structure_oracle PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()

if(ORVEL_BENCH AND EXISTS ${CMAKE_SOURCE_DIR}/bench/native.cmake)
  include(${CMAKE_SOURCE_DIR}/bench/native.cmake)
endif()

if(ORVEL_FUZZ AND EXISTS ${CMAKE_SOURCE_DIR}/fuzz/fuzz.cmake)
  include(${CMAKE_SOURCE_DIR}/fuzz/fuzz.cmake)
endif()
