# Precompiled headers. Parsing the standard library's headers took a quarter
# to a half of compiling one of our sources, and GoogleTest's a tenth of a
# test batch: every target takes them from one of two precompiled headers
# instead, built once per tree.
#
# quellary_pch: the standard headers, for every library, tool and program,
# compiled with the tree's flags. quellary_test_pch: the same with
# GoogleTest, at the test code's optimisation level (-O0 in Debug trees;
# a precompiled header is only taken by a compile with the same options).
# A compile whose options differ still builds, parsing the headers itself:
# -Winvalid-pch (which CMake adds) says so.
#
# The headers stand in front of every source, so a source that forgets one
# of them still compiles; every tree of g++ takes them, so the release
# program builds as the tests do. clang's trees (make fuzz) do not.

option(QUELLARY_PRECOMPILE "Precompile the standard and GoogleTest headers (g++ only)" ON)

set(QUELLARY_PCH_HEADERS
    <algorithm> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map>
    <memory> <mutex> <sstream> <string> <thread> <type_traits> <unordered_map> <vector>)

# The two donors: object libraries of one empty source each.
function(quellary_precompiled_donors)
    if(NOT QUELLARY_PRECOMPILE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    # SDL's and GoogleTest's flags define _REENTRANT, which a header made
    # without it is not taken with; g++ defines _GNU_SOURCE, beside which
    # glibc ignores it, so it is defined for every target.
    add_compile_definitions(_REENTRANT)
    set(empty ${CMAKE_BINARY_DIR}/quellary_pch_empty.cpp)
    # Written once: rewritten at every configure, it made ninja rebuild the
    # header each time.
    if(NOT EXISTS ${empty})
        file(WRITE ${empty} "")
    endif()
    add_library(quellary_pch OBJECT ${empty})
    target_precompile_headers(quellary_pch PRIVATE ${QUELLARY_PCH_HEADERS})
    if(QUELLARY_TESTS)
        find_package(GTest REQUIRED)
        find_package(Threads REQUIRED)
        add_library(quellary_test_pch OBJECT ${empty})
        target_link_libraries(quellary_test_pch PRIVATE GTest::gtest Threads::Threads)
        quellary_test_optimisation(quellary_test_pch)
        target_precompile_headers(quellary_test_pch PRIVATE ${QUELLARY_PCH_HEADERS} <filesystem> <fstream>
                                  <gtest/gtest.h>)
    endif()
endfunction()

# quellary_precompiled_everywhere(): every C++ target of the tree below the
# source root takes its donor's header; test binaries (QUELLARY_TEST set)
# take the test donor's. Called once, after every target is declared.
function(quellary_precompiled_everywhere)
    if(NOT TARGET quellary_pch)
        return()
    endif()
    quellary_precompiled_targets(targets ${CMAKE_SOURCE_DIR})
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
           OR target STREQUAL "quellary_pch" OR target STREQUAL "quellary_test_pch")
            continue()
        endif()
        get_target_property(imported ${target} IMPORTED)
        if(imported)
            continue()
        endif()
        get_target_property(is_test ${target} QUELLARY_TEST)
        if(is_test)
            target_precompile_headers(${target} REUSE_FROM quellary_test_pch)
        else()
            target_precompile_headers(${target} REUSE_FROM quellary_pch)
        endif()
    endforeach()
endfunction()

function(quellary_precompiled_targets result folder)
    get_directory_property(targets DIRECTORY ${folder} BUILDSYSTEM_TARGETS)
    get_directory_property(subfolders DIRECTORY ${folder} SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        quellary_precompiled_targets(below ${subfolder})
        list(APPEND targets ${below})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()
