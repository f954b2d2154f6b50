# The kinds of target that the project is made of.

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)

# Our own code includes from src/ and takes warnings as errors.
function(vorn_own_code target)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Werror)
endfunction()

# vorn_add_library(<name> SOURCES <file>... [LINK <target>...])
function(vorn_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
    add_library(${name} STATIC ${arg_SOURCES})
    target_link_libraries(${name} PUBLIC ${arg_LINK})
    vorn_own_code(${name})
endfunction()

# vorn_add_tests(<name> SOURCES <file>... [LINK <target>...] [LABELS <label>...])
function(vorn_add_tests name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK;LABELS")
    add_executable(${name} ${arg_SOURCES})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${name} PRIVATE ${arg_LINK} GTest::gmock GTest::gtest_main)
    vorn_own_code(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
