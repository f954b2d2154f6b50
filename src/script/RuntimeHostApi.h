#pragma once

#include "script/HostRecords.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelk {

constexpr const char* kInvalidLoopIdError = "invalid loop_id";
constexpr const char* kInvalidBpmError = "bpm must be > 0";

/// The outcome of a host call that returns nothing.
struct RuntimeHostStatus {
    bool ok = false;
    std::string error;

    static RuntimeHostStatus success() { return {true, {}}; }
    static RuntimeHostStatus failure(std::string reason) { return {false, std::move(reason)}; }
};

/// The outcome of a host call that returns a value, which is the default after a failure.
template <typename T>
struct RuntimeHostResult {
    bool ok = false;
    T value{};
    std::string error;

    static RuntimeHostResult success(T result) { return {true, std::move(result), {}}; }
    static RuntimeHostResult failure(std::string reason) { return {false, {}, std::move(reason)}; }
};

/// All that scripts can do to loops and the instrument. Loop ids count from 1 and are never reused.
/// Called by the thread that runs Lua, one call at a time; nothing throws.
class RuntimeHostApi {
public:
    virtual ~RuntimeHostApi() = default;

    /// Takes the options that the script gave, each on its own, whatever its value. Those that it left out are those
    /// of `LoopSpec`, but for an LFO's, which are the instrument's own for a new loop.
    virtual RuntimeHostResult<int> createLoop(const LoopProps& options) = 0;
    virtual RuntimeHostResult<int> duplicateLoop(int loopId) = 0;
    virtual RuntimeHostStatus deleteLoop(int loopId) = 0;
    /// Erases the loop's audio.
    virtual RuntimeHostStatus clearLoop(int loopId) = 0;
    /// Every loop's id, ascending.
    virtual RuntimeHostResult<std::vector<int>> listLoops() = 0;

    virtual RuntimeHostStatus setLoop(int loopId, const LoopProps& props) = 0;
    virtual RuntimeHostResult<LoopState> getLoop(int loopId) = 0;
    virtual RuntimeHostStatus setLoopRecording(int loopId, bool recording) = 0;
    virtual RuntimeHostStatus setLoopPlaying(int loopId, bool playing) = 0;
    /// A time outside the loop wraps into it.
    virtual RuntimeHostStatus jumpLoopSeconds(int loopId, double seconds) = 0;
    virtual RuntimeHostStatus jumpLoopNormalized(int loopId, double position) = 0;

    /// Returns the tempo now in force. It is the scripts' own: the instrument does not follow it.
    virtual RuntimeHostResult<double> setBpm(double bpm) = 0;
    virtual RuntimeHostResult<double> getBpm() const = 0;

    virtual RuntimeHostStatus setEngine(const EngineProps& props) = 0;
    virtual RuntimeHostResult<EngineState> getEngine() const = 0;
};

/// A model without audio, in which whatever a script sets reads back.
std::unique_ptr<RuntimeHostApi> makeDefaultRuntimeHostApi();

/// The host for an engine outside a plug-in. There is none, so a `LuaHost` given it uses the in-memory model.
std::unique_ptr<RuntimeHostApi> makeEngineRuntimeHostApi();

} // namespace zelk
