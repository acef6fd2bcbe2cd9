# Build helpers. Sources are found by folder, so adding a file to a library
# or a test binary needs no change here.

# quellary_library(<target> FOLDERS <folder>... [EXCLUDE <file>...]
#                  [EXCLUDE_FOLDERS <folder>...]
#                  [DEPENDS <our library>...] [LIBRARIES <outside library>...]
#                  [NO_UNITY <file>...])
# A static library of every .cpp below the given folders (relative to the
# repository root), without the excluded files and the folders another
# library takes. Our own libraries are always linked whole, so that objects
# that only register themselves at static initialisation are kept.
set(QUELLARY_LIBRARY_BATCH_SIZE 12 CACHE STRING "Library sources compiled together in one unit")

# quellary_batched(<target>)
# The target's sources compile in batches: parsing the headers cost more
# than most of our sources' own code. Names at file scope must then be
# unique within the target.
function(quellary_batched target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${QUELLARY_LIBRARY_BATCH_SIZE})
endfunction()

function(quellary_library target)
    cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;EXCLUDE_FOLDERS;DEPENDS;LIBRARIES;NO_UNITY" ${ARGN})
    set(sources)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${excluded})
    endforeach()
    foreach(excluded IN LISTS ARG_EXCLUDE_FOLDERS)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${excluded}/")
    endforeach()
    if(NOT sources)
        # A library whose folders hold no code yet still links.
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        file(WRITE ${sources} "")
    endif()
    add_library(${target} STATIC ${sources})
    # NO_UNITY names the files compiled alone (those whose system headers
    # define names of our own, X11's say).
    quellary_batched(${target})
    foreach(alone IN LISTS ARG_NO_UNITY)
        set_source_files_properties(${CMAKE_SOURCE_DIR}/${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/sources ${CMAKE_SOURCE_DIR})
    foreach(library IN LISTS ARG_DEPENDS)
        target_link_libraries(${target} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
    endforeach()
    target_link_libraries(${target} PUBLIC ${ARG_LIBRARIES})
endfunction()

# Links our libraries whole into a program or a test.
function(quellary_link_whole target)
    foreach(library IN LISTS ARGN)
        target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
    endforeach()
endfunction()

set(QUELLARY_TEST_BATCH_SIZE 8 CACHE STRING "Test files compiled together in one unit")
set(QUELLARY_SUITES_PER_PROCESS 8 CACHE STRING "Test suites run together in one process")

# What every test's environment changes, for the test and every program it
# starts:
# - no user's data folder (neither HOME nor XDG_DATA_HOME set), so that a
#   program keeps its player's files in "save" below the folder it runs in,
#   never among the user's own;
# - LAN discovery's queries go to this machine's loopback broadcast, never to
#   the network the machine is on;
# - no update host, whatever the developer's shell names: a program reports
#   to none, and the master server's default name never resolves.
set(QUELLARY_TEST_CHANGES "HOME=unset:" "XDG_DATA_HOME=unset:" "TIMBERFALL_LAN_BROADCAST=set:127.255.255.255"
    "RELAYUP_UPDATE_HOST=unset:")

# quellary_test(<target> FOLDERS <folder>... [EXCLUDE_FOLDERS <folder>...]
#               DEPENDS <target>... [SHARED_RUN <suite>...] [ISOLATED <suite>...]
#               [COST <seconds>] [SUITES_PER_PROCESS <count>] [SERIAL <suite>...])
# One GoogleTest binary of every .cpp below the given folders; nothing is
# made while the folders hold no test yet. Its suites run a few to a process
# (SUITES_PER_PROCESS, QUELLARY_SUITES_PER_PROCESS unless given), each
# process the ctest test named by its filter `A.*:B.*:...`: starting a
# sanitized binary (its libraries, its registrations) and LeakSanitizer's
# scan at its exit cost more than most suites' own work. The ISOLATED
# suites' tests each run in a process of their own, as `Suite.Test`. The
# SHARED_RUN suites' tests look at one expensive run made once per process
# (the program's start-up, say), so they run together in one process, as
# the single test named by their filter. COST marks a binary whose suites
# run long (they start programs): a parallel run without test times from
# before starts them first, so that they do not hold up its end. The SERIAL
# suites share something of the machine's (the game's LAN ports, say): no
# two of their processes run at the same time.
function(quellary_test target)
    cmake_parse_arguments(ARG "" "COST;SUITES_PER_PROCESS" "FOLDERS;EXCLUDE_FOLDERS;DEPENDS;SHARED_RUN;ISOLATED;SERIAL"
                          ${ARGN})
    set(sources)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    # A subfolder that another test binary takes.
    foreach(excluded IN LISTS ARG_EXCLUDE_FOLDERS)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${excluded}/")
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources} ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/support)
    quellary_link_whole(${target} ${ARG_DEPENDS})
    target_link_libraries(${target} PRIVATE GTest::gmock GTest::gtest Threads::Threads)
    # Test files are compiled in batches: the test headers (GoogleTest,
    # GoogleMock, the fixtures) cost far more than most tests' own code.
    # Names at file scope must therefore be unique within a test folder.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${QUELLARY_TEST_BATCH_SIZE})
    quellary_test_optimisation(${target})
    # Its sources take the test donor's precompiled header.
    set_target_properties(${target} PROPERTIES QUELLARY_TEST ON)
    # Every test is a process of its own. A position-independent binary
    # relocates a million and a half instrumented pointers at every start,
    # a sixth of the time a test that does little takes.
    if(QUELLARY_SANITIZE)
        target_link_options(${target} PRIVATE -no-pie)
    endif()
    if(ARG_SHARED_RUN)
        set(filter ${ARG_SHARED_RUN})
        list(TRANSFORM filter APPEND ".*")
        list(JOIN filter ":" shared)
        add_test(NAME ${shared} COMMAND ${target} --gtest_filter=${shared}
                 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        quellary_test_environment(${shared})
        # One of the longest tests: started first, it does not hold up the
        # end of a parallel run that has no test times from before.
        set_tests_properties(${shared} PROPERTIES COST 1000)
    endif()
    if(NOT ARG_SUITES_PER_PROCESS)
        set(ARG_SUITES_PER_PROCESS ${QUELLARY_SUITES_PER_PROCESS})
    endif()
    quellary_suite_tests(${target} EXCLUDE ${ARG_SHARED_RUN} ISOLATED ${ARG_ISOLATED} SERIAL ${ARG_SERIAL}
                         GROUP ${ARG_SUITES_PER_PROCESS} COST ${ARG_COST})
endfunction()

# The ctest tests of a test binary's suites, listed from the binary once it
# is linked (cmake/SuiteTests.cmake), as gtest_discover_tests does per test,
# and again when the way they are grouped changes.
function(quellary_suite_tests target)
    cmake_parse_arguments(ARG "" "COST;GROUP" "EXCLUDE;ISOLATED;SERIAL" ${ARGN})
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
    # Rewritten only when it changes, so that a configure alone lists no
    # binary again.
    file(CONFIGURE OUTPUT ${base}_suites_params.cmake @ONLY CONTENT
         "set(WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(EXCLUDE [==[${ARG_EXCLUDE}]==])
set(ISOLATED [==[${ARG_ISOLATED}]==])
set(SERIAL [==[${ARG_SERIAL}]==])
set(GROUP [==[${ARG_GROUP}]==])
set(ENVIRONMENT [==[${QUELLARY_TEST_ENVIRONMENT}]==])
set(CHANGES [==[${QUELLARY_TEST_CHANGES}]==])
set(COST [==[${ARG_COST}]==])
")
    add_custom_command(OUTPUT ${base}_suites.cmake
                       COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
                               -D CTEST_FILE=${base}_suites.cmake -D PARAMS=${base}_suites_params.cmake
                               -P ${CMAKE_SOURCE_DIR}/cmake/SuiteTests.cmake
                       DEPENDS ${target} ${base}_suites_params.cmake ${CMAKE_SOURCE_DIR}/cmake/SuiteTests.cmake
                       VERBATIM)
    add_custom_target(${target}_suites ALL DEPENDS ${base}_suites.cmake)
    # A binary not built yet shows as a test that cannot run, not as none.
    file(WRITE ${base}_suites_include.cmake
         "if(EXISTS [==[${base}_suites.cmake]==])\n"
         "    include([==[${base}_suites.cmake]==])\n"
         "else()\n"
         "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_suites_include.cmake)
endfunction()

# The tests' own code takes little of their run time, which goes to our
# libraries (kept at -O1), but optimising it took more than half of the time
# spent compiling it. Unoptimised code is checked by the address sanitizer at
# every access, so nothing of its checks is lost.
#
# The undefined-behaviour checks stay on our libraries, where the arithmetic
# under test is; on the tests' own code they took over a third of the time
# spent compiling it and guard only the tests' bookkeeping.
#
# A batch of test files holds a gigabyte of the compiler's own data at its
# peak; g++ collecting its garbage from the default 128 MB on took a tenth of
# the batch's time. The heap may grow to its peak instead (output unchanged).
function(quellary_test_optimisation target)
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
        target_compile_options(${target} PRIVATE -O0)
    endif()
    if(QUELLARY_SANITIZE)
        target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE --param=ggc-min-heapsize=1048576)
        # In a batch the test files are included files, so g++ takes a test
        # class built on a fixture of a file's anonymous namespace for one
        # in a header: each file's names are its own, the warning is not.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# quellary_test_environment(<test>...)
# Tests added with add_test run in the tree's test environment too.
function(quellary_test_environment)
    if(QUELLARY_TEST_ENVIRONMENT)
        set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "${QUELLARY_TEST_ENVIRONMENT}")
    endif()
    set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT_MODIFICATION "${QUELLARY_TEST_CHANGES}")
endfunction()

# quellary_benchmark(<target> SOURCES <file>... DEPENDS <target>...)
function(quellary_benchmark target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    # Linked whole like everything else, so a library that links another one
    # whole (engine and core) can be named beside it.
    quellary_link_whole(${target} ${ARG_DEPENDS})
    target_link_libraries(${target} PRIVATE benchmark::benchmark benchmark::benchmark_main)
endfunction()
