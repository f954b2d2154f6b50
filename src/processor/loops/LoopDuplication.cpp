#include "processor/loops/LoopDuplication.h"

#include "engine/LiveSamples.h"
#include "support/DebugSwitch.h"

namespace vorn {
namespace {

/// The write head trails the read head by a few frames.
constexpr double kWriteLagMarginFrames = 64.0;

/// More than a copy's worth of recording at normal speed, and still only microseconds inside the gate.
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
    duplication.newLoop.audio = allocateLoopAudio(duplication.source.audio->frames());
    if (!duplication.newLoop.audio)
        return std::nullopt;

    // Allocating took a while, in which a recording has moved on.
    FrameSpan content;
    {
        const auto hold = gate.hold();
        content = hold.engine().getLoopLayout(source).value.contentSpan;
        duplication.copiedAtSample = hold.engine().timelineSample();
    }
    duplication.copyFrames(content);
    return duplication;
}

bool LoopDuplication::catchUp(const Gate::Hold& hold) {
    const LoopSlot* slot = hold.slots().find(source.handle);
    if (!slot || slot->audio != source.audio)
        return false;
    source = LoopCapture::of(hold, *slot);
    if (hold.engine().getRecordState(source.handle).value != RecordState::Idle)
        copyAroundHead(hold.engine().timelineSample() - copiedAtSample);

    newLoop.params = source.params;
    if (!source.isEmpty())
        newLoop.dump = source.dump();
    return true;
}

void LoopDuplication::followSource(const Gate::Hold& hold, VoiceHandle duplicate) const {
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

void LoopDuplication::copyFrames(FrameSpan frames) {
    const FrameSpan span = frames.intersectedWith({0, source.audio->frames()});
    copyLiveSamples(source.audio->left().data() + span.start, newLoop.audio->left().data() + span.start, span.length());
    copyLiveSamples(source.audio->right().data() + span.start, newLoop.audio->right().data() + span.start,
                    span.length());
}

void LoopDuplication::copyAroundHead(std::uint64_t elapsedFrames) {
    const double travelled = static_cast<double>(elapsedFrames) * std::abs(source.snapshot.playbackRate);
    const double reach = std::min(travelled + kWriteLagMarginFrames, kMaxCatchUpFrames);
    const double head = source.snapshot.positionSeconds * source.layout.sampleRate;
    const double windowFrames = source.layout.window.length();
    const auto frameAt = [&](double position) {
        return static_cast<std::uint32_t>(std::clamp(position, 0.0, static_cast<double>(source.audio->frames())));
    };
    // The head may have come over the seam, from either side.
    for (const double centre : {head, head - windowFrames, head + windowFrames})
        copyFrames(
            FrameSpan{frameAt(centre - reach), frameAt(centre + reach)}.intersectedWith(source.layout.contentSpan));
}

} // namespace vorn
