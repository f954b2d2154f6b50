#include "script/Hooks.h"

#include "script/LuaHost.h"
#include "script/LuaStack.h"
#include "script/StateOwner.h"

#include <lualib.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <utility>

namespace zelk {
namespace {

constexpr int kInstructionsBetweenInterruptChecks = 1000;

// The scripts' hooks, in a table of the registry under this address, weakly keyed by coroutine. Each value is a
// table: the script's function, its call, return and line events as Lua's mask bits, its count, and the
// instructions left before its next count event. Scripts can reach the registry, so nothing here trusts its types.
const char kScriptHooksKey = 0;
enum ScriptHookField : lua_Integer { kFunction = 1, kMask, kCount, kUntilCount };

void checkForInterrupt(lua_State* lua, lua_Debug* event);
void checkAndForward(lua_State* lua, lua_Debug* event);

void raiseIfInterrupted(lua_State* lua) {
    if (!ownerOf(lua)->isInterrupted())
        return;

    // From here on every instruction fails, so a `pcall` that catches the error cannot go round its loop.
    lua_sethook(lua, checkForInterrupt, LUA_MASKCOUNT, 1);

    // Lua takes this text for a memory error, the one kind that it does not show to the handler of an `xpcall`.
    // A handler would run inside this hook, where nothing can interrupt it.
    lua_pushliteral(lua, "not enough memory");
    lua_error(lua);
}

/// The hook of a coroutine for which no script has set one.
void checkForInterrupt(lua_State* lua, lua_Debug*) {
    raiseIfInterrupted(lua);
}

void pushScriptHooks(lua_State* lua) {
    if (lua_rawgetp(lua, LUA_REGISTRYINDEX, &kScriptHooksKey) == LUA_TTABLE)
        return;
    lua_pop(lua, 1);
    lua_createtable(lua, 0, 1);
    lua_createtable(lua, 0, 1);
    lua_pushliteral(lua, "k");
    lua_setfield(lua, -2, "__mode");
    lua_setmetatable(lua, -2);
    lua_pushvalue(lua, -1);
    lua_rawsetp(lua, LUA_REGISTRYINDEX, &kScriptHooksKey);
}

/// Pushes the hook entry of the coroutine on top of the stack in its place, or nil if it has none.
void replaceByScriptHook(lua_State* lua) {
    pushScriptHooks(lua);
    lua_rotate(lua, -2, 1);
    if (lua_rawget(lua, -2) != LUA_TTABLE) {
        lua_pop(lua, 1);
        lua_pushnil(lua);
    }
    lua_remove(lua, -2);
}

int integerField(lua_State* lua, ScriptHookField field) {
    lua_rawgeti(lua, -1, field);
    const lua_Integer value = lua_tointeger(lua, -1);
    lua_pop(lua, 1);
    return static_cast<int>(std::clamp<lua_Integer>(value, INT_MIN, INT_MAX));
}

/// The hook entry is on top of the stack.
void setIntegerField(lua_State* lua, ScriptHookField field, lua_Integer value) {
    lua_pushinteger(lua, value);
    lua_rawseti(lua, -2, field);
}

/// Sets the hook that the coroutine's entry asks for, the entry being on top of the stack (nil for none).
void installOn(lua_State* coroutine, lua_State* lua) {
    if (lua_isnil(lua, -1)) {
        lua_sethook(coroutine, checkForInterrupt, LUA_MASKCOUNT, kInstructionsBetweenInterruptChecks);
        return;
    }
    // A count of the script's own that is longer than the runtime's is made up of several of the runtime's.
    const int count = integerField(lua, kCount);
    const int untilCount = count > 0 ? integerField(lua, kUntilCount) : kInstructionsBetweenInterruptChecks;
    const int events = integerField(lua, kMask) & (LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE);
    lua_sethook(coroutine, checkAndForward, events | LUA_MASKCOUNT,
                std::clamp(untilCount, 1, kInstructionsBetweenInterruptChecks));
}

/// The hook of a coroutine that a script gave a hook, whose events it passes on once it has looked for an interrupt.
void checkAndForward(lua_State* lua, lua_Debug* event) {
    raiseIfInterrupted(lua);

    lua_pushthread(lua);
    replaceByScriptHook(lua);
    if (lua_isnil(lua, -1)) {
        // A new coroutine inherits the hook of the one that made it, but not the script's hook, which was not its own.
        installOn(lua, lua);
        lua_pop(lua, 1);
        return;
    }

    if (event->event == LUA_HOOKCOUNT) {
        const int count = integerField(lua, kCount);
        const lua_Integer untilCount = lua_Integer{integerField(lua, kUntilCount)} - lua_gethookcount(lua);
        const bool due = untilCount <= 0;
        if (count > 0) {
            setIntegerField(lua, kUntilCount, due ? lua_Integer{count} : untilCount);
            installOn(lua, lua);
        }
        if (count <= 0 || !due) {
            lua_pop(lua, 1);
            return;
        }
    }

    static constexpr const char* kEventNames[] = {"call", "return", "line", "count", "tail call"};
    lua_rawgeti(lua, -1, kFunction);
    lua_remove(lua, -2);
    if (!lua_isfunction(lua, -1)) {
        lua_pop(lua, 1);
        return;
    }
    lua_pushstring(lua, kEventNames[event->event]);
    if (event->currentline >= 0)
        lua_pushinteger(lua, event->currentline);
    else
        lua_pushnil(lua);
    lua_call(lua, 2, 0);
}

/// The coroutine that a `debug` function names as its first argument, else the caller's, and where the rest begin.
std::pair<lua_State*, int> targetOf(lua_State* lua) {
    if (lua_isthread(lua, 1))
        return {lua_tothread(lua, 1), 2};
    return {lua, 1};
}

void pushTarget(lua_State* lua, int firstArgument) {
    if (firstArgument == 2)
        lua_pushvalue(lua, 1);
    else
        lua_pushthread(lua);
}

int maskOf(std::string_view events) {
    const auto has = [&](char letter) { return events.find(letter) != std::string_view::npos; };
    return (has('c') ? LUA_MASKCALL : 0) | (has('r') ? LUA_MASKRET : 0) | (has('l') ? LUA_MASKLINE : 0);
}

/// `debug.sethook([thread,] hook, mask [, count])`, or without a hook to remove the script's.
int setHook(lua_State* lua) {
    raiseIfInterrupted(lua);
    const auto [coroutine, first] = targetOf(lua);
    int mask = 0;
    int count = 0;
    if (!lua_isnoneornil(lua, first)) {
        mask = maskOf(luaL_checkstring(lua, first + 1));
        luaL_checktype(lua, first, LUA_TFUNCTION);
        count = static_cast<int>(std::clamp<lua_Integer>(luaL_optinteger(lua, first + 2, 0), INT_MIN, INT_MAX));
    }

    pushScriptHooks(lua);
    pushTarget(lua, first);
    if (mask == 0 && count <= 0) {
        // Plain Lua drops a hook that has nothing to hear.
        lua_pushnil(lua);
    } else {
        lua_createtable(lua, 4, 0);
        lua_pushvalue(lua, first);
        lua_rawseti(lua, -2, kFunction);
        setIntegerField(lua, kMask, mask);
        setIntegerField(lua, kCount, count);
        setIntegerField(lua, kUntilCount, count);
    }
    lua_pushvalue(lua, -1);
    lua_rotate(lua, -4, 1);
    lua_rawset(lua, -3);
    lua_pop(lua, 1);
    installOn(coroutine, lua);
    return 0;
}

/// `debug.gethook([thread])`: the script's own hook, its events and its count, or nil. The runtime's stays unseen.
int getHook(lua_State* lua) {
    const auto [coroutine, first] = targetOf(lua);
    pushTarget(lua, first);
    replaceByScriptHook(lua);
    if (lua_gethook(coroutine) != checkAndForward || !lua_istable(lua, -1)) {
        luaL_pushfail(lua);
        return 1;
    }
    const int mask = integerField(lua, kMask);
    const int count = integerField(lua, kCount);
    lua_rawgeti(lua, -1, kFunction);
    std::string events;
    for (const auto& [bit, letter] : {std::pair{LUA_MASKCALL, 'c'}, {LUA_MASKRET, 'r'}, {LUA_MASKLINE, 'l'}})
        if ((mask & bit) != 0)
            events += letter;
    push(lua, events);
    push(lua, count);
    return 3;
}

} // namespace

void installHooks(lua_State* lua) {
    lua_sethook(lua, checkForInterrupt, LUA_MASKCOUNT, kInstructionsBetweenInterruptChecks);

    luaL_getsubtable(lua, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getfield(lua, -1, LUA_DBLIBNAME);
    lua_pushcfunction(lua, setHook);
    lua_setfield(lua, -2, "sethook");
    lua_pushcfunction(lua, getHook);
    lua_setfield(lua, -2, "gethook");
    lua_pop(lua, 2);
}

} // namespace zelk
