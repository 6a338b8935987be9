# Fails when a table case of a parameterised test has no readable name of
# its own (one with a letter in it): a case known by its index, or by the
# printed bytes of its parameter, changes its name whenever the table or the
# build does.
# PROGRAMS lists the test programs, split by '|'; each is asked for its list
# of tests.
string(REPLACE "|" ";" programs "${PROGRAMS}")
set(failures "")
foreach(program IN LISTS programs)
    execute_process(COMMAND ${program} --gtest_list_tests
        OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        string(APPEND failures "  ${program}: cannot list its tests (${result}): ${errors}\n")
        continue()
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    set(suite "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[^ ]")
            string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
        elseif(line MATCHES "^  ([^ ]+)")
            set(test "${CMAKE_MATCH_1}")
            if(line MATCHES "# GetParam\\(\\)" AND NOT test MATCHES "/[^/]*[A-Za-z][^/]*$")
                string(APPEND failures "  ${suite}.${test}\n")
            endif()
        endif()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "Table cases without a name (give the suite a name generator):\n${failures}")
endif()
