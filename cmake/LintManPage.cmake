# cmake -DGROFF=... -DPAGE=... -P LintManPage.cmake: fails on any warning of
# groff about the manual page (all warnings on, as man --warnings shows them).
execute_process(COMMAND ${GROFF} -k -ww -man -Tutf8 -z ${PAGE}
  RESULT_VARIABLE status ERROR_VARIABLE warnings OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}: groff status ${status}\n${warnings}")
endif()
message(STATUS "${PAGE}: no warnings")
