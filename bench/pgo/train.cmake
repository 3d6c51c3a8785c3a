# Training run of the profile-guided build: compiles a corpus of scripts with
# an instrumented tarnlex so that the optimised build knows which branches
# and calls the compiler takes. The corpus is the bundled examples and a
# generated script of ordinary shape (routines with parameters and locals,
# loops of every kind, SELECT with lists and ranges, arrays, strings,
# built-in and user calls), written here; the benchmark's own scripts are
# not part of it. A compile that fails is reported and the run goes on: the
# tests, not the training, are where a fault should show.
#
#   cmake -DTARNLEX=<instrumented program> -DSOURCE=<source tree> -DWORK=<dir> -P train.cmake
foreach(var TARNLEX SOURCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "train.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# The examples are compiled from copies, so that the source tree keeps its
# own compiled files.
file(GLOB examples "${SOURCE}/examples/*.sb")
set(scripts)
foreach(example IN LISTS examples)
  get_filename_component(name "${example}" NAME)
  file(COPY "${example}" DESTINATION "${WORK}")
  list(APPEND scripts "${name}")
endforeach()

# The generated script: UNITS units of two routines each, then main code that
# calls them. Names and constants vary with the unit number.
set(UNITS 24)
set(text "' generated training script\n#define TABLE_LEN 16\nDIM total, index, count, mask AS ULONG\nDIM table[TABLE_LEN], names$[4], line$\n")
foreach(u RANGE 1 ${UNITS})
  math(EXPR limit "${u} * 7 + 3")
  math(EXPR low "${u} % 5")
  math(EXPR high "${low} + 3")
  string(APPEND text
    "#define LIMIT_${u} ${limit}\n"
    "DIM level${u}, sum${u}, flag${u}\n"
    "FUNCTION Scale${u}(x, y)\n"
    "  DIM k, acc, part[8]\n"
    "  acc = 0\n"
    "  FOR k = 0 TO 7\n"
    "    part[k] = x * k + y - LIMIT_${u}\n"
    "    IF part[k] > acc THEN\n"
    "      acc = part[k]\n"
    "    ELSEIF part[k] < -LIMIT_${u} THEN\n"
    "      acc = acc - 1\n"
    "    ELSE\n"
    "      acc = acc + (part[k] & H'0F) + (k << 2)\n"
    "    ENDIF\n"
    "  NEXT\n"
    "  k = 0\n"
    "  DO\n"
    "    k = k + 1\n"
    "    acc = MAX(acc, k * 2) % 1000\n"
    "  UNTIL k >= ${high}\n"
    "  SELECT acc % 8\n"
    "  CASE 0, 1\n"
    "    acc = acc + level${u} * 3\n"
    "  CASE ${low} + 2 TO ${high} + 2\n"
    "    acc = acc / 2 - sum${u}\n"
    "  CASE ELSE\n"
    "    acc = ABS(acc - x)\n"
    "  ENDSELECT\n"
    "ENDFUNC acc + y\n"
    "SUB Report${u}(BYVAL value, BYVAL tag$)\n"
    "  DIM text$\n"
    "  text$ = tag$ + \": \" + names$[${u} % 4]\n"
    "  IF value > LIMIT_${u} && flag${u} == 0 THEN\n"
    "    flag${u} = 1\n"
    "  ENDIF\n"
    "  PRINT text$, value, \" \", STRLEN(text$), \"\\n\"\n"
    "ENDSUB\n")
endforeach()
string(APPEND text "names$[0] = \"north\" : names$[1] = \"east\" : names$[2] = \"south\" : names$[3] = \"west\"\n")
foreach(u RANGE 1 ${UNITS})
  math(EXPR other "(${u} * 5) % ${UNITS} + 1")
  math(EXPR slot "${u} % 16")
  string(APPEND text
    "level${u} = level${other} + ${u} * 2 - (total & 7)\n"
    "sum${u} = Scale${u}(level${u}, sum${other})\n"
    "table[${slot}] = table[(${slot} + 1) % TABLE_LEN] + sum${u} * 3\n"
    "total = total + table[${slot}] - MIN(sum${u}, level${u})\n"
    "index = 0\n"
    "WHILE index < TABLE_LEN\n"
    "  IF table[index] == 0 THEN : index = index + 2 : CONTINUE : ENDIF\n"
    "  count = count + (table[index] > sum${u})\n"
    "  index = index + 1\n"
    "ENDWHILE\n"
    "mask = mask | (1 << ${slot}) ^ B'1010\n"
    "line$ = \"unit ${u}\" + \" of \" + names$[${slot} % 4]\n"
    "Report${u}(total, line$)\n")
endforeach()
string(APPEND text "PRINT \"total \", total, \" count \", count, \"\\n\"\nSTOP\n")
file(WRITE "${WORK}/train.sb" "${text}")
list(APPEND scripts train.sb)

foreach(script IN LISTS scripts)
  execute_process(COMMAND "${TARNLEX}" "${script}" WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(WARNING "training compile of ${script} failed (${status}):\n${output}")
  endif()
endforeach()
