# Runs the generator into a fresh folder and compares every file with the
# one the build wrote: the generated files come from the tables alone.
# Variables: TARNGEN (the generator), BUILT (the build's generated folder),
# FRESH (a scratch folder, emptied first).
file(REMOVE_RECURSE ${FRESH})
execute_process(COMMAND ${TARNGEN} ${FRESH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tarngen failed with ${status}")
endif()
file(GLOB_RECURSE fresh_files RELATIVE ${FRESH} ${FRESH}/*)
file(GLOB_RECURSE built_files RELATIVE ${BUILT} ${BUILT}/*)
list(SORT fresh_files)
list(SORT built_files)
if(NOT fresh_files STREQUAL built_files)
  message(FATAL_ERROR "different files: built ${built_files}, regenerated ${fresh_files}")
endif()
foreach(name ${fresh_files})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT}/${name} ${FRESH}/${name} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${name} differs from the file the build wrote")
  endif()
endforeach()
file(REMOVE_RECURSE ${FRESH})
message(STATUS "${fresh_files} regenerated identically")
