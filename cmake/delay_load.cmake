# DLLs that only a dialog, a dropped file or a digest needs are loaded at their first call
# instead of before WinMain: loading comdlg32 (which brings shell32, winspool and more),
# shell32 and bcrypt at process start costs a start under Wine about 20 ms, before the window
# can show. Defines orvel_delay_loaded, an interface library that links them so.
#
# MinGW: delay-import libraries made by dlltool from cmake/delay/<dll>.def, which list the
# functions the program calls; the loader helper (__delayLoadHelper2) is in libmingwex. A
# function of one of these DLLs that is not in its .def fails to link ("undefined reference to
# __imp_Name"): add it there. MSVC: the linker's /DELAYLOAD with delayimp.lib.
set(ORVEL_DELAY_LOADED comdlg32 shell32 bcrypt)
add_library(orvel_delay_loaded INTERFACE)
if(MINGW)
  get_filename_component(ORVEL_DLLTOOL_DIR ${CMAKE_CXX_COMPILER} DIRECTORY)
  find_program(ORVEL_DLLTOOL NAMES x86_64-w64-mingw32-dlltool dlltool HINTS ${ORVEL_DLLTOOL_DIR} REQUIRED)
  set(ORVEL_DELAY_LIBS)
  foreach(dll ${ORVEL_DELAY_LOADED})
    set(def ${CMAKE_SOURCE_DIR}/cmake/delay/${dll}.def)
    set(lib ${CMAKE_BINARY_DIR}/delay/lib${dll}_delay.a)
    add_custom_command(OUTPUT ${lib}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delay
      COMMAND ${ORVEL_DLLTOOL} --input-def ${def} --output-delaylib ${lib}
      DEPENDS ${def} VERBATIM)
    list(APPEND ORVEL_DELAY_LIBS ${lib})
  endforeach()
  add_custom_target(orvel_delay_import_libs DEPENDS ${ORVEL_DELAY_LIBS})
  add_dependencies(orvel_delay_loaded orvel_delay_import_libs)
  target_link_libraries(orvel_delay_loaded INTERFACE ${ORVEL_DELAY_LIBS})
elseif(MSVC)
  target_link_libraries(orvel_delay_loaded INTERFACE ${ORVEL_DELAY_LOADED} delayimp)
  foreach(dll ${ORVEL_DELAY_LOADED})
    target_link_options(orvel_delay_loaded INTERFACE /DELAYLOAD:${dll}.dll)
  endforeach()
else()
  target_link_libraries(orvel_delay_loaded INTERFACE ${ORVEL_DELAY_LOADED})
endif()
