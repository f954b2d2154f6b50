/*
 * Helpers that carry values and errors between C++ and the Lua stack, leaving it balanced when
 * they return normally.
 */
#include "script/LuaStack.h"

#include <algorithm>
#include <limits>

namespace zelk {

int returnFailure(lua_State* lua, std::string_view reason) {
    lua_pushnil(lua);
    push(lua, reason);
    return 2;
}

int checkInt(lua_State* lua, int argument) {
    using Limits = std::numeric_limits<int>;
    // Clamps before narrowing: 5000000000 becomes 2147483647 instead of wrapping. A fraction or a
    // non-number raises a Lua error.
    return static_cast<int>(std::clamp<lua_Integer>(luaL_checkinteger(lua, argument), Limits::min(), Limits::max()));
}

std::string toText(lua_State* lua, int index) {
    std::size_t size = 0;
    const char* bytes = luaL_tolstring(lua, index, &size);
    std::string text(bytes, size);
    lua_pop(lua, 1);
    return text;
}

std::string popErrorText(lua_State* lua) {
    // This fallback stands if the conversion below fails, since `text` is assigned only after
    // `toText` has succeeded.
    std::string text = std::string("(error object is a ") + luaL_typename(lua, -1) + " value)";

    // A `__tostring` is script code, and may fail in its turn.
    lua_pushcfunction(lua, [](lua_State* inner) {
        *static_cast<std::string*>(lua_touserdata(inner, 2)) = toText(inner, 1);
        return 0;
    });
    lua_insert(lua, -2);
    lua_pushlightuserdata(lua, &text);
    if (lua_pcall(lua, 2, 0, 0) != LUA_OK)
        lua_pop(lua, 1);
    return text;
}

} // namespace zelk
