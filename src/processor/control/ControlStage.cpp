/*
 * Carries control state from the mailbox to the engine. `modulate` writes host automation and LFO
 * values into the newest record and applies them, `drainControlCommands` applies the edits that
 * are waiting, and `followEngineWindows` brings window changes made by the engine back into the
 * record. Each slot's `applied` parameters tell what the engine was last given, and differences
 * from them decide what is sent. Window moves caused by LFOs are throttled, while those from edits
 * are not.
 */
#include "processor/control/ControlStage.h"

#include "processor/control/HostParameters.h"
#include "processor/control/ParameterTable.h"
#include "processor/loops/RecordingControl.h"

namespace vorn {
namespace {

using control::ParameterId;
using Global = RuntimeGlobalUiState;

// Limits how often LFO movement alone is published.
constexpr double kSnapshotIntervalSeconds = 1.0 / 30.0;

/// Start and end are each rounded to a frame, so a length can come back one frame off.
constexpr double kWindowRoundingFrames = 1.5;

struct EngineGlobal {
    double Global::*field;
    Status (Engine::*set)(double);
    bool isLevel = false;
};

// A global value reaches an engine setter in `applyRuntimeGlobalControlState` only if it is listed
// here. Levels pass through `toEngineDb` first.
constexpr EngineGlobal kEngineGlobals[] = {
    {&Global::inputDb, &Engine::setInputDb, true},
    {&Global::dryDb, &Engine::setDryDb, true},
    {&Global::wetDb, &Engine::setWetDb, true},
    {&Global::reverbPredelayMs, &Engine::setReverbPredelayMs},
    {&Global::reverbInputAmountPercent, &Engine::setReverbInputAmountPercent},
    {&Global::reverbInputLowpassHz, &Engine::setReverbInputLowpassCutoffHz},
    {&Global::reverbInputHighpassHz, &Engine::setReverbInputHighpassCutoffHz},
    {&Global::reverbDampingHz, &Engine::setReverbDampingHz},
    {&Global::reverbModFrequencyHz, &Engine::setReverbModulatorFrequencyHz},
    {&Global::reverbModDepthMs, &Engine::setReverbModulatorDepthMs},
    {&Global::reverbShimmerPercent, &Engine::setReverbShimmerAmountPercent},
};

/// Calls `write(id, value)` for each running LFO from `first` on, and says whether there was one.
template <std::size_t kCount, typename Write>
bool evaluateLfos(const LfoSlots<kCount>& lfos, std::size_t first, double nowSeconds, Write write) {
    bool any = false;
    for (std::size_t index = first; index < kCount; ++index) {
        const auto id = static_cast<ParameterId>(index);
        if (!lfos[id].enabled || isDiscrete(id))
            continue;
        // A value that is not finite is skipped, and the parameter stays as it was.
        if (const double value = lfos[id].valueAt(nowSeconds); std::isfinite(value)) {
            write(id, value);
            any = true;
        }
    }
    return any;
}

bool runLoopLfos(LoopControlEntry& loop, const LoopList<LoopControlEntry>& loops, double nowSeconds) {
    return evaluateLfos(loop.state.lfos, 0, nowSeconds, [&](ParameterId id, double value) {
        // Routes and the live input are clamped here. Start and length are not; `applyLoop` fits
        // them to the loop.
        const bool isPercent = isInputRoute(id) || id == ParameterId::InputLive;
        setLoopParameterValue(loop.state.params, id, isPercent ? clampToRange(value, parameterSpec(id).range) : value,
                              routeSourceLoopNumber(loops, loop.handle, id));
    });
}

bool runGlobalLfos(RuntimeGlobalControlState& global, double nowSeconds) {
    const bool any =
        evaluateLfos(global.lfos, control::kLoopParameterCount, nowSeconds, [&](ParameterId id, double value) {
            globalParameterSpec(id).field.set(global.values,
                                              id == ParameterId::QuantizeBpm ? std::round(value) : value);
        });
    // Limits the values once, after all the LFOs have written theirs.
    if (any)
        control::limitGlobalValues(global.values);
    return any;
}

/// A window stays on what was recorded, or on the buffer while nothing was. Where the engine has been given a window
/// beyond that, it is not taken back.
void fitWindow(ImportLoopParams& params, const LoopLayout& layout) {
    // For example, with room from 0 to 10 s, a start of 8 s and a length of 4 s keep the length
    // and move the start to 6 s.
    const FrameSpan room =
        layout.hasRecordedSpan ? layout.referenceSpan.joinedWith(layout.nextWindow) : FrameSpan{0, layout.bufferFrames};
    const double first = room.start / layout.sampleRate;
    const double last = room.end / layout.sampleRate;
    double& length = params.loopLengthSeconds;
    // A length of zero or less means that none was chosen, so the engine's own is taken.
    if (length <= 0.0)
        length = layout.nextWindow.length() / layout.sampleRate;
    // The upper limit is applied last, so where the room is shorter than the minimum length, the
    // room wins.
    length = std::min(std::max(length, kMinLoopLengthSeconds), last - first);
    params.loopStartSeconds = std::max(first, std::min(params.loopStartSeconds, last - length));
}

} // namespace

ControlStage::ControlStage(Engine& loopEngine, LoopSlots& loopSlots, ControlMailbox& controlMailbox,
                           LoopControls& controls, RecordingControl& recordingControl)
    : engine(loopEngine), slots(loopSlots), mailbox(controlMailbox), loopControls(controls),
      recording(recordingControl) {}

void ControlStage::drainControlCommands() {
    // Avoids the lock when nothing waits. The first call always goes on, because the engine has
    // not had the global values yet.
    if (appliedGlobals && !mailbox.hasPendingEdits())
        return;
    ControlMailbox::Access access(mailbox);
    const auto edited = access.takeEditedLoops();
    bool fitted = false;
    for (LoopControlEntry& loop : access.state().loops) {
        if (!edited[loop.handle.voiceId])
            continue;
        const ImportLoopParams asEdited = loop.state.params;
        // Every loop in the mailbox must have a slot, as the result is used unchecked. No LFO time
        // is passed, so a window change that comes from an LFO alone waits for `modulate`.
        applyLoop(*slots.find(loop.handle), loop.state, std::nullopt);
        fitted |= loop.state.params != asEdited;
    }
    applyRuntimeGlobalControlState(access.state().global.values);
    // Fitting may have altered what the edit published, so readers are given the corrected values.
    if (fitted)
        access.publish();
}

void ControlStage::modulate(HostParameters& host, double nowSeconds) {
    ControlMailbox::Access access(mailbox);
    PublishedControlState& state = access.state();
    // Automation is written before the LFOs run, so an LFO on the same parameter has the last
    // word.
    const bool automated = host.applyChanges(state);
    const std::bitset<kMaxLoops>& loopsWithLfos = access.loopsWithLfos();
    for (LoopControlEntry& loop : state.loops) {
        const bool modulated = loopsWithLfos[loop.handle.voiceId] && runLoopLfos(loop, state.loops, nowSeconds);
        // Automation concerns the active loop only, while LFOs run on every loop that has one
        // switched on.
        if (modulated || (automated && loop.handle == state.activeLoop)) {
            applyLoop(*slots.find(loop.handle), loop.state, nowSeconds);
            snapshotDirty = true;
        }
    }
    if (runGlobalLfos(state.global, nowSeconds)) {
        applyRuntimeGlobalControlState(state.global.values);
        snapshotDirty = true;
    }
    // Automation is published at once: it may be the last thing that the host sends before it stops calling.
    if (automated || (snapshotDirty && nowSeconds >= nextSnapshotPublishSeconds)) {
        // If publishing fails, the state stays dirty and is tried again once the interval has
        // passed. With blocks of 10 ms, LFO movement is published at 0, 40 and 80 ms.
        snapshotDirty = !access.publish();
        nextSnapshotPublishSeconds = nowSeconds + kSnapshotIntervalSeconds;
    }
}

void ControlStage::followEngineWindows() {
    const double sampleRate = engine.sampleRate();
    for (LoopSlot& slot : slots) {
        const FrameSpan window = engine.getLoopLayout(slot.handle).value.nextWindow;
        ImportLoopParams& applied = slot.applied.params;
        // At 48000 Hz, an applied start of 1 s is frame 48000: an engine window at 48001 counts as
        // the same, one at 48002 is followed.
        if (std::abs(applied.loopStartSeconds * sampleRate - window.start) < kWindowRoundingFrames &&
            std::abs(applied.loopLengthSeconds * sampleRate - window.length()) < kWindowRoundingFrames)
            continue;

        ControlMailbox::Access access(mailbox);
        ImportLoopParams& newest = access.state().loops.find(slot.handle)->state.params;
        const auto follow = [&](double ImportLoopParams::*field, std::uint32_t frames) {
            // Compared before `applied` is overwritten. If the newest value already differs, an
            // edit is waiting, and it is kept so that it can still be applied.
            const bool editWaits = newest.*field != applied.*field;
            applied.*field = frames / sampleRate;
            if (!editWaits)
                newest.*field = applied.*field;
        };
        follow(&ImportLoopParams::loopStartSeconds, window.start);
        follow(&ImportLoopParams::loopLengthSeconds, window.length());
        loopControls.applyLoopCommandBatch(slot, {slot.applied}); // The fade goes by the length.
        access.publish();
    }
}

// Fits a changed window, decides whether the engine may have it now, and sends the rest of the
// state either way. `applied` takes the new window only when it is really sent, so a move that was
// held back still shows as a difference next time.
void ControlStage::applyLoop(LoopSlot& slot, RuntimeLoopControlState& state, std::optional<double> lfoSeconds) {
    ImportLoopParams& params = state.params;
    ImportLoopParams& applied = slot.applied.params;
    const bool startChanged = params.loopStartSeconds != applied.loopStartSeconds;
    const bool lengthChanged = params.loopLengthSeconds != applied.loopLengthSeconds;
    // A half that changed with no LFO enabled on it was changed by an edit or automation, and such
    // a change moves the window without throttling.
    const bool edited = (startChanged && !state.lfos[ParameterId::LoopStart].enabled) ||
                        (lengthChanged && !state.lfos[ParameterId::LoopLength].enabled);

    bool movesWindow = false;
    if (startChanged || lengthChanged) {
        fitWindow(params, engine.getLoopLayout(slot.handle).value);
        movesWindow = edited || (lfoSeconds && mayLfoMoveWindow(slot, params, *lfoSeconds));
    }
    loopControls.applyLoopCommandBatch(slot, {state, movesWindow});
    if (movesWindow) {
        applied.loopStartSeconds = params.loopStartSeconds;
        applied.loopLengthSeconds = params.loopLengthSeconds;
        // The throttle counts only from moves made in `modulate`; edits drained from the mailbox
        // do not restart it.
        if (lfoSeconds)
            slot.lastLfoWindowMoveSeconds = lfoSeconds;
    } else {
        // While an LFO's movement is held back, so is what the fit did to the other half of the window.
        if (!startChanged)
            params.loopStartSeconds = applied.loopStartSeconds;
        if (!lengthChanged)
            params.loopLengthSeconds = applied.loopLengthSeconds;
    }
}

// The first move is free. Later ones need both enough time and enough distance, measured from the
// last window applied, so a slow LFO adds up small steps until they suffice. With the default
// profile at 48000 Hz that is 0.125 s and 2048 frames, or about 43 ms of movement.
bool ControlStage::mayLfoMoveWindow(const LoopSlot& slot, const ImportLoopParams& params, double nowSeconds) const {
    if (!slot.lastLfoWindowMoveSeconds)
        return true;
    const double movementSeconds = std::max(std::abs(params.loopStartSeconds - slot.applied.params.loopStartSeconds),
                                            std::abs(params.loopLengthSeconds - slot.applied.params.loopLengthSeconds));
    return nowSeconds - *slot.lastLfoWindowMoveSeconds >= profile.minWindowIntervalSeconds &&
           movementSeconds * engine.sampleRate() >= profile.minWindowMovementFrames;
}

void ControlStage::applyRuntimeGlobalControlState(const RuntimeGlobalUiState& values) {
    for (const EngineGlobal& global : kEngineGlobals) {
        const double value = values.*global.field;
        // Sends only the values that differ from the last ones sent, or all of them the first
        // time.
        if (!appliedGlobals || (*appliedGlobals).*global.field != value)
            (engine.*global.set)(global.isLevel ? toEngineDb(value) : value);
    }
    recording.setSettings(values);
    appliedGlobals = values;
}

} // namespace vorn
