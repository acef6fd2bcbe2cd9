# Run after a test binary is linked: lists its tests and writes the ctest
# file that adds one test per GROUP suites in the binary's order, run as
# `<binary> --gtest_filter=A.*:B.*:...` and named by that filter (a test per
# test for the suites named ISOLATED).
#
# -D TEST_EXECUTABLE=<binary> -D CTEST_FILE=<file written> -D PARAMS=<file>
# PARAMS sets WORKING_DIRECTORY, EXCLUDE (suites another ctest test runs),
# ISOLATED (suites whose tests each want a process of their own), SERIAL
# (suites whose processes never run at the same time), GROUP (suites run in
# one process), ENVIRONMENT (the tests' environment, may be empty), CHANGES
# (what their environment sets and unsets) and COST (the suites' expected seconds,
# may be empty).
cmake_minimum_required(VERSION 3.25)
include(${PARAMS})
if(NOT GROUP)
    set(GROUP 1)
endif()

execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
                WORKING_DIRECTORY ${WORKING_DIRECTORY}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 120)
if(NOT result EQUAL 0)
    file(REMOVE ${CTEST_FILE})
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
endif()

# Parameter values after '#' may hold anything, brackets and semicolons
# included, which a CMake list would not survive; names never do.
string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[][;\\\"$]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(script "")
macro(quellary_add_run name filter serial)
    string(APPEND script "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]")
    if(ENVIRONMENT)
        string(APPEND script " ENVIRONMENT [==[${ENVIRONMENT}]==]")
    endif()
    if(CHANGES)
        string(APPEND script " ENVIRONMENT_MODIFICATION [==[${CHANGES}]==]")
    endif()
    if(COST)
        string(APPEND script " COST ${COST}")
    endif()
    if(${serial})
        string(APPEND script " RESOURCE_LOCK serial")
    endif()
    string(APPEND script ")\n")
endmacro()

set(group "")
set(group_serial FALSE)
macro(quellary_add_group)
    if(group)
        list(JOIN group ":" filter)
        quellary_add_run("${filter}" "${filter}" group_serial)
        set(group "")
        set(group_serial FALSE)
    endif()
endmacro()

set(suite "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\. *$")
        set(suite ${CMAKE_MATCH_1})
        if(NOT suite IN_LIST EXCLUDE AND NOT suite IN_LIST ISOLATED)
            list(APPEND group "${suite}.*")
            if(suite IN_LIST SERIAL)
                set(group_serial TRUE)
            endif()
            list(LENGTH group size)
            if(size GREATER_EQUAL GROUP)
                quellary_add_group()
            endif()
        endif()
    elseif(line MATCHES "^  +([^ ]+) *$" AND suite IN_LIST ISOLATED)
        set(test_serial FALSE)
        if(suite IN_LIST SERIAL)
            set(test_serial TRUE)
        endif()
        quellary_add_run("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" test_serial)
    endif()
endforeach()
quellary_add_group()
file(WRITE ${CTEST_FILE} "${script}")
