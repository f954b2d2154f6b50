/*
 * Changes the sound and timing settings of a loop, one by one or as a partial update. Single
 * setters go through setLoopValue, which is given the handle, the number and the voice, tape stage
 * or settings member to receive it. Settings that take several numbers check them together first,
 * so that one bad number doesn't leave the set half applied. updateLoop builds on these setters
 * and runs them in a fixed order until one fails. Send levels live in both the voice and the
 * effects bus and are written to both.
 */
#include "engine/Engine.h"

#include "engine/ParameterRanges.h"
#include "engine/facade/EngineCore.h"

namespace vorn {
namespace {

Status setNoteParameters(Voice& voice, const LoopParamsDelta::Notes& notes) {
    // One NaN among these numbers refuses the whole set, and the voice keeps its former note
    // parameters.
    if (anyIsNaN(notes.noteAttackSeconds, notes.noteDecaySeconds, notes.noteSustainLevel, notes.noteReleaseSeconds,
                 notes.noteStartPercent, notes.noteResetEverySeconds, notes.noteResetToPercent))
        return StatusCode::InvalidArgument;
    // Mode 1 starts notes from the playhead; any other mode number turns that off.
    voice.setNotePlaybackParams({.attackSeconds = notes.noteAttackSeconds,
                                 .decaySeconds = notes.noteDecaySeconds,
                                 .sustainLevel = notes.noteSustainLevel,
                                 .releaseSeconds = notes.noteReleaseSeconds,
                                 .startFromPlayhead = notes.noteMode == 1,
                                 .noteStartPercent = notes.noteStartPercent,
                                 .resetEverySeconds = notes.noteResetEverySeconds,
                                 .resetToPercent = notes.noteResetToPercent});
    return StatusCode::Ok;
}

// A number beyond the last mode falls back to Off and is not an error, so this step of updateLoop
// cannot fail.
TapeStopMode toTapeStopMode(std::uint8_t number) {
    const auto mode = static_cast<TapeStopMode>(number);
    return mode <= TapeStopMode::StartAndStop ? mode : TapeStopMode::Off;
}

} // namespace

// Applies the fields that are present and leaves the others as they are. The first failure ends
// the update, but values set before it stay in force: if the keep gain is refused, the input gains
// and the write gain have already changed. createLoop deals with that by destroying the voice.
Status Engine::updateLoop(VoiceHandle handle, const LoopParamsDelta& delta) {
    return withLoop(handle, [&](EngineLoop& loop) {
        Status status;
        if (delta.mainInputGainLeft || delta.mainInputGainRight) {
            // The two sides are set together, so a side missing from the delta is filled with its
            // present gain. With 1.0 on both sides and a delta of 0.5 for the left, the call sets
            // 0.5 and 1.0.
            const StereoGain gain = getMainInputGain(handle).value;
            status = setMainInputGain(handle, delta.mainInputGainLeft.value_or(gain.left),
                                      delta.mainInputGainRight.value_or(gain.right));
        }
        if (status.ok() && delta.inputWriteGain)
            status = setInputWriteGain(handle, *delta.inputWriteGain);
        if (status.ok() && delta.bufferKeepGain)
            status = setBufferKeepGain(handle, *delta.bufferKeepGain);
        if (status.ok() && delta.bufferKeepFilterCutoffHz)
            status = setBufferKeepFilterCutoffHz(handle, *delta.bufferKeepFilterCutoffHz);
        if (status.ok() && delta.pan)
            status = setPan(handle, delta.pan->pan, delta.pan->panSlewSeconds);
        if (status.ok() && delta.volume)
            status = setVolume(handle, delta.volume->volumeDb, delta.volume->volumeSlewSeconds);
        // Written straight to the voice, as the notes have no setter of their own that takes a
        // handle.
        if (status.ok() && delta.notes)
            status = setNoteParameters(loop.voice, *delta.notes);
        if (status.ok() && delta.tapeStopMode)
            loop.voice.setTapeStopMode(toTapeStopMode(*delta.tapeStopMode));
        return status;
    });
}

// Takes decibels, where setPostOutputGain takes a linear gain; both end in the same gain of the
// voice, so the later call wins.
Status Engine::setVolume(VoiceHandle handle, double decibels, double slewSeconds) {
    return withLoop(handle, [=](EngineLoop& loop) -> Status {
        if (anyIsNaN(decibels, slewSeconds))
            return StatusCode::InvalidArgument;
        // The slew time is set first, so that it is in place when the gain gets its new target.
        loop.voice.setPostOutputGainSlewTime(slewSeconds);
        loop.voice.setPostOutputGain(dbToAmplitude(decibels));
        return StatusCode::Ok;
    });
}

// Sets the same position as setPostPanPosition, together with the time the move takes. The slew
// time goes first here too, and a NaN in either number changes neither.
Status Engine::setPan(VoiceHandle handle, double pan, double slewSeconds) {
    return withLoop(handle, [=](EngineLoop& loop) -> Status {
        if (anyIsNaN(pan, slewSeconds))
            return StatusCode::InvalidArgument;
        loop.voice.setPostPanSlewTime(slewSeconds);
        loop.voice.setPostPanPosition(pan);
        return StatusCode::Ok;
    });
}

// Leaves the base rate alone, which load derives from the sample rate of the audio. Snapshots
// report the two separately.
Status Engine::setPlaybackRate(VoiceHandle handle, double rate) {
    return setLoopValue(handle, rate, &Voice::setPlaybackRate);
}

// Kept in the loop's settings and not in the voice, since getQuantizedPhase is what reads it. An
// interval of zero there means no rounding. The value is clamped on the way in, so the stored
// interval may differ from the one passed.
Status Engine::setPhaseQuantizationInterval(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds, [](EngineLoop& loop, double value) {
        loop.settings.phaseQuantizationIntervalSeconds = clampPhaseQuantizationIntervalSeconds(value);
    });
}

