/*
 * Owns a Lua state through its life: builds it, runs chunks in it, feeds it scheduler events and
 * closes it. Native functions find their host through an upvalue, while `print` goes through the
 * state's owner record. Chunks, completion and scheduler callbacks start only while `canRun`
 * holds, and Lua errors are caught and turned into results or sink messages. Closing must come
 * before the schedulers and the host interface go away, since finalisers can still use them.
 */
#include "script/LuaHost.h"

#include "script/Bindings.h"
#include "script/BuiltinLua.h"
#include "script/Hooks.h"
#include "script/LuaStack.h"
#include "script/StateOwner.h"

#include <lualib.h>

#include <stdexcept>
#include <utility>

namespace zelk {
namespace {

constexpr const char* kHostGlobal = "__zelk_host";
constexpr const char* kInterruptedError = "script interrupted: the runtime is shutting down";
constexpr const char* kNoStateError = "the Lua state could not be built: reset it to try again";

template <typename Sink, typename... Texts>
void notify(const Sink& sink, const Texts&... texts) {
    try {
        if (sink)
            sink(texts...);
    } catch (...) {
        // Lost output must not stop the music, and there is nowhere else to report it.
    }
}

/// The message handler of a run, which sees the frames that failed before the error unwinds them. It keeps the
/// traceback in the string of its upvalue and passes the error on as it is.
int keepTraceback(lua_State* lua) {
    auto& traceback = *static_cast<std::string*>(lua_touserdata(lua, lua_upvalueindex(1)));
    // Level 1 leaves this handler itself out of the traceback.
    luaL_traceback(lua, lua, nullptr, 1);
    const std::string frames = toText(lua, -1);
    lua_pop(lua, 1);
    // `popErrorText` consumes a copy, so the original error is on top again to be returned.
    lua_pushvalue(lua, 1);
    traceback = popErrorText(lua) + "\n" + frames;
    return 1;
}

} // namespace

LuaHost::LuaHost(std::unique_ptr<RuntimeHostApi> api, const TimeSource& timeSource)
    : clockScheduler(timeSource), metroScheduler(timeSource),
      hostApi(api ? std::move(api) : makeDefaultRuntimeHostApi()) {
    // Comes last because scripts loaded here may already use the schedulers and the host. If it
    // throws, the destructor does not run, so `initLua` closes the state itself.
    initLua();
}

LuaHost::~LuaHost() {
    close();
}

void LuaHost::setConsoleSink(ConsoleSink sink) {
    consoleSink = std::move(sink);
}

void LuaHost::setErrorSink(ErrorSink sink) {
    errorSink = std::move(sink);
}

RunResult LuaHost::runString(const std::string& code, const std::string& chunkName) {
    if (!canRun())
        return {false, interrupted ? kInterruptedError : kNoStateError, {}};
    // A chunk that does not compile has run no frames, hence the empty traceback.
    if (luaL_loadbufferx(state, code.data(), code.size(), chunkName.c_str(), nullptr) != LUA_OK)
        return {false, popErrorText(state), {}};

    RunResult result;
    lua_pushlightuserdata(state, &result.traceback);
    lua_pushcclosure(state, keepTraceback, 1);
    // Puts the handler below the chunk, which is where the -2 of `lua_pcall` looks for it. It
    // stays on the stack after the call and is popped below.
    lua_insert(state, -2);
    result.ok = lua_pcall(state, 0, 0, -2) == LUA_OK;
    if (!result.ok)
        result.error = popErrorText(state);
    lua_pop(state, 1);
    // Replaces whatever error the interruption surfaced as. A chunk that finished all the same
    // still counts as a success.
    if (interrupted && !result.ok)
        return {false, kInterruptedError, {}};
    return result;
}

std::vector<CompletionItem> LuaHost::complete(const CompletionRequest& request) {
    std::vector<CompletionItem> items;
    // An error during the search is dropped and leaves the list empty.
    if (canRun())
        runProtected(state, [&] { items = findCompletions(state, request); });
    return items;
}

void LuaHost::pollSchedulers() {
    clockScheduler.poll([this](int id, double value) {
        // Checked for each event, as an interruption may come between two of them. A callback that
        // raised an error produces two messages: its own, then this one.
        if (canRun() && !callClockResume(id, value))
            emitError("clock.resume callback failed");
    });
    metroScheduler.poll([this](std::int64_t index, std::int64_t stage) {
        // Scripts count from 1 and the scheduler from 0, so metro 0 at stage 0 arrives as 1, 1.
        // The index is already 64 bits wide here, so adding cannot overflow.
        if (canRun() && !callMetroTick(index + 1, stage + 1))
            emitError("metro.event.tick callback failed");
    });
}

void LuaHost::reset() {
    // Closing comes first, since the old state's finalisers may still schedule things.
    close();
    clockScheduler.clear();
    metroScheduler.clear();
    initLua();
}

void LuaHost::interrupt() {
    // Nothing sets this back to false, so a `reset` does not lift an interruption.
    interrupted = true;
}

LuaHost& LuaHost::fromLuaUpvalue(lua_State* lua) {
    return *static_cast<LuaHost*>(lua_touserdata(lua, lua_upvalueindex(1)));
}

void LuaHost::emitConsole(const std::string& stream, const std::string& text) const {
    notify(consoleSink, stream, text);
}

void LuaHost::emitError(const std::string& message) const {
    if (!interrupted)
        notify(errorSink, message);
}

void LuaHost::initLua() {
    state = luaL_newstate();
    if (!state)
        throw std::runtime_error("failed to create Lua state");
    // Set before anything else runs in the state, since `print` looks its host up here.
    ownerOf(state) = this;

    try {
        // Registration can raise Lua errors, such as running out of memory, which outside a
        // protected call would abort the program.
        if (runProtected(state, [this] { registerBindings(); }).has_value())
            throw std::runtime_error("failed to create Lua state");
        loadBuiltinLua(state);
    } catch (...) {
        // Leaves `state` null, so later runs are refused instead of using a half-built state.
        close();
        throw;
    }
}

void LuaHost::close() {
    // `state` is null before the finalisers run, so `canRun` is already false for them and a
    // second close does nothing.
    if (state)
        lua_close(std::exchange(state, nullptr));
}

void LuaHost::registerBindings() {
    luaL_openlibs(state);
    // Another thread cannot set a hook safely, nor reach every coroutine, so the hook is there from the start.
    installHooks(state);
    lua_pushlightuserdata(state, this);
    lua_setglobal(state, kHostGlobal);
    lua_register(state, "print", l_print);

    for (const auto& [name, functions] : {std::pair{"zelk", clockPrimitives()}, std::pair{"o", loopFunctions()}}) {
        lua_newtable(state);
        lua_pushlightuserdata(state, this);
        // Gives each function the host as its upvalue and pops it, leaving the table on top for
        // `lua_setglobal`.
        luaL_setfuncs(state, functions, 1);
        lua_setglobal(state, name);
    }
}

bool LuaHost::canRun() const {
    return state && !interrupted;
}

/// Calls the function at the end of a path of global tables. False if there is none, or if it raised an error,
/// which goes to the error sink.
template <typename... Numbers>
bool LuaHost::callScript(lua_State* caller, std::initializer_list<const char*> path, Numbers... arguments) const {
    bool found = false;
    const auto error = runProtected(caller, [&] {
        lua_pushglobaltable(caller);
        for (const char* key : path) {
            // A missing step ends the walk quietly: without a `clock` table, `clock.resume` is
            // simply not found, and no error is raised.
            if (!lua_istable(caller, -1))
                return;
            lua_getfield(caller, -1, key);
        }
        found = lua_isfunction(caller, -1);
        if (found) {
            (push(caller, arguments), ...);
            lua_call(caller, sizeof...(arguments), 0);
        }
    });
    if (error)
        emitError(*error);
    return found && !error;
}

bool LuaHost::callClockResume(int id, double value) const {
    return callScript(state, {"clock", "resume"}, id, value);
}

bool LuaHost::callMetroTick(std::int64_t index, std::int64_t stage) const {
    return callScript(state, {"metro", "event", "tick"}, index, stage);
}

void LuaHost::callClockTransport(lua_State* caller, const char* name) const {
    // The result is ignored because a script need not define the handler; errors have already gone
    // to the sink.
    callScript(caller, {"clock", "transport", name});
}

int LuaHost::l_print(lua_State* lua) {
    std::string text;
    const int count = lua_gettop(lua);
    // The whole line is built before any output, so a failing `__tostring` prints nothing.
    for (int argument = 1; argument <= count; ++argument)
        text.append(argument > 1 ? "\t" : "").append(toText(lua, argument));

    const LuaHost* host = ownerOf(lua);
    // `print` has no upvalue, so it compares the global with the state's owner and stays silent if
    // they differ.
    if (lua_getglobal(lua, kHostGlobal) == LUA_TLIGHTUSERDATA && lua_touserdata(lua, -1) == host)
        host->emitConsole("stdout", text);
    return 0;
}

} // namespace zelk
