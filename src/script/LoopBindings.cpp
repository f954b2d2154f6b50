/*
 * Turns the calls of the `o` table into calls on the host interface, and the host's answers into
 * Lua values. Arguments pass through `OptionTable` into partial records, which hold just the
 * options that the script gave, then to the host, and the outcome returns through `reply`. Wrong
 * options and host failures come back as nil and a reason, while the functions that go through
 * `checkInt` or `luaL_checknumber` raise an error for an argument of the wrong type. Nothing
 * reaches a setter until the options have been read, so a refused call changes nothing.
 */
#include "script/Bindings.h"
#include "script/LuaHost.h"
#include "script/LuaStack.h"
#include "script/ScriptOptions.h"

#include <optional>
#include <string>

namespace zelk {
namespace {

constexpr double kDefaultLoopSeconds = 10.0;

// Works only in a function registered with the host as its first upvalue, as
// `LuaHost::registerBindings` does for the table below.
RuntimeHostApi& hostOf(lua_State* lua) {
    return LuaHost::fromLuaUpvalue(lua).getHostApi();
}

/// Reads a script's table of options. A read returns false for a value of the wrong type, and ignores an absent one.
class OptionTable {
public:
    OptionTable(lua_State* state, int stackIndex) : lua(state), index(stackIndex) {}

    bool read(const char* key, std::optional<double>& value) const {
        const bool absent = lua_getfield(lua, index, key) == LUA_TNIL;
        // Lua also counts a numeric string as a number, so "0.5" reads as 0.5.
        const bool numeric = lua_isnumber(lua, -1);
        if (numeric)
            value = lua_tonumber(lua, -1);
        lua_pop(lua, 1);
        return absent || numeric;
    }

    bool read(const char* key, std::optional<bool>& value) const {
        const int type = lua_getfield(lua, index, key);
        // There is no conversion here: 1 or "true" is refused, although Lua would treat both as
        // true.
        if (type == LUA_TBOOLEAN)
            value = lua_toboolean(lua, -1) != 0;
        lua_pop(lua, 1);
        return type == LUA_TNIL || type == LUA_TBOOLEAN;
    }

