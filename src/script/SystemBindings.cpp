/*
 * Gives Lua scripts file system functions that take a path as their first argument, and the time
 * of day, all handed out as one table by `systemFunctions`. File system errors land in an
 * `error_code` instead of being thrown. Just `make_directories` tells the script of one; the
 * others answer with a shorter list, false or 0.
 */
#include "script/Bindings.h"
#include "script/LuaStack.h"
#include "script/TimeSource.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace zelk {
namespace {

/// The names in a directory, in no order, with "/" after those of directories. None if it cannot be read.
int listDirectory(lua_State* lua) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(luaL_checkstring(lua, 1), error), end; !error && entry != end;
         entry.increment(error)) {
        // Has its own error code, so that an entry whose type cannot be found out is listed as a
        // plain name and does not end the loop.
        std::error_code brokenLink;
        names.push_back(entry->path().filename().string() + (entry->is_directory(brokenLink) ? "/" : ""));
    }
    push(lua, names);
    return 1;
}

int makeDirectories(lua_State* lua) {
    std::error_code error;
    std::filesystem::create_directories(luaL_checkstring(lua, 1), error);
    // A directory that is already there is no error, so it gives true as well.
    if (error)
        return returnFailure(lua, error.message());
    push(lua, true);
    return 1;
}

int exists(lua_State* lua) {
    std::error_code error;
    push(lua, std::filesystem::exists(luaL_checkstring(lua, 1), error));
    return 1;
}

int fileSize(lua_State* lua) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(luaL_checkstring(lua, 1), error);
    // On an error `file_size` gives the highest unsigned value, which would reach the script as
    // -1.
    push(lua, error ? 0 : static_cast<lua_Integer>(bytes));
    return 1;
}

int timeOfDay(lua_State* lua) {
    push(lua, toSeconds(std::chrono::system_clock::now().time_since_epoch()));
    return 1;
}

} // namespace

const luaL_Reg* systemFunctions() {
    static constexpr luaL_Reg kFunctions[] = {
        {"list_directory", listDirectory},
        {"make_directories", makeDirectories},
        {"exists", exists},
        {"file_size", fileSize},
        {"time", timeOfDay},
        {nullptr, nullptr},
    };
    return kFunctions;
}

} // namespace zelk
