#pragma once

struct lua_State;

namespace zelk {

/// Gives the state the runtime's own hook, which ends the running script once its host is interrupted, and replaces
/// `debug.sethook` and `debug.gethook`, so that a hook that a script sets runs beside the runtime's instead of in its
/// place. Every coroutine inherits the runtime's hook; a script's hook belongs to one coroutine, as in plain Lua.
/// Lua thread, once the standard libraries are open and before any coroutine exists.
void installHooks(lua_State* lua);

} // namespace zelk