    /// Returns the key of the first option of the wrong type, or null.
    const char* readAll(const auto& options, auto& props) const {
        // Stops at the first bad option with `props` partly filled, so callers must drop it on
        // failure. A bad alias is reported under the option's own key: `lfo_active = 1` gives
        // "rate_lfo_active".
        for (const auto& option : options) {
            auto& value = props.*option.prop;
            // The alias goes first, so that the option's own key wins.
            if ((option.alias && !read(option.alias, value)) || !read(option.key, value))
                return option.key;
        }
        return nullptr;
    }

private:
    lua_State* lua;
    int index;
};

using zelk::push;

void push(lua_State* lua, const LoopState& loop) {
    lua_newtable(lua);
    setField(lua, "loop_id", loop.loop_id);
    setField(lua, "playing", loop.playing);
    setField(lua, "recording", loop.recording);
    setField(lua, "pos", loop.pos);
    setField(lua, "pos_norm", loop.pos_norm);
    setField(lua, "alloc_seconds", loop.alloc_seconds);
    // The option tables point into `LoopSpec`, so this needs a `LoopState` to be usable as one.
    // Aliases are not written back.
    forEachLoopOption([&](const auto& option) { setField(lua, option.key, loop.*option.setting); });
}

void push(lua_State* lua, const EngineState& engine) {
    lua_newtable(lua);
    // No row of `kEngineOptions` carries the tempo, so `o.set` ignores a `bpm` key and `o.bpm` is
    // the way to change it.
    setField(lua, "bpm", engine.bpm);
    for (const auto& option : kEngineOptions)
        setField(lua, option.key, engine.*option.setting);
}

template <typename T>
int reply(lua_State* lua, const RuntimeHostResult<T>& result) {
    if (!result.ok)
        return returnFailure(lua, result.error);
    push(lua, result.value);
    return 1;
}

int reply(lua_State* lua, const RuntimeHostStatus& status) {
    // A success without a value becomes `true`, so that a script can tell it from the nil of a
    // failure.
    return reply(lua, RuntimeHostResult<bool>{status.ok, true, status.error});
}

int refuseFlag(lua_State* lua, const char* key) {
    return returnFailure(lua, std::string(key) + " must be boolean");
}

/// A positive count of beats replaces the length in seconds, at the host's tempo.
RuntimeHostStatus applyBeats(RuntimeHostApi& host, std::optional<double> beats, LoopProps& props) {
    // Written as a negation so that NaN is caught along with an absent, zero or negative count;
    // each leaves `props.seconds` alone. At 120 bpm, 8 beats give 8 * 60 / 120 = 4 seconds.
    if (!(beats > 0.0))
        return RuntimeHostStatus::success();
    const auto bpm = host.getBpm();
    if (bpm.ok)
        props.seconds = *beats * kSecondsPerMinute / bpm.value;
    return {bpm.ok, bpm.error};
}

/// The id of `o.set` and `o.get`, which do not raise errors: a number with a fraction names no loop.
int uncheckedLoopId(lua_State* lua) {
    // `lua_tointeger` gives 0 for 1.5, where `checkInt` would raise an error. Ids count from 1, so
    // the host finds no loop 0.
    return lua_tointeger(lua, 1) == 0 ? 0 : checkInt(lua, 1);
}

int create(lua_State* lua) {
    constexpr const char* kNotNumeric = "o.create options must be numeric";

    // Calling without arguments means the same as passing an empty table.
    if (lua_gettop(lua) == 0)
        lua_newtable(lua);
    if (!lua_istable(lua, 1))
        return returnFailure(lua, "o.create expects table options");

    const OptionTable table(lua, 1);
    LoopProps props;
    std::optional<double> beats;
    if (table.readAll(kLoopMotionOptions, props))
        return returnFailure(lua, kNotNumeric);
    if (const char* key = table.readAll(kLoopFlagOptions, props))
        return refuseFlag(lua, key);
    if (!table.read("beats", beats) || table.readAll(kLoopLevelOptions, props))
        return returnFailure(lua, kNotNumeric);
    // Beats come before the default length, so they win over `seconds`, and the default fills in
    // only when neither gave a positive length.
    if (const auto status = applyBeats(hostOf(lua), beats, props); !status.ok)
        return reply(lua, status);

    // Catches an absent, zero, negative or NaN length: `{seconds = -1}` makes a loop of 10
    // seconds.
    if (!(props.seconds.value_or(0.0) > 0.0))
        props.seconds = kDefaultLoopSeconds;
    return reply(lua, hostOf(lua).createLoop(props));
}

int setEngine(lua_State* lua) {
    EngineProps props;
    if (OptionTable(lua, 1).readAll(kEngineOptions, props))
        return returnFailure(lua, "engine property values must be numeric");
    return reply(lua, hostOf(lua).setEngine(props));
}

int setLoop(lua_State* lua) {
    // Unlike `create`, this fills in no default, so an option that the script left out stays
    // absent in `props`.
    const OptionTable table(lua, 2);
    LoopProps props;
    std::optional<double> beats;
    if (table.readAll(kLoopLevelOptions, props) || table.readAll(kLoopMotionOptions, props))
        return returnFailure(lua, "loop property values must be numeric");
    if (const char* key = table.readAll(kLoopFlagOptions, props))
        return refuseFlag(lua, key);
    if (!table.read("beats", beats))
        return returnFailure(lua, "beats must be numeric");
    if (const auto status = applyBeats(hostOf(lua), beats, props); !status.ok)
        return reply(lua, status);
    return reply(lua, hostOf(lua).setLoop(uncheckedLoopId(lua), props));
}

int set(lua_State* lua) {
    // The number and types of the arguments choose the form; a numeric string passes as a loop id.
    if (lua_gettop(lua) == 1 && lua_istable(lua, 1))
        return setEngine(lua);
    if (lua_gettop(lua) == 2 && lua_isnumber(lua, 1) && lua_istable(lua, 2))
        return setLoop(lua);
    return returnFailure(lua, "o.set expects o.set(props) or o.set(loop_id, props)");
}

int get(lua_State* lua) {
    if (lua_gettop(lua) == 0)
        return reply(lua, hostOf(lua).getEngine());
    if (lua_gettop(lua) == 1 && lua_isnumber(lua, 1))
        return reply(lua, hostOf(lua).getLoop(uncheckedLoopId(lua)));
    return returnFailure(lua, "o.get expects no args or loop_id");
}

int list(lua_State* lua) {
    return reply(lua, hostOf(lua).listLoops());
}

int bpm(lua_State* lua) {
    if (lua_gettop(lua) == 0)
        return reply(lua, hostOf(lua).getBpm());

    const auto result = hostOf(lua).setBpm(luaL_checknumber(lua, 1));
    // The clocks take the tempo that the host reports, not the argument, so that both agree. After
    // a failure they keep the old one.
    if (result.ok)
        LuaHost::fromLuaUpvalue(lua).getClockScheduler().setTempo(result.value);
    return reply(lua, result);
}

// The host method is a template argument, so each instance is a plain function that fits in a
// `luaL_Reg`. Its return type picks the `reply`: `o.duplicate` gives an id, `o.delete` gives true.
template <auto operation>
int withId(lua_State* lua) {
    return reply(lua, (hostOf(lua).*operation)(checkInt(lua, 1)));
}

template <auto operation>
int withIdAndFlag(lua_State* lua) {
    // By Lua's rules a missing flag is false and 0 is true: `o.play(1)` passes false, `o.play(1,
    // 0)` passes true.
    return reply(lua, (hostOf(lua).*operation)(checkInt(lua, 1), lua_toboolean(lua, 2) != 0));
}

template <auto operation>
int withIdAndNumber(lua_State* lua) {
    // Read in its own statement because C++ does not fix the order in which arguments are
    // evaluated; a bad id is thus reported before a bad number.
    const int id = checkInt(lua, 1);
    return reply(lua, (hostOf(lua).*operation)(id, luaL_checknumber(lua, 2)));
}

} // namespace

const luaL_Reg* loopFunctions() {
    // Static, so the returned pointer stays valid; the null row tells `luaL_setfuncs` where to
    // stop.
    static constexpr luaL_Reg kFunctions[] = {
        {"create", create},
        {"duplicate", withId<&RuntimeHostApi::duplicateLoop>},
        {"delete", withId<&RuntimeHostApi::deleteLoop>},
        {"clear", withId<&RuntimeHostApi::clearLoop>},
        {"list", list},
        {"set", set},
        {"get", get},
        {"record", withIdAndFlag<&RuntimeHostApi::setLoopRecording>},
        {"play", withIdAndFlag<&RuntimeHostApi::setLoopPlaying>},
        {"jump", withIdAndNumber<&RuntimeHostApi::jumpLoopSeconds>},
        {"jumpn", withIdAndNumber<&RuntimeHostApi::jumpLoopNormalized>},
        {"bpm", bpm},
        {nullptr, nullptr},
    };
    return kFunctions;
}

} // namespace zelk
