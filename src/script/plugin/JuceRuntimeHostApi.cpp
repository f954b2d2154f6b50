/*
 * Carries out what scripts ask of loops and the engine, turning each outcome into a status or
 * result. Calls enter through `invokeResultOnMessageThread`; those on one loop add `withLoop`,
 * which first matches the id map to the mailbox's published loops. The map, the next id and the
 * cached engine settings have no lock: they are touched only inside those bodies, and so rely on
 * the message thread. Settings are written through `settings`, recording, playing and jumps go
 * through a hold on the gate, and reads lay what is in force over what scripts last set.
 */
#include "script/plugin/JuceRuntimeHostApi.h"

#include "processor/VORNProcessor.h"
#include "script/LoopPosition.h"
#include "script/plugin/MessageThreadCalls.h"

#include <type_traits>

namespace {

using vorn::Engine;
using zelk::RuntimeHostStatus;

RuntimeHostStatus toHostStatus(vorn::Status status) {
    return status.ok() ? RuntimeHostStatus::success() : RuntimeHostStatus::failure(vorn::statusName(status.code));
}

// For calls that answer with a bare bool: the caller names the error, which is ignored on success.
RuntimeHostStatus toHostStatus(bool ok, const char* error) {
    return ok ? RuntimeHostStatus::success() : RuntimeHostStatus::failure(error);
}

} // namespace

JuceRuntimeHostApi::JuceRuntimeHostApi(VORNProcessor& owner, std::shared_ptr<zelk::MessageThreadCalls> calls)
    : processor(owner), messageThread(std::move(calls)), settings(owner.gate(), owner.mailbox()) {}

template <typename Body>
auto JuceRuntimeHostApi::invokeResultOnMessageThread(Body body) const {
    // Stands as the answer if the body never runs. `Body` must therefore return a status or result
    // type that has `failure`.
    auto result = std::invoke_result_t<Body>::failure("engine_unavailable");
    messageThread->invoke([&] {
        // Asked when the body gets its turn, not when the call was made, since the shutdown may
        // have begun while the message waited.
        if (!processor.isShuttingDown())
            result = body();
    });
    return result;
}

template <typename Body>
auto JuceRuntimeHostApi::withLoop(int loopId, Body body) {
    return invokeResultOnMessageThread([&] {
        using Outcome = std::invoke_result_t<Body, ScriptLoop&>;
        // Must come before the lookup: a loop deleted elsewhere, as in the panel, then fails as an
        // invalid id instead of passing its old handle to the engine.
        syncHandleMap();
        const auto found = loops.find(loopId);
        return found == loops.end() ? Outcome::failure(zelk::kInvalidLoopIdError) : body(found->second);
    });
}

auto JuceRuntimeHostApi::createLoop(const zelk::LoopProps& options) -> Result<int> {
    return invokeResultOnMessageThread([&] {
        // Loops that appeared elsewhere get their ids first, so the new one comes last: with 1 and
        // 2 known and one made in the panel, that becomes 3 and this one 4.
        syncHandleMap();
        // Options are checked before there is a loop, so a refusal here has nothing to undo.
        if (const Status refused = toHostStatus(zelk::ScriptSettings::checkNewLoop(options)); !refused.ok)
            return Result<int>::failure(refused.error);
        const std::optional<vorn::VoiceHandle> handle = processor.loops().createLoop();
        if (!handle)
            return Result<int>::failure("create_loop_failed");

        // A call that fails leaves the loops as they were.
        const auto id = adopt(handle, "create_loop_failed");
        // `adopt` finds an id only if the new loop is already among the published ones; otherwise
        // its error takes the path below, which deletes the loop too.
        const Status status = id.ok ? toHostStatus(settings.setUpNewLoop(*handle, options, loops.at(id.value).shadow))
                                    : Status::failure(id.error);
        if (status.ok)
            return id;
        // The loop goes first, so that the sync can drop its entry. An id given to it is spent: if
        // 4 fails here, the next loop is 5.
        processor.loops().deleteLoop(*handle);
        syncHandleMap();
        return Result<int>::failure(status.error);
    });
}

