# queue_add_reject_tests(PREFIX LABEL ROW... COMMAND WORD...)
# One test PREFIX.<name> for each ROW "name|reason[|argument...]": the
# checker COMMAND, with @name@ in its words put for the row's name and the
# row's arguments after them, must fail and say words that match the reason,
# an extended regular expression without "|" or ";", which split rows and
# lists (tests/support/expect_reject.sh). With no WORD after COMMAND the
# rows' arguments are the whole command; an empty word is dropped, as from
# any list. A checker that skips (status 77) skips its test.
function(queue_add_reject_tests prefix label)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "COMMAND")
  foreach(row IN LISTS arg_UNPARSED_ARGUMENTS)
    string(REPLACE "|" ";" fields "${row}")
    list(POP_FRONT fields name reason)
    list(TRANSFORM arg_COMMAND REPLACE "@name@" "${name}" OUTPUT_VARIABLE command)
    add_test(NAME ${prefix}.${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/expect_reject.sh "${reason}" ${command}
                     ${fields})
    set_tests_properties(${prefix}.${name} PROPERTIES LABELS ${label} SKIP_RETURN_CODE 77)
  endforeach()
endfunction()
