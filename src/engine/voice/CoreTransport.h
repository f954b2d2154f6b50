#pragma once

#include "engine/ParameterRanges.h"
#include "engine/voice/heads/ReadWriteHead.h"
#include "engine/voice/record/AntiAliasFilter.h"
#include "engine/voice/record/BufferKeepFilter.h"
#include "engine/voice/record/DepartingWrite.h"
#include "engine/voice/record/RecordingStateMachine.h"
#include "engine/voice/record/WriteCursor.h"
#include "engine/voice/record/WriteMix.h"
#include "engine/voice/record/WriteResampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

namespace vorn {

/// The part of a voice that touches the buffer in every frame: the read heads, and the overdub that trails them.
///
/// Every stretch of writing begins and ends with a record fade. When the head comes to rest, turns or jumps, the
/// stretch that it was writing breaks off: it goes on where it was going, at its old speed or, from a crawl, speeding
/// up to normal, while it fades out, and the next stretch fades in where the head now is, once it moves.
class CoreTransport {
public:
    /// Forgets the write path's history, and puts the heads at the window's start.
    void initialize(double sampleRate, const LoopBuffer& buffer);

    ReadWriteHead& heads() { return readHeads; }
    const ReadWriteHead& heads() const { return readHeads; }

    /// A new pass begins: nothing has been written that could break off.
    void beginPass() {
        writtenGain = 0.0;
        stretchFade = 1.0;
    }

    /// Plays one frame, and mixes the input into the buffer just behind it, resampled to the head's speed.
    StereoFrame overdubFrame(LoopBuffer& buffer, StereoFrame input, const WriteMix& mix);

    /// Turns one input frame into the buffer frames that a write moving `speed` buffer frames in it passes over: none
    /// at 0. Call before the heads play the frame.
    std::span<const StereoFrame> resample(StereoFrame input, WriteMix mix, double speed) {
        if (stretchFade < 1.0) [[unlikely]]
            mix = fadeInStretch(mix, speed);
        isMixChanging = !(mix == currentMix);
        if (isMixChanging) [[unlikely]]
            previousMix = std::exchange(currentMix, mix);
        return resampler.processFrame(antiAliasFilter.processSample(input, speed), speed);
    }

    /// The gains for frame `k` of those that the last `resample` gave. A fade moves on once per input frame, which
    /// above normal speed covers several buffer frames: each takes the gains of its own place in time, so that the fade
    /// lies on the buffer as smoothly as at normal speed.
    WriteMix dueMix(std::size_t k) const {
        if (!isMixChanging) [[likely]]
            return currentMix;
        const double before = 1.0 - resampler.positionOf(k);
        return {currentMix.bufferKeepGain - (currentMix.bufferKeepGain - previousMix.bufferKeepGain) * before,
                currentMix.inputWriteGain - (currentMix.inputWriteGain - previousMix.inputWriteGain) * before,
                currentMix.bufferKeepFilterCutoffHz};
    }

    /// The rate at which the heads move on in the next frame: 0 unless they play.
    double headWriteRate() const {
        return readHeads.activeHead().isSounding() ? readHeads.activeHead().playbackRate : 0.0;
    }

    /// How many input frames after the head enters a buffer frame comes the input that the write lays there, while the
    /// rate holds: for the stretch being written, or else for one that would begin in the next frame. 0 at rest.
    double writeLatency(const LoopBuffer& buffer) const;

    /// The frames that the last `overdubFrame` wrote, in order.
    std::span<const std::uint32_t> lastWriteActivitySnapshot() const { return {writeIndices.data(), writeCount}; }
    /// The input that it laid on each of them, with `dueMix`.
    std::span<const StereoFrame> lastWrittenInput() const { return writtenInput; }

    /// Mixes input into one frame of the buffer.
    void mixWritebackFrame(LoopBuffer& buffer, std::uint32_t index, StereoFrame input, const WriteMix& mix) {
        mixIntoBuffer(buffer, bufferKeepFilter, index, input, mix);
    }

    /// Plays one frame in which only stretches that have broken off write.
    StereoFrame playFrame(LoopBuffer& buffer, StereoFrame input) {
        const StereoFrame output = readHeads.processFrame(buffer);
        writeDepartingStretches(buffer, input);
        return output;
    }

    /// Runs the stretches that have broken off and are fading out, once a frame.
    void writeDepartingStretches(LoopBuffer& buffer, StereoFrame input) {
        if (isAnyDeparting) [[unlikely]]
            writeEachDepartingStretch(buffer, input);
    }

    /// For a head that has come to rest: the stretch that it was writing, if any, breaks off where it was.
    void breakOffInPlace() {
        if (writtenGain > 0.0)
            breakOff(writeCursor.place());
    }

    /// A stretch written in step with the current one, with `mix`, goes its own way from `from` and fades out there,
    /// while the current one goes on. It writes nothing outside `bounds`.
    void departFrom(const WriteCursor::Place& from, const WriteMix& mix, FrameSpan bounds);

    /// Some stretch that has broken off is still fading out.
    bool isDeparting() const { return isAnyDeparting; }
    /// For when the audio is replaced: what was written has gone, and the next stretch fades in.
    void forgetWrittenAudio() {
        for (DepartingWrite& stretch : departing)
            stretch.abandon();
        isAnyDeparting = false;
        writtenGain = 0.0;
        stretchFade = 0.0;
    }

private:
    static constexpr FrameSpan kAnywhere{0, std::numeric_limits<std::uint32_t>::max()};

    /// Where the write goes round: the window while the loop loops, else the whole buffer.
    FrameSpan writeRegion(const LoopBuffer& buffer) const {
        return readHeads.isLoopEnabled() ? buffer.window() : buffer.whole();
    }
    /// Sends the stretch that was written up to the last frame on its way from `from`, and fades the next one in.
    void breakOff(const WriteCursor::Place& from);
    WriteMix fadeInStretch(const WriteMix& mix, double speed);
    void writeEachDepartingStretch(LoopBuffer& buffer, StereoFrame input);

    ReadWriteHead readHeads;
    AntiAliasFilter antiAliasFilter;
    WriteResampler resampler;
    WriteMix previousMix;
    WriteMix currentMix;
    bool isMixChanging = false;
    WriteCursor writeCursor;
    BufferKeepFilter bufferKeepFilter;
    std::array<std::uint32_t, WriteResampler::kMostOutputs> writeIndices{};
    std::size_t writeCount = 0;
    std::span<const StereoFrame> writtenInput; ///< Where the resampler left them, until the next frame.
    double fadeFrames = 1.0;
    double writtenGain = 0.0;  ///< The input's gain in the last frame that wrote; 0 when it rested.
    double writtenSpeed = 0.0; ///< The write's speed in that frame.
    double stretchFade = 1.0;  ///< How far the stretch being written has faded in.
    /// Enough for a head that breaks off again every 60 frames, as Reset Every can make it, while the stretches before
    /// fade out. Beyond that the most faded is cut short.
    std::array<DepartingWrite, 8> departing;
    bool isAnyDeparting = false;
};

} // namespace vorn
