#pragma once

// Lua is built as C++, so its errors and yields run the destructors of the frames they leave.
#include <lauxlib.h>
#include <lua.h>

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

inline void push(lua_State* lua, std::same_as<bool> auto flag) {
    lua_pushboolean(lua, flag);
}

inline void push(lua_State* lua, std::signed_integral auto integer) {
    lua_pushinteger(lua, integer);
}

inline void push(lua_State* lua, double number) {
    lua_pushnumber(lua, number);
}

inline void push(lua_State* lua, std::string_view text) {
    lua_pushlstring(lua, text.data(), text.size());
}

template <typename T>
void push(lua_State* lua, const std::vector<T>& values) {
    lua_createtable(lua, static_cast<int>(values.size()), 0);
    lua_Integer index = 0;
    for (const auto& value : values) {
        push(lua, value);
        lua_rawseti(lua, -2, ++index);
    }
}

/// Sets a field of the table on top of the stack.
void setField(lua_State* lua, const char* key, const auto& value) {
    push(lua, value);
    lua_setfield(lua, -2, key);
}

/// Returns nil and the reason from a function that a script called.
int returnFailure(lua_State* lua, std::string_view reason);

/// An integer argument; one that does not fit becomes the nearest that does.
int checkInt(lua_State* lua, int argument);

/// The value as `tostring` gives it. May raise a Lua error.
std::string toText(lua_State* lua, int index);

/// Pops an error value and describes it, whatever its type and its metatable.
std::string popErrorText(lua_State* lua);

/// Runs `body` on an empty stack frame, and returns the Lua error that it raised, if any. Leaves the stack as it was.
template <std::invocable Body>
std::optional<std::string> runProtected(lua_State* lua, Body body) {
    lua_pushcfunction(lua, [](lua_State* inner) {
        auto& call = *static_cast<Body*>(lua_touserdata(inner, 1));
        lua_pop(inner, 1);
        call();
        return 0;
    });
    lua_pushlightuserdata(lua, &body);
    if (lua_pcall(lua, 1, 0, 0) == LUA_OK)
        return std::nullopt;
    return popErrorText(lua);
}

} // namespace zelk
