# Third-party code, as scripts/setup installs it: Debian's packages, and a cache folder that all clones share.
#
# Targets:   vorn_juce, vorn_lua, vorn_speexdsp, vorn_websocketpp (with asio), nlohmann_json::nlohmann_json
# Variables: VORN_NODE_MODULES (a folder), VORN_ESBUILD and VORN_NODE (programs)

if(NOT "$ENV{VORN_CACHE_DIR}" STREQUAL "")
    set(cache "$ENV{VORN_CACHE_DIR}")
elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache "$ENV{XDG_CACHE_HOME}/vorn")
else()
    set(cache "$ENV{HOME}/.cache/vorn")
endif()

function(vorn_find_in_cache variable name)
    if(NOT IS_DIRECTORY "${cache}/${name}")
        message(FATAL_ERROR "${cache}/${name} is missing: run scripts/setup.")
    endif()
    set(${variable} "${cache}/${name}" PARENT_SCOPE)
endfunction()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)

# Each lock file has its own folder, so that clones at different commits do not disturb one another.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/package-lock.json")
file(SHA256 "${PROJECT_SOURCE_DIR}/package-lock.json" lockHash)
string(SUBSTRING "${lockHash}" 0 12 lockHash)
vorn_find_in_cache(npmFolder "npm-${lockHash}")
set(VORN_NODE_MODULES "${npmFolder}/node_modules")
set(VORN_ESBUILD "${VORN_NODE_MODULES}/.bin/esbuild")
find_program(VORN_NODE node REQUIRED)

# Built as C++, a Lua error is an exception and unwinds our frames. Include lua.h, not lua.hpp.
vorn_find_in_cache(luaFolder lua)
file(GLOB luaSources "${luaFolder}/src/*.c")
list(FILTER luaSources EXCLUDE REGEX "/luac?\\.c$")
set_source_files_properties(${luaSources} PROPERTIES LANGUAGE CXX)
add_library(vorn_lua STATIC ${luaSources})
target_include_directories(vorn_lua SYSTEM PUBLIC "${luaFolder}/src")
target_compile_definitions(vorn_lua PUBLIC LUA_USE_POSIX)

# The static archive: a user of the bundle need not have the library.
find_library(SPEEXDSP_ARCHIVE libspeexdsp.a REQUIRED)
add_library(vorn_speexdsp INTERFACE)
target_link_libraries(vorn_speexdsp INTERFACE "${SPEEXDSP_ARCHIVE}")

# websocketpp 0.8.2 is not valid C++20: a target that includes it sets CXX_STANDARD to 17.
find_path(WEBSOCKETPP_INCLUDE_DIR websocketpp/server.hpp REQUIRED)
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(vorn_websocketpp INTERFACE)
target_include_directories(vorn_websocketpp SYSTEM INTERFACE "${WEBSOCKETPP_INCLUDE_DIR}" "${ASIO_INCLUDE_DIR}")
target_compile_definitions(vorn_websocketpp INTERFACE ASIO_STANDALONE _WEBSOCKETPP_CPP11_STL_)
# Left to itself asio picks its allocator by the order of includes, and one file then frees what another allocated.
target_compile_definitions(vorn_websocketpp INTERFACE ASIO_DISABLE_STD_ALIGNED_ALLOC)
# asio has fences beside its locks, and GCC warns that the thread sanitizer will go by the locks alone.
target_compile_options(vorn_websocketpp INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
target_link_libraries(vorn_websocketpp INTERFACE Threads::Threads)

vorn_find_in_cache(juceFolder juce-8)
include(Juce)
