#pragma once

#include "engine/VoiceHandle.h"
#include "script/RuntimeHostApi.h"
#include "script/plugin/MessageThreadCalls.h"
#include "script/plugin/ScriptSettings.h"

#include <map>
#include <memory>

class VORNProcessor;

/// Lets scripts act on the plug-in's loops. Every call is carried out on the message thread while its caller waits,
/// and fails with "engine_unavailable" once the processor is shutting down or `calls` is closed.
class JuceRuntimeHostApi final : public zelk::RuntimeHostApi {
public:
    using Status = zelk::RuntimeHostStatus;
    template <typename T>
    using Result = zelk::RuntimeHostResult<T>;

    /// The processor is reached only through `calls`, so that it may go once they are closed, while a script that
    /// cannot be stopped still holds this.
    explicit JuceRuntimeHostApi(VORNProcessor& owner, std::shared_ptr<zelk::MessageThreadCalls> calls =
                                                          std::make_shared<zelk::MessageThreadCalls>());

    Result<int> createLoop(const zelk::LoopProps& options) override;
    Result<int> duplicateLoop(int loopId) override;
    Status deleteLoop(int loopId) override;
    Status clearLoop(int loopId) override;
    Result<std::vector<int>> listLoops() override;
    Status setLoop(int loopId, const zelk::LoopProps& props) override;
    Result<zelk::LoopState> getLoop(int loopId) override;
    Status setLoopRecording(int loopId, bool recording) override;
    Status setLoopPlaying(int loopId, bool playing) override;
    Status jumpLoopSeconds(int loopId, double seconds) override;
    Status jumpLoopNormalized(int loopId, double position) override;
    Result<double> setBpm(double bpm) override;
    Result<double> getBpm() const override;
    Status setEngine(const zelk::EngineProps& props) override;
    Result<zelk::EngineState> getEngine() const override;

private:
    /// The settings as scripts last gave them.
    using LoopShadow = zelk::LoopSpec;

    struct ScriptLoop {
        vorn::VoiceHandle handle;
        LoopShadow shadow;
    };

    template <typename Body>
    auto invokeResultOnMessageThread(Body body) const;
    /// The same for a body that takes the `ScriptLoop` of an id.
    template <typename Body>
    auto withLoop(int loopId, Body body);

    /// Gives ids to the loops that have appeared, in the order of their numbers, and retires those of loops now gone.
    void syncHandleMap();
    Result<int> idOf(vorn::VoiceHandle handle) const;
    Result<int> adopt(std::optional<vorn::VoiceHandle> newLoop, const char* errorWithoutOne);

    VORNProcessor& processor;
    const std::shared_ptr<zelk::MessageThreadCalls> messageThread;
    zelk::ScriptSettings settings;
    int nextLoopId = 1;
    std::map<int, ScriptLoop> loops;
    zelk::EngineState engineCache;
};
