#pragma once

#include "script/ClockScheduler.h"
#include "script/Completion.h"
#include "script/MetroScheduler.h"
#include "script/RuntimeHostApi.h"
#include "script/TimeSource.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace zelk {

struct RunResult {
    bool ok = false;
    std::string error;
    std::string traceback; ///< Empty unless the chunk failed while running.
};

/// The Lua state in which live-coded scripts run, with `o`, `clock`, `metro` and the core libraries.
/// One thread at a time, except for `interrupt`.
class LuaHost {
public:
    /// The sinks get the bytes that scripts produce, which need not be UTF-8. What they throw is dropped.
    using ConsoleSink = std::function<void(const std::string& stream, const std::string& text)>;
    using ErrorSink = std::function<void(const std::string& message)>;

    /// Without a host, scripts work on the in-memory model. Throws `std::runtime_error` if Lua cannot be set up.
    explicit LuaHost(std::unique_ptr<RuntimeHostApi> api = nullptr, const TimeSource& timeSource = steadyTime);
    ~LuaHost();

    LuaHost(const LuaHost&) = delete;
    LuaHost& operator=(const LuaHost&) = delete;

    /// Receives what `print` writes (stream "stdout") and notices (stream "info").
    void setConsoleSink(ConsoleSink sink);
    /// Receives the errors of clock, metro and transport callbacks.
    void setErrorSink(ErrorSink sink);

    RunResult runString(const std::string& code, const std::string& chunkName);
    std::vector<CompletionItem> complete(const CompletionRequest& request);
    /// Wakes the clocks that are due, then ticks the metros.
    void pollSchedulers();

    /// Forgets all that scripts have defined and scheduled; loops and the tempo stay.
    /// Throws as the constructor does, and scripts then fail until a reset succeeds.
    void reset();

    /// Ends the running script, whatever errors it catches, and refuses to run any more. Any thread; for shutdown.
    void interrupt();
    /// Closes the Lua state, whose finalisers run now, while the sinks and the host interface are still there. Scripts
    /// fail from then on.
    void close();
    /// Any thread.
    bool isInterrupted() const { return interrupted; }

    /// For the functions that scripts call, each of which has its host as its one upvalue.
    static LuaHost& fromLuaUpvalue(lua_State* lua);
    RuntimeHostApi& getHostApi() { return *hostApi; }
    ClockScheduler& getClockScheduler() { return clockScheduler; }
    MetroScheduler& getMetroScheduler() { return metroScheduler; }
    void emitConsole(const std::string& stream, const std::string& text) const;
    /// Calls the script's `clock.transport[name]`, if there is one, on the coroutine that asks for it.
    void callClockTransport(lua_State* caller, const char* name) const;

private:
    void initLua();
    void registerBindings();
    bool canRun() const;
    void emitError(const std::string& message) const;
    bool callClockResume(int id, double value) const;
    bool callMetroTick(std::int64_t index, std::int64_t stage) const;
    template <typename... Numbers>
    bool callScript(lua_State* caller, std::initializer_list<const char*> path, Numbers... arguments) const;

    static int l_print(lua_State* lua);

    lua_State* state = nullptr;
    ClockScheduler clockScheduler;
    MetroScheduler metroScheduler;
    std::unique_ptr<RuntimeHostApi> hostApi;
    ConsoleSink consoleSink;
    ErrorSink errorSink;
    std::atomic<bool> interrupted = false;
};

} // namespace zelk
