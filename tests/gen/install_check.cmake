# Installs the build into a scratch prefix and checks that the compiler, the
# documentation and the editor folder are where the guide says.
# Variables: BUILD (the build folder), PREFIX (a scratch folder, emptied first).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed with ${status}")
endif()
foreach(name bin/tarnlex share/doc/tarnlex/guide.md share/doc/tarnlex/reference.md
        share/tarnlex/editor/README.md share/tarnlex/editor/vscode/package.json
        share/tarnlex/editor/vscode/language-configuration.json
        share/tarnlex/editor/vscode/syntaxes/tarnlex.tmLanguage.json)
  if(NOT EXISTS ${PREFIX}/${name})
    message(FATAL_ERROR "${name} is not installed")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/tarnlex /I RESULT_VARIABLE status OUTPUT_VARIABLE banner)
if(NOT status EQUAL 0 OR NOT banner MATCHES "LANGUAGE_HASH  : 014E F0E6")
  message(FATAL_ERROR "the installed tarnlex does not run: ${status} ${banner}")
endif()
file(REMOVE_RECURSE ${PREFIX})
