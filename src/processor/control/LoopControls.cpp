/*
 * Turns a loop's control values into engine calls. applyLoopCommandBatch compares the batch with
 * slot.applied, the values sent before, and sends the differences, or all values except the window
 * when applyAll is set; the window follows movesWindow alone. Statuses are gathered in a
 * LoopCommandReport, except those of the routing gains, which are dropped. Routing spans all the
 * slots, so it can also be rebuilt for every loop from the applied values.
 */
#include "processor/control/LoopControls.h"

#include "engine/ParameterRanges.h"

#include <algorithm>
#include <limits>

namespace vorn {
namespace {

using Params = ImportLoopParams;

/// A parameter that is one engine setter and nothing more.
struct PlainValue {
    const char* name;
    double Params::*field;
    Status (Engine::*set)(VoiceHandle, double);
    // Added to the control value on its way to the engine: a tapePregain of 0 is sent as 1.
    double offset = 0.0;
};

// Row order decides both the place of a status in the report and its name in describe(), so the
// two stay in step. A new row also needs a larger kCallCount.
constexpr PlainValue kPlainValues[] = {
    {"send1", &Params::sendBus1, &Engine::setSendBus1},
    {"tapeBias", &Params::tapeBias, &Engine::setTapeBias},
    {"tapePregain", &Params::tapePregain, &Engine::setTapePregain, 1.0},
    {"tapeBassFrequency", &Params::tapeBassFrequency, &Engine::setTapeBassFrequency},
    {"tapeBassBoost", &Params::tapeBassBoost, &Engine::setTapeBassBoost},
    {"tapeBassQ", &Params::tapeBassQ, &Engine::setTapeBassQ},
    {"postLpfHz", &Params::postLowpassFrequencyHz, &Engine::setPostLowpassCutoffHz},
    {"postLpfQ", &Params::postLowpassQ, &Engine::setPostLowpassQ},
    {"postHpfHz", &Params::postHighpassFrequencyHz, &Engine::setPostHighpassCutoffHz},
    {"postHpfQ", &Params::postHighpassQ, &Engine::setPostHighpassQ},
};
static_assert(LoopCommandReport::FirstPlainValue + std::size(kPlainValues) == LoopCommandReport::kCallCount);

/// Says whether any of some fields has to be sent.
class Changes {
public:
    // Holds references, not copies: slot.applied must not be overwritten until the last call of
    // in(), or later changes would go unnoticed.
    Changes(const LoopSlot& slot, const LoopCommandBatch& batch)
        : before(slot.applied.params), after(batch.values.params), all(batch.applyAll) {}