auto JuceRuntimeHostApi::duplicateLoop(int loopId) -> Result<int> {
    // The source is copied, not referred to, because `adopt` syncs the map and may erase the entry
    // it came from.
    return withLoop(loopId, [&](const ScriptLoop source) {
        const auto id = adopt(processor.loops().duplicateLoop(source.handle), "duplicate_loop_failed");
        if (id.ok) {
            ScriptLoop& copy = loops.at(id.value);
            // Replaces the shadow that the sync read from the control state, which lacks what has
            // no parameter there, such as `pre_slew` and `rec_slew`.
            copy.shadow = source.shadow;
            settings.setUpCopy(copy.handle, source.handle, source.shadow);
        }
        return id;
    });
}

auto JuceRuntimeHostApi::deleteLoop(int loopId) -> Status {
    return withLoop(loopId, [&](const ScriptLoop& loop) {
        // The id stays in the map until the next sync no longer finds the handle published.
        return toHostStatus(processor.loops().deleteLoop(loop.handle), "delete_loop_failed");
    });
}

auto JuceRuntimeHostApi::clearLoop(int loopId) -> Status {
    return withLoop(
        loopId, [&](const ScriptLoop& loop) { return toHostStatus(processor.loops().clearLoopAudio(loop.handle)); });
}

auto JuceRuntimeHostApi::listLoops() -> Result<std::vector<int>> {
    return invokeResultOnMessageThread([&] {
        syncHandleMap();
        std::vector<int> ids;
        // The map is sorted by id, so the list runs in the order in which ids were given.
        for (const auto& [id, loop] : loops)
            ids.push_back(id);
        return Result<std::vector<int>>::success(std::move(ids));
    });
}

auto JuceRuntimeHostApi::setLoop(int loopId, const zelk::LoopProps& props) -> Status {
    return withLoop(loopId, [&](ScriptLoop& loop) {
        return toHostStatus(settings.applyLoopProps(loop.handle, props, loop.shadow));
    });
}

auto JuceRuntimeHostApi::getLoop(int loopId) -> Result<zelk::LoopState> {
    return withLoop(loopId, [&](const ScriptLoop& loop) {
        const auto performance = processor.gate().view();
        // The id was matched against the mailbox, but this view comes from the gate, so the loop
        // may still be absent and is then reported as an invalid id.
        const vorn::LoopView* view = performance->loops.find(loop.handle);
        if (!view)
            return Result<zelk::LoopState>::failure(zelk::kInvalidLoopIdError);

        // Starts from the script's own settings, then overwrites parameters and LFOs with those in
        // force, so that edits made in the panel are read back. It works on a copy; the stored
        // shadow stays as it is.
        zelk::LoopState state{loop.shadow};
        if (const auto controls = processor.mailbox().getRuntimeLoopControlState(loop.handle))
            zelk::ScriptSettings::readInForce(*controls, state);
        state.loop_id = loopId;
        state.playing = view->snapshot.isPlaying;
        state.recording = view->snapshot.isRecording;
        state.seconds = view->snapshot.loopLengthSeconds;
        state.alloc_seconds = view->snapshot.bufferSeconds;
        state.pos_norm = view->snapshot.normalizedPosition;
        // In seconds from the loop's start: 8 seconds at a normalized 0.25 give 2.
        state.pos = state.seconds * state.pos_norm;
        return Result<zelk::LoopState>::success(state);
    });
}

auto JuceRuntimeHostApi::setLoopRecording(int loopId, bool recording) -> Status {
    return withLoop(loopId, [&](const ScriptLoop& loop) {
        const auto command = recording ? &vorn::RecordingControl::startRecordingForLoop
                                       : &vorn::RecordingControl::stopRecordingForLoopFromUser;
        // The hold is a temporary that lasts to the end of this statement, so it covers the
        // command and is gone before the status is built.
        const bool done = (processor.gate().hold().recording().*command)(loop.handle);
        return toHostStatus(done, "record_command_failed");
    });
}

auto JuceRuntimeHostApi::setLoopPlaying(int loopId, bool playing) -> Status {
    return withLoop(loopId, [&](const ScriptLoop& loop) {
        const auto command = playing ? Engine::LoopCommand::PlayOn : Engine::LoopCommand::PlayOff;
        const vorn::Status status = processor.gate().hold().engine().commandLoop(loop.handle, command);
        return toHostStatus(status);
    });
}

