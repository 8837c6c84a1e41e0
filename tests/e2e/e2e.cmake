# End-to-end tests: the real program under Wine and Xvfb, driven by real X input (xdotool),
# observed with a small probe program that reads its windows from outside.
add_executable(orvel_probe ${CMAKE_SOURCE_DIR}/tests/e2e/orvel_probe.cpp)
target_include_directories(orvel_probe PRIVATE ${CMAKE_SOURCE_DIR}/src)  # resources/resource.h
# The crash test's saver: the journaled save alone, to be killed half way.
add_executable(journal_saver ${CMAKE_SOURCE_DIR}/tests/e2e/journal_saver.cpp)
target_link_libraries(journal_saver PRIVATE orvel_win)
file(GLOB ORVEL_E2E_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*_e2e.sh)
set(ORVEL_E2E_ENV "ORVEL_BUILD=${CMAKE_BINARY_DIR};ORVEL_SOURCE=${CMAKE_SOURCE_DIR}")
foreach(script ${ORVEL_E2E_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME ${name} COMMAND bash ${script})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${ORVEL_E2E_ENV}" TIMEOUT 300 RUN_SERIAL TRUE SKIP_RETURN_CODE 77
    FIXTURES_REQUIRED run_prefix_untouched)
endforeach()

# The prefix scripts/run.sh uses is recorded before the first window test and checked after
# the last: no test may leave anything there.
set(ORVEL_RUN_PREFIX_RECORD ${CMAKE_BINARY_DIR}/run-prefix-before.txt)
add_test(NAME run_prefix_record
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run_prefix_state.sh record ${ORVEL_RUN_PREFIX_RECORD})
add_test(NAME run_prefix_check
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run_prefix_state.sh check ${ORVEL_RUN_PREFIX_RECORD})
set_tests_properties(run_prefix_record PROPERTIES ENVIRONMENT "${ORVEL_E2E_ENV}"
  FIXTURES_SETUP run_prefix_untouched)
set_tests_properties(run_prefix_check PROPERTIES ENVIRONMENT "${ORVEL_E2E_ENV}"
  FIXTURES_CLEANUP run_prefix_untouched)
if(TEST win_tests)
  set_tests_properties(win_tests win_tests_dpi144 win_tests_dpi192 PROPERTIES
    FIXTURES_REQUIRED run_prefix_untouched)
endif()
