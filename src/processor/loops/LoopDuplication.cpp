/*
 * Duplicates a loop that may still be recording. `prepare` allocates and copies nearly everything
 * outside the gate, `catchUp` then copies inside it what has been written since, and
 * `followSource` gives the finished duplicate the source's position, playback and recording. In
 * the first two, `recapture` refreshes the captured state and tells how far the write head may
 * have moved since the capture before.
 */
#include "processor/loops/LoopDuplication.h"

#include "engine/LiveSamples.h"
#include "support/DebugSwitch.h"

namespace vorn {
namespace {

/// The write head trails the read head by a few frames.
constexpr double kWriteLagMarginFrames = 64.0;

/// Several blocks of recording, and still only microseconds inside the gate.
constexpr double kMaxCatchUpFrames = 4096.0;

} // namespace

std::optional<LoopDuplication> LoopDuplication::prepare(Gate& gate, VoiceHandle source) {
    LoopDuplication duplication;
    {
        const auto hold = gate.hold();
        const LoopSlot* slot = hold.slots().find(source);
        if (!slot || hold.slots().size() == kMaxLoops)
            return std::nullopt;
        duplication.source = LoopCapture::of(hold, *slot);
    }
    // The hold has ended with the block above, so the slow allocation does not keep the gate
    // closed.
    duplication.newLoop.audio = allocateLoopAudio(duplication.source.audio->frames());
    if (!duplication.newLoop.audio)
        return std::nullopt;

    // Allocating takes a while and so does copying, and a recording moves on meanwhile. Each round has less to do.
    if (!duplication.recapture(gate.hold()))
        return std::nullopt;
    // The frame count of the recapture just made is not needed, as the whole content is copied
    // here. That recapture sets the starting time from which the next one measures how long this
    // copy took.
    duplication.copyFrames(duplication.source.layout.contentSpan);
    const std::optional<double> writtenFrames = duplication.recapture(gate.hold());
    if (!writtenFrames)
        return std::nullopt;
    duplication.copyAroundHead(*writtenFrames);
    return duplication;
}

bool LoopDuplication::catchUp(const Gate::Hold& hold) {
    const std::optional<double> writtenFrames = recapture(hold);
    if (!writtenFrames)
        return false;
    // The cap bounds the time spent inside the gate to 4096 frames on either side of each centre.
    copyAroundHead(std::min(*writtenFrames, kMaxCatchUpFrames));

    newLoop.params = source.params;
    newLoop.dump = source.dump();
    newLoop.isEmpty = source.isEmpty();
    return true;
}

void LoopDuplication::followSource(const Gate::Hold& hold, VoiceHandle duplicate) const {
    // The position comes first, so that playing and recording start from it. It dates from the
    // last recapture, so if the source plays on between `catchUp` and this call, the duplicate
    // starts behind it.
    hold.engine().cutToPositionSeconds(duplicate, source.snapshot.positionSeconds);
    if (source.snapshot.isPlaying)
        hold.engine().commandLoop(duplicate, Engine::LoopCommand::PlayOn);
    if (source.snapshot.isRecording)
        hold.recording().startRecordingForLoop(duplicate);
}

void LoopDuplication::logIfAsked(const Gate& gate, VoiceHandle duplicate) const {
    static const bool asked = isDebugSwitchOn("VORN_DEBUG_DUPLICATE");
    if (!asked)
        return;
    const double baseRate = source.snapshot.basePlaybackRate;
    juce::String line = juce::String::formatted("[DUPDBG srcBase=%.6f srcActive=%.6f uiRate=%.6f srcSampleRate=%.3f",
                                                baseRate, source.snapshot.playbackRate, source.params.playbackRate,
                                                baseRate * source.layout.sampleRate);
    const auto view = gate.view();
    if (const LoopView* loop = view->loops.find(duplicate))
        line << juce::String::formatted(" dstBase=%.6f dstActive=%.6f", loop->snapshot.basePlaybackRate,
                                        loop->snapshot.playbackRate);
    else
        line << " dstSnapshotErr=" << static_cast<int>(StatusCode::InvalidVoiceId);
    juce::Logger::writeToLog(line + "]");
}

std::optional<double> LoopDuplication::recapture(const Gate::Hold& hold) {
    const LoopSlot* slot = hold.slots().find(source.handle);
    // The same handle with another buffer counts as gone too, because the frames copied so far
    // came from the old one.
    if (!slot || slot->audio != source.audio)
        return std::nullopt;
    source = LoopCapture::of(hold, *slot);

    const Engine& engine = hold.engine();
    const bool isWriting =
        source.snapshot.isRecording || engine.getRecordState(source.handle).value != RecordState::Idle;
    const std::uint64_t now = engine.timelineSample();
    // The exchange stores the present time for the next call and yields that of the previous
    // capture.
    const auto elapsedFrames = static_cast<double>(now - std::exchange(capturedAtSample, now));
    // The exchange stands first so that it runs on every call, whatever && skips. A recording that
    // stopped since the last capture still wrote frames, so 0 is returned only if neither capture
    // found one.
    if (!std::exchange(wasWriting, isWriting) && !isWriting)
        return 0.0;
    // 9600 samples at rate 0.5 give 4800 + 64 = 4864 frames. The sign is dropped because the head
    // may run either way.
    return elapsedFrames * std::abs(source.snapshot.playbackRate) + kWriteLagMarginFrames;
}

void LoopDuplication::copyFrames(FrameSpan frames) {
    // Both buffers have the same number of frames, so one clipped span and one offset serve both.
    const FrameSpan span = frames.intersectedWith({0, source.audio->frames()});
    copyLiveSamples(source.audio->left().data() + span.start, newLoop.audio->left().data() + span.start, span.length());
    copyLiveSamples(source.audio->right().data() + span.start, newLoop.audio->right().data() + span.start,
                    span.length());
}

void LoopDuplication::copyAroundHead(double reachFrames) {
    const double head = source.snapshot.positionSeconds * source.layout.sampleRate;
    // With a window of 0 to 48000, a head at 100 and a reach of 500, the centre at 48100 starts at
    // 47600 and so covers the frames written before the seam.
    const double windowFrames = source.layout.window.length();
    // Clamped before the cast, as converting a negative double to an unsigned integer is
    // undefined.
    const auto frameAt = [&](double position) {
        return static_cast<std::uint32_t>(std::clamp(position, 0.0, static_cast<double>(source.audio->frames())));
    };
    // The head may have come over the seam, from either side.
    for (const double centre : {head, head - windowFrames, head + windowFrames})
        copyFrames(FrameSpan{frameAt(centre - reachFrames), frameAt(centre + reachFrames)}.intersectedWith(
            source.layout.contentSpan));
}

} // namespace vorn
