# The kinds of target that the project is made of.

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
include(GoogleTest)

# Tests run on a network and a /dev/shm of their own where the system allows it (see tests/support/Sandbox.h).
execute_process(COMMAND unshare --user --net --mount true RESULT_VARIABLE VORN_TESTS_SHARE_PORTS OUTPUT_QUIET ERROR_QUIET)

# Our own code includes from src/ and takes warnings as errors.
function(vorn_own_code target)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Werror)
    if(VORN_SANITIZE)
        # GCC's manual warns that the sanitizers make this one report what is not there.
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
endfunction()

# vorn_add_library(<name> SOURCES <file>... [LINK <target>...])
function(vorn_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
    add_library(${name} STATIC ${arg_SOURCES})
    target_link_libraries(${name} PUBLIC ${arg_LINK})
    vorn_own_code(${name})
endfunction()

# vorn_add_tests(<name> SOURCES <file>... [LINK <target>...] [LABELS <label>...] [<option>...])
#
# ctest runs each test in a process of its own, in parallel, inside a Sandbox. The options:
#   JUCE              JUCE is started, with the test's thread as its message thread.
#   DISPLAY           The tests open windows, and get a private X server with a window manager.
#   FIXED_PORTS       The tests listen on a well-known port, so they run alone where there is no private network.
#   NO_ASAN, NO_TSAN  That sanitizer's build leaves the tests out.
function(vorn_add_tests name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "JUCE;DISPLAY;FIXED_PORTS;NO_ASAN;NO_TSAN" "" "SOURCES;LINK;LABELS")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LINK} vorn_test_main)
    vorn_own_code(${name})
    if(arg_JUCE)
        target_link_libraries(${name} PRIVATE vorn_juce_test_support vorn_juce_test_environment)
    endif()
    if(arg_DISPLAY)
        set_target_properties(${name} PROPERTIES
            CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/with-display")
    endif()

    if((arg_NO_ASAN AND VORN_SANITIZE MATCHES address) OR (arg_NO_TSAN AND VORN_SANITIZE MATCHES thread))
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
        return()
    endif()

    set(properties TIMEOUT 300)
    if(arg_FIXED_PORTS AND VORN_TESTS_SHARE_PORTS)
        list(APPEND properties RUN_SERIAL ON)
    endif()
    # Test discovery cannot pass a list on, and `ctest -L` matches any part of a label.
    list(JOIN arg_LABELS "," labels)
    if(labels)
        list(APPEND properties LABELS "${labels}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# vorn_add_bench(<name> SOURCES <file>... [LINK <target>...])
#
# A benchmark program for scripts/bench (see bench/support/Figures.h). It may use the helpers of tests/support.
function(vorn_add_bench name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LINK} vorn_bench_main)
    vorn_own_code(${name})
    add_dependencies(benchmarks ${name})
    set_property(TARGET benchmarks APPEND PROPERTY PROGRAMS "$<TARGET_FILE:${name}>")
endfunction()