// Shifts the grid that getQuantizedPhase rounds to. Unlike the interval, it is stored without
// clamping.
Status Engine::setPhaseOffsetSeconds(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds,
                        [](EngineLoop& loop, double value) { loop.settings.phaseOffsetSeconds = value; });
}

// The effects bus is told the time without a voice id, unlike the send levels below, so on the bus
// the setting doesn't belong to one loop.
Status Engine::setSendSlewTime(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds, [this](EngineLoop& loop, double value) {
        loop.voice.setSendSlewTime(value);
        core->fxBus.setSendSlewTime(value);
    });
}

// The getter reads the level back from the effects bus, not from the voice, so both writes are
// needed to keep what is reported in line with what the voice holds. The other two sends work the
// same way.
Status Engine::setSendBus1(VoiceHandle handle, double level) {
    return setLoopValue(handle, level, [this](EngineLoop& loop, double value) {
        loop.voice.setSendBus1(value);
        core->fxBus.setSendBus1(loop.id(), value);
    });
}

Status Engine::setSendBus2(VoiceHandle handle, double level) {
    return setLoopValue(handle, level, [this](EngineLoop& loop, double value) {
        loop.voice.setSendBus2(value);
        core->fxBus.setSendBus2(loop.id(), value);
    });
}

Status Engine::setSendBus3(VoiceHandle handle, double level) {
    return setLoopValue(handle, level, [this](EngineLoop& loop, double value) {
        loop.voice.setSendBus3(value);
        core->fxBus.setSendBus3(loop.id(), value);
    });
}

// Takes a linear gain and leaves the slew time as last set, whereas setVolume sets both.
Status Engine::setPostOutputGain(VoiceHandle handle, double gain) {
    return setLoopValue(handle, gain, &Voice::setPostOutputGain);
}

// Keeps the slew time as last set; setPan replaces it as well.
Status Engine::setPostPanPosition(VoiceHandle handle, double pan) {
    return setLoopValue(handle, pan, &Voice::setPostPanPosition);
}

// Sets the gain alone. The time for the change has its own setter, setBufferKeepGainSlewTime, and
// the same split holds for the input write gain.
Status Engine::setBufferKeepGain(VoiceHandle handle, double gain) {
    return setLoopValue(handle, gain, &Voice::setBufferKeepGain);
}

Status Engine::setInputWriteGain(VoiceHandle handle, double gain) {
    return setLoopValue(handle, gain, &Voice::setInputWriteGain);
}

Status Engine::setBufferKeepFilterCutoffHz(VoiceHandle handle, double hz) {
    return setLoopValue(handle, hz, &Voice::setBufferKeepFilterCutoffHz);
}

Status Engine::setCrossfadeTimeSeconds(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds, &Voice::setCrossfadeTimeSeconds);
}

Status Engine::setPostRollDurationSeconds(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds, &Voice::setPostRollDurationSeconds);
}

// The tape setters name members of StereoTapeStage, not of Voice, and setLoopValue takes either
// kind.
Status Engine::setTapeBias(VoiceHandle handle, double bias) {
    return setLoopValue(handle, bias, &StereoTapeStage::setTapeBias);
}

Status Engine::setTapePregain(VoiceHandle handle, double gain) {
    return setLoopValue(handle, gain, &StereoTapeStage::setTapePregain);
}

Status Engine::setTapeBassFrequency(VoiceHandle handle, double hz) {
    return setLoopValue(handle, hz, &StereoTapeStage::setTapeBassFrequency);
}

Status Engine::setTapeBassBoost(VoiceHandle handle, double decibels) {
    return setLoopValue(handle, decibels, &StereoTapeStage::setTapeBassBoost);
}

Status Engine::setTapeBassQ(VoiceHandle handle, double q) {
    return setLoopValue(handle, q, &StereoTapeStage::setTapeBassQ);
}

// The filter setters take cutoff and Q apart, so changing both takes two calls, and either can
// fail on its own.
Status Engine::setPostHighpassCutoffHz(VoiceHandle handle, double hz) {
    return setLoopValue(handle, hz, &Voice::setPostHpfCutoffHz);
}

Status Engine::setPostHighpassQ(VoiceHandle handle, double q) {
    return setLoopValue(handle, q, &Voice::setPostHpfQ);
}

Status Engine::setPostLowpassCutoffHz(VoiceHandle handle, double hz) {
    return setLoopValue(handle, hz, &Voice::setPostLpfCutoffHz);
}

Status Engine::setPostLowpassQ(VoiceHandle handle, double q) {
    return setLoopValue(handle, q, &Voice::setPostLpfQ);
}

// This and the slew setters below change a time and no target value. To have a change use a new
// time, set the time first, as setVolume does.
Status Engine::setPlaybackRateSlewTime(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds, &Voice::setPlaybackRateSlewTime);
}

Status Engine::setBufferKeepGainSlewTime(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds, &Voice::setBufferKeepGainSlewTime);
}

Status Engine::setInputWriteGainSlewTime(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds, &Voice::setInputWriteGainSlewTime);
}

Status Engine::setPostOutputGainSlewTime(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds, &Voice::setPostOutputGainSlewTime);
}

Status Engine::setPostPanSlewTime(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds, &Voice::setPostPanSlewTime);
}

Status Engine::setFilterControlSlewTime(VoiceHandle handle, double seconds) {
    return setLoopValue(handle, seconds, &Voice::setFilterControlSlewTime);
}

} // namespace vorn
