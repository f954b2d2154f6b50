#pragma once

struct luaL_Reg;

// The C functions behind the scripts' tables, as `luaL_setfuncs` takes them.
namespace zelk {

/// `zelk`, on which the prelude builds `clock` and `metro`. Their upvalue is the `LuaHost`.
const luaL_Reg* clockPrimitives();

/// `o`. Their upvalue is the `LuaHost`.
const luaL_Reg* loopFunctions();

/// The module "zelk.system": what `util` needs of files and the time of day, without a shell.
const luaL_Reg* systemFunctions();

} // namespace zelk