    bool in(auto... fields) const { return all || ((before.*fields != after.*fields) || ...); }

private:
    const Params& before;
    const Params& after;
    bool all;
};

LoopParamsDelta makeDelta(const LoopCommandBatch& batch, const Changes& changes) {
    const Params& params = batch.values.params;
    LoopParamsDelta delta;
    if (changes.in(&Params::inputWriteGain))
        delta.inputWriteGain = params.inputWriteGain;
    if (changes.in(&Params::bufferKeepGain))
        delta.bufferKeepGain = params.bufferKeepGain;
    if (changes.in(&Params::bufferKeepFilterCutoffHz))
        delta.bufferKeepFilterCutoffHz = params.bufferKeepFilterCutoffHz;
    // A full apply uses a slew of 0, so the loop starts at its pan and volume instead of gliding
    // there from earlier ones.
    if (changes.in(&Params::pan))
        delta.pan = {params.pan, batch.applyAll ? 0.0 : batch.values.panSlewSeconds};
    // A volume of 15 dB is sent as 12, and one of -160 dB as minus infinity.
    if (changes.in(&Params::volumeDb))
        delta.volume = {toEngineDb(std::min(params.volumeDb, kMaxLoopVolumeDb)),
                        batch.applyAll ? 0.0 : batch.values.volumeSlewSeconds};
    // The note settings travel as one group, so a change to one of them resends them all.
    if (changes.in(&Params::noteAttackSeconds, &Params::noteDecaySeconds, &Params::noteSustainLevel,
                   &Params::noteReleaseSeconds, &Params::noteMode, &Params::noteStartPercent,
                   &Params::resetEverySeconds, &Params::resetToPercent))
        delta.notes = {.noteAttackSeconds = params.noteAttackSeconds,
                       .noteDecaySeconds = params.noteDecaySeconds,
                       .noteSustainLevel = params.noteSustainLevel,
                       .noteReleaseSeconds = params.noteReleaseSeconds,
                       .noteMode = params.noteMode <= 0, // The engine counts the two modes the other way round.
                       .noteStartPercent = params.noteStartPercent,
                       .noteResetEverySeconds = params.resetEverySeconds,
                       .noteResetToPercent = params.resetToPercent};
    if (changes.in(&Params::tapeStopMode))
        delta.tapeStopMode = static_cast<std::uint8_t>(params.tapeStopMode);
    return delta;
}

} // namespace

double toEngineDb(double db) {
    return isSilenceDb(db) ? -std::numeric_limits<double>::infinity() : db;
}

bool LoopCommandReport::ok() const {
    return std::ranges::all_of(statuses, &Status::ok);
}

juce::String LoopCommandReport::describe() const {
    // These names must keep the order of the report's indices before FirstPlainValue, since the
    // statuses are matched to them by position.
    juce::StringArray names{"update", "loopWindow", "rate", "fade", "postRoll"};
    for (const PlainValue& value : kPlainValues)
        names.add(value.name);
    for (int call = 0; call < kCallCount; ++call)
        names.getReference(call) << "=" << static_cast<int>(statuses[static_cast<std::size_t>(call)].code);
    return names.joinIntoString(" ");
}

LoopControls::LoopControls(Engine& loopEngine, LoopSlots& loopSlots) : engine(loopEngine), slots(loopSlots) {}

LoopCommandReport LoopControls::applyLoopCommandBatch(LoopSlot& slot, const LoopCommandBatch& batch) {
    const VoiceHandle loop = slot.handle;
    const Params& params = batch.values.params;
    const Changes changes(slot, batch);

    LoopCommandReport report;
    report.statuses[LoopCommandReport::Update] = engine.updateLoop(loop, makeDelta(batch, changes));
    if (batch.movesWindow)
        report.statuses[LoopCommandReport::Window] = applyWindow(loop, params);
    if (changes.in(&Params::playbackRate))
        report.statuses[LoopCommandReport::Rate] = engine.setPlaybackRate(loop, params.playbackRate);
    // Comes after the window call because the fade limit depends on the engine's window, and runs
    // for every batch because a moved window can change the fade while its setting stays the same.
    applyFade(slot, batch, report);
    std::size_t call = LoopCommandReport::FirstPlainValue;
    for (const PlainValue& value : kPlainValues) {
        if (changes.in(value.field))
            report.statuses[call] = (engine.*value.set)(loop, params.*value.field + value.offset);
        // Advances for skipped values too, which keeps each status tied to its row.
        ++call;
    }
    if (changes.in(&Params::inputLivePercent, &Params::loopInputPercentByLoopNumber))
        applyLoopInputRoutingForHandle(loop, params);

    // The batch's window is not recorded as applied, even if it has just been sent: the slot keeps
    // the start and length it had.
    const double startSeconds = slot.applied.params.loopStartSeconds;
    const double lengthSeconds = slot.applied.params.loopLengthSeconds;
    slot.applied = batch.values;
    slot.applied.params.loopStartSeconds = startSeconds;
    slot.applied.params.loopLengthSeconds = lengthSeconds;
    return report;
}

// Routes are sent only for sources that are in the slots at the time, so a loop added later needs
// this pass, or a routing edit, before its gain reaches the others.
void LoopControls::rebuildAllLoopInputRoutingFromControlState() {
    for (const LoopSlot& slot : slots)
        applyLoopInputRoutingForHandle(slot.handle, slot.applied.params);
}

Status LoopControls::applyWindow(VoiceHandle loop, const Params& params) {
    const double start = params.loopStartSeconds;
    // The minimum length keeps the window from being empty or reversed: start 2 s and length 0
    // give an end of 2.005 s, which at 48000 Hz is frames 96000 to 96240.
    const double end = start + std::max(params.loopLengthSeconds, kMinLoopLengthSeconds);
    const Status queued = engine.setLoopBoundaries(loop, start, end);
    // Only a full queue leads to the direct call below. Success and other failures go back to the
    // caller as they are.
    if (queued != StatusCode::QueueOverflow)
        return queued;
    // With the host's audio off, no block comes to empty the queue.
    const auto frameAt = [&](double seconds) {
        return static_cast<std::uint32_t>(std::llround(seconds * engine.sampleRate()));
    };
    return engine.setLoopWindowNow(loop, {frameAt(start), frameAt(end)});
}

void LoopControls::applyFade(LoopSlot& slot, const LoopCommandBatch& batch, LoopCommandReport& report) {
    // A crossfade of more than a quarter of the window would still be running when the next one is due.
    const double windowSeconds = engine.getLoopLayout(slot.handle).value.nextWindow.length() / engine.sampleRate();
    // With a window of 0.2 s, a requested fade of 0.1 s becomes 0.05 s before clamping. The floor
    // on the window keeps an empty one from giving a fade of 0 here.
    const double fadeSeconds = clampCrossfadeTimeSeconds(
        std::min(batch.values.params.fadeTimeSeconds, std::max(windowSeconds, kMinLoopLengthSeconds) / 4.0));
    // Compares the limited fade, not the setting, so a shorter window resends it but an edit above
    // the limit sends nothing. The exchange stores the new value in either case.
    if (std::exchange(slot.appliedFadeSeconds, fadeSeconds) == fadeSeconds && !batch.applyAll)
        return;
    report.statuses[LoopCommandReport::Fade] = engine.setCrossfadeTimeSeconds(slot.handle, fadeSeconds);
    report.statuses[LoopCommandReport::PostRoll] = engine.setPostRollDurationSeconds(slot.handle, fadeSeconds);
}

// Sets what this loop hears: the live input, then every other loop, with 50 percent sent as a gain
// of 0.5 on both channels.
void LoopControls::applyLoopInputRoutingForHandle(VoiceHandle loop, const Params& params) {
    const double liveGain = params.inputLivePercent / 100.0;
    engine.setMainInputGain(loop, liveGain, liveGain);
    for (const LoopSlot& source : slots) {
        // Loop numbers start at 1, so a 0 here would index before the array. The loop's own entry
        // is read but not sent.
        const double gain = params.loopInputPercentByLoopNumber[source.loopNumber - 1] / 100.0;
        if (source.handle != loop)
            engine.setLoopInputGain(source.handle, loop, gain, gain);
    }
}

} // namespace vorn
