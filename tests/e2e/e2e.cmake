# End-to-end tests: the real program under Wine and Xvfb, driven by real X input (xdotool),
# observed with a small probe program that reads its windows from outside.
add_executable(orvel_probe ${CMAKE_SOURCE_DIR}/tests/e2e/orvel_probe.cpp)
file(GLOB ORVEL_E2E_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*_e2e.sh)
foreach(script ${ORVEL_E2E_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME ${name} COMMAND bash ${script})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORVEL_BUILD=${CMAKE_BINARY_DIR};ORVEL_SOURCE=${CMAKE_SOURCE_DIR}"
    TIMEOUT 300 RUN_SERIAL TRUE)
endforeach()