auto JuceRuntimeHostApi::jumpLoopSeconds(int loopId, double seconds) -> Status {
    return withLoop(loopId, [&](const ScriptLoop& loop) {
        // Takes the engine as an argument so that the length is read and the cut made under one
        // and the same hold.
        const auto cut = [&](Engine& engine) -> vorn::Status {
            const auto length = engine.getLoopLength(loop.handle);
            if (!length.ok())
                return length.status;
            // Written as a negation so that NaN is refused along with 0 and negative lengths, none
            // of which can give a fraction.
            if (!(length.value > 0.0))
                return vorn::StatusCode::InvalidState;
            return engine.cutToNormalizedPosition(loop.handle, zelk::wrappedLoopFraction(seconds, length.value));
        };
        const vorn::Status status = cut(processor.gate().hold().engine());
        return toHostStatus(status);
    });
}

auto JuceRuntimeHostApi::jumpLoopNormalized(int loopId, double position) -> Status {
    return withLoop(loopId, [&](const ScriptLoop& loop) {
        const vorn::Status status = processor.gate().hold().engine().cutToNormalizedPosition(loop.handle, position);
        return toHostStatus(status);
    });
}

auto JuceRuntimeHostApi::setBpm(double bpm) -> Result<double> {
    return invokeResultOnMessageThread([&] {
        // Also true for NaN, which a plain `bpm <= 0.0` would let through.
        if (!(bpm > 0.0))
            return Result<double>::failure(zelk::kInvalidBpmError);
        // The tempo is just remembered for `getBpm` and `getEngine`; no engine call is made.
        engineCache.bpm = bpm;
        return Result<double>::success(bpm);
    });
}

auto JuceRuntimeHostApi::getBpm() const -> Result<double> {
    return invokeResultOnMessageThread([&] { return Result<double>::success(engineCache.bpm); });
}

auto JuceRuntimeHostApi::setEngine(const zelk::EngineProps& props) -> Status {
    return invokeResultOnMessageThread([&] { return toHostStatus(settings.applyEngineProps(props, engineCache)); });
}

auto JuceRuntimeHostApi::getEngine() const -> Result<zelk::EngineState> {
    return invokeResultOnMessageThread([&] {
        const auto published = processor.mailbox().published();
        // The three levels come from the mailbox, where others may have changed them; the rest is
        // as scripts last set it, or the default.
        zelk::EngineState state = engineCache;
        state.in_db = vorn::toEngineDb(published->global.values.inputDb);
        state.dry_db = vorn::toEngineDb(published->global.values.dryDb);
        state.wet_db = vorn::toEngineDb(published->global.values.wetDb);
        return Result<zelk::EngineState>::success(state);
    });
}

// Both steps use one published snapshot. With ids 1, 2 and 3, if the loop of 2 goes and another
// appears, the map holds 1, 3 and 4: numbers only go up, so an old id never means a different
// loop.
void JuceRuntimeHostApi::syncHandleMap() {
    const auto published = processor.mailbox().published();
    std::erase_if(loops, [&](const auto& known) { return !published->loops.find(known.second.handle); });
    for (const vorn::LoopControlEntry& loop : published->loops)
        if (!idOf(loop.handle).ok)
            loops.emplace(nextLoopId++, ScriptLoop{loop.handle, zelk::ScriptSettings::freshShadow(loop.state)});
}

auto JuceRuntimeHostApi::idOf(vorn::VoiceHandle handle) const -> Result<int> {
    for (const auto& [id, loop] : loops)
        if (loop.handle == handle)
            return Result<int>::success(id);
    return Result<int>::failure("failed_to_map_loop_id");
}

// Takes the outcome of creating or duplicating a loop; without a handle it fails with the caller's
// error and leaves the map alone.
auto JuceRuntimeHostApi::adopt(std::optional<vorn::VoiceHandle> newLoop, const char* errorWithoutOne) -> Result<int> {
    if (!newLoop)
        return Result<int>::failure(errorWithoutOne);
    syncHandleMap();
    return idOf(*newLoop);
}
