/*
 * Gives scripts the primitives for clocks and metros: each reads its arguments from the Lua stack,
 * finds the host through the upvalue and calls one of the host's two schedulers. Nothing here
 * waits or resumes a coroutine. The scheduling calls only record a wake-up, which
 * `ClockScheduler::poll` reports later.
 */
#include "script/Bindings.h"
#include "script/LuaHost.h"
#include "script/LuaStack.h"

#include <algorithm>

namespace zelk {
namespace {

constexpr int kInternalSource = 0;
constexpr int kMidiSource = 1;

ClockScheduler& clockOf(lua_State* lua) {
    return LuaHost::fromLuaUpvalue(lua).getClockScheduler();
}

MetroScheduler& metrosOf(lua_State* lua) {
    return LuaHost::fromLuaUpvalue(lua).getMetroScheduler();
}

// Scripts count metros from 1 and the scheduler from 0, so 3 becomes 2. Raising the number to 1
// before subtracting sends 0 and negative numbers to the first metro, and keeps the subtraction
// from overflowing.
int checkMetroIndex(lua_State* lua) {
    return std::max(checkInt(lua, 1), 1) - 1;
}

int scheduleSleep(lua_State* lua) {
    const int id = checkInt(lua, 1);
    clockOf(lua).scheduleSleep(id, luaL_checknumber(lua, 2));
    return 0;
}

// The offset may be left out and is then 0. Beats that are not positive raise no error: the
// scheduler ignores the call, and a wake-up already pending for the id stays.
int scheduleSync(lua_State* lua) {
    const int id = checkInt(lua, 1);
    const double beats = luaL_checknumber(lua, 2);
    clockOf(lua).scheduleSync(id, beats, luaL_optnumber(lua, 3, 0.0));
    return 0;
}

int cancel(lua_State* lua) {
    clockOf(lua).cancel(checkInt(lua, 1));
    return 0;
}

int setSource(lua_State* lua) {
    switch (checkInt(lua, 1)) {
    case kInternalSource:
        clockOf(lua).setSourceInternal();
        return 0;
    case kMidiSource:
        // Raises no error, so the script carries on, with the beat still counted internally.
        clockOf(lua).setSourceMidi();
        LuaHost::fromLuaUpvalue(lua).emitConsole("info", "clock source 'midi' is unsupported in first pass");
        return 0;
    default:
        return luaL_error(lua, "invalid clock source");
    }
}

int getBeats(lua_State* lua) {
    push(lua, clockOf(lua).getBeats());
    return 1;
}

int getTempo(lua_State* lua) {
    push(lua, clockOf(lua).getTempo());
    return 1;
}

int setTempo(lua_State* lua) {
    clockOf(lua).setTempo(luaL_checknumber(lua, 1));
    return 0;
}

int startTransport(lua_State* lua) {
    // The beat count restarts before the host is told, so beats read during that call already
    // count from 0.
    clockOf(lua).startInternal();
    LuaHost::fromLuaUpvalue(lua).callClockTransport(lua, "start");
    return 0;
}

int stopTransport(lua_State* lua) {
    clockOf(lua).stopInternal();
    LuaHost::fromLuaUpvalue(lua).callClockTransport(lua, "stop");
    return 0;
}

int startMetro(lua_State* lua) {
    const int index = checkMetroIndex(lua);
    const double periodSeconds = luaL_checknumber(lua, 2);
    const int count = checkInt(lua, 3);
    metrosOf(lua).start(index, periodSeconds, count, checkInt(lua, 4));
    return 0;
}

int stopMetro(lua_State* lua) {
    metrosOf(lua).stop(checkMetroIndex(lua));
    return 0;
}

int clearMetros(lua_State* lua) {
    metrosOf(lua).clear();
    return 0;
}

} // namespace

const luaL_Reg* clockPrimitives() {
    // Static, because the caller receives a pointer to it. The pair of nulls ends the list for
    // `luaL_setfuncs`.
    static constexpr luaL_Reg kFunctions[] = {
        {"clock_schedule_sleep", scheduleSleep},
        {"clock_schedule_sync", scheduleSync},
        {"clock_cancel", cancel},
        {"clock_set_source", setSource},
        {"clock_get_time_beats", getBeats},
        {"clock_get_tempo", getTempo},
        {"clock_internal_set_tempo", setTempo},
        {"clock_internal_start", startTransport},
        {"clock_internal_stop", stopTransport},
        {"metro_start", startMetro},
        {"metro_stop", stopMetro},
        {"metro_clear", clearMetros},
        {nullptr, nullptr},
    };
    return kFunctions;
}

} // namespace zelk
