#pragma once

#include "engine/Engine.h"
#include "engine/LoopEditing.h"
#include "engine/RoutingMatrix.h"
#include "engine/Scheduler.h"
#include "engine/StereoBlock.h"
#include "engine/VoiceRegistry.h"
#include "engine/facade/EngineLoop.h"
#include "engine/facade/GlobalLevel.h"
#include "engine/fx/FxBus.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace vorn {

/// The machinery behind an initialised Engine, for the facade's source files alone. It trusts its arguments.
struct EngineCore {
    explicit EngineCore(const Engine::Configuration& configuration);

    Status render(const Engine::DeinterleavedProcessContext& context);

    std::uint64_t now() const { return timelineSample.load(std::memory_order_relaxed); }
    double toSeconds(std::uint32_t frames) const { return frames / sampleRate; }
    Engine::Bounds toSeconds(FrameSpan span) const { return {toSeconds(span.start), toSeconds(span.end)}; }
    /// The nearest frame; nothing for NaN, a negative time or one beyond any buffer.
    std::optional<std::uint32_t> toFrames(double seconds) const;
    /// Empty when the times do not describe a span.
    FrameSpan toSpan(double startSeconds, double endSeconds) const;

    /// The time at a fraction, clamped to 0..1, of the loop's reference span.
    double referenceSeconds(const EngineLoop& loop, double fraction) const;

    void savePosition(const EngineLoop& loop, double seconds);
    /// Tells the editing table where the loop's window and recorded span are now.
    void updateEditingTable(const EngineLoop& loop);
    Status moveWindow(EngineLoop& loop, FrameSpan window);
    /// Forgets the window changes that would run in the next block.
    void discardQueuedWindows(EngineLoop& loop);

    const double sampleRate;
    const std::uint32_t maxBlockFrames;
    std::atomic<std::uint64_t> timelineSample{0};
    Status commandDispatchStatus;

    Scheduler scheduler;
    VoiceRegistry registry;
    RoutingMatrix routing;
    LoopEditing editing;
    FxBus fxBus;
    std::vector<EngineLoop> loops; ///< Indexed by voice id.

    GlobalLevel input;
    GlobalLevel dry;
    GlobalLevel wet;
    StereoBlock deinterleaved;

private:
    void runDueCommands(std::uint32_t frames);
    Status dispatchScheduledCommand(const ScheduledCommand& command, std::uint32_t frameOffset);
    Status dispatchWindowChange(EngineLoop& loop, const ScheduledCommand& command, std::uint32_t frameOffset);
    Status renderLoop(EngineLoop& loop, const Engine::DeinterleavedProcessContext& context);

    StereoBlock scaledInput;
    StereoBlock loopOutput;
};

template <typename... Values>
bool anyIsNaN(Values... values) {
    return (std::isnan(values) || ...);
}

/// Runs action(loop) for a live loop. An action that returns nothing has succeeded.
template <typename Action>
Status Engine::withLoop(VoiceHandle handle, Action action) {
    if (const Status status = checkHandle(handle); !status.ok())
        return status;
    if constexpr (std::is_void_v<std::invoke_result_t<Action, EngineLoop&>>) {
        action(core->loops[handle.voiceId]);
        return StatusCode::Ok;
    } else {
        return action(core->loops[handle.voiceId]);
    }
}

/// Hands any value but NaN to a setter of the loop's voice or tape stage, or to setter(loop, value).
template <typename Setter>
Status Engine::setLoopValue(VoiceHandle handle, double value, Setter setter) {
    return withLoop(handle, [&](EngineLoop& loop) -> Status {
        if (std::isnan(value))
            return StatusCode::InvalidArgument;
        if constexpr (std::is_invocable_v<Setter, Voice&, double>)
            std::invoke(setter, loop.voice, value);
        else if constexpr (std::is_invocable_v<Setter, StereoTapeStage&, double>)
            std::invoke(setter, loop.voice.tapeStage(), value);
        else
            setter(loop, value);
        return StatusCode::Ok;
    });
}

/// The result of a getter of a live loop's voice or tape stage, or of query(loop).
template <typename Query>
auto Engine::queryLoop(VoiceHandle handle, Query query) const {
    const auto read = [&](const EngineLoop& loop) {
        if constexpr (std::is_invocable_v<Query, const Voice&>)
            return std::invoke(query, loop.voice);
        else if constexpr (std::is_invocable_v<Query, const StereoTapeStage&>)
            return std::invoke(query, loop.voice.tapeStage());
        else
            return query(loop);
    };
    Result<decltype(read(core->loops.front()))> result{checkHandle(handle)};
    if (result.ok())
        result.value = read(core->loops[handle.voiceId]);
    return result;
}

} // namespace vorn
