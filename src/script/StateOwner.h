#pragma once

#include <lua.h>

namespace zelk {

class LuaHost;

/// The host of a Lua state, kept in the state's extra space, which scripts cannot reach. Coroutines inherit it.
inline LuaHost*& ownerOf(lua_State* lua) {
    return *static_cast<LuaHost**>(lua_getextraspace(lua));
}

} // namespace zelk
