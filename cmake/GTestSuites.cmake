# Run as a script after a GoogleTest program is linked: lists its tests and writes one CTest test
# per test suite (`--gtest_filter=Suite.*`) into OUTPUT, which CTest includes. A process per suite
# instead of one per test case halves the processor time of the Linux tests, and `ctest -R Suite`
# still picks a suite. Usage: cmake -DPROGRAM=... -DOUTPUT=... -P GTestSuites.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
endif()

# Suites stand at the start of a line ("Suite." or "Prefix/Suite."), their tests indented below.
# Only the comments after them ("# GetParam() = ...") may hold characters a CMake list splits on.
string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\. *$")
        continue()
    endif()
    set(suite ${CMAKE_MATCH_1})
    if(NOT suite MATCHES "^DISABLED_")
        string(APPEND tests "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] "
            "--gtest_brief=1)\n")
    endif()
endforeach()
if(tests STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()

file(WRITE "${OUTPUT}.new" "${tests}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
