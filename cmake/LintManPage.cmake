# cmake -DGROFF=... [-DMANDOC=...] -DPAGE=... -P LintManPage.cmake: fails on
# any warning of groff about the manual page (all warnings on, as
# man --warnings shows them), and of mandoc's lint where mandoc is installed.
execute_process(COMMAND ${GROFF} -k -ww -man -Tutf8 -z ${PAGE}
  RESULT_VARIABLE status ERROR_VARIABLE warnings OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}: groff status ${status}\n${warnings}")
endif()
if(MANDOC)
  execute_process(COMMAND ${MANDOC} -T lint -W all ${PAGE}
    RESULT_VARIABLE status OUTPUT_VARIABLE warnings ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT "${warnings}${errors}" STREQUAL "")
    message(FATAL_ERROR "${PAGE}: mandoc status ${status}\n${warnings}${errors}")
  endif()
endif()
message(STATUS "${PAGE}: no warnings")
