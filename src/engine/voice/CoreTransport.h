#pragma once

#include "engine/ParameterRanges.h"
#include "engine/voice/heads/ReadWriteHead.h"
#include "engine/voice/record/AntiAliasFilter.h"
#include "engine/voice/record/BufferKeepFilter.h"
#include "engine/voice/record/WriteCursor.h"
#include "engine/voice/record/WriteResampler.h"

#include <array>
#include <cmath>
#include <span>
#include <utility>

namespace vorn {

/// How new input is combined with what the buffer holds.
struct WriteMix {
    double bufferKeepGain = 1.0;
    double inputWriteGain = 0.0;
    double bufferKeepFilterCutoffHz = 0.0; ///< 0 bypasses the filter.

    bool operator==(const WriteMix&) const = default;
};

/// The part of a voice that touches the buffer in every frame: the read heads, and the overdub that trails them.
class CoreTransport {
public:
    /// Forgets the write path's history, and puts the heads at the window's start.
    void initialize(double sampleRate, const LoopBuffer& buffer);

    ReadWriteHead& heads() { return readHeads; }
    const ReadWriteHead& heads() const { return readHeads; }

    /// Plays one frame, and mixes the input into the buffer just behind it, resampled to the head's speed.
    StereoFrame overdubFrame(LoopBuffer& buffer, StereoFrame input, const WriteMix& mix);

    /// Turns one input frame into the buffer frames that the head passes over in it: none while it stands still.
    /// Call before the heads play the frame.
    std::span<const StereoFrame> resampleAtHeadSpeed(StereoFrame input, const WriteMix& mix) {
        isMixChanging = !(mix == currentMix);
        if (isMixChanging) [[unlikely]]
            previousMix = std::exchange(currentMix, mix);
        const SubHead& head = readHeads.activeHead();
        const double speed = head.isSounding() ? std::abs(head.playbackRate) : 0.0;
        return resampler.processFrame(antiAliasFilter.processSample(input, speed), speed);
    }

    /// The gains for frame `k` of those that the last `resampleAtHeadSpeed` gave. A fade moves on once per input frame,
    /// which above normal speed covers several buffer frames: each takes the gains of its own place in time, so that
    /// the fade lies on the buffer as smoothly as at normal speed.
    WriteMix dueMix(std::size_t k) const {
        if (!isMixChanging) [[likely]]
            return currentMix;
        const double before = 1.0 - resampler.positionOf(k);
        return {currentMix.bufferKeepGain - (currentMix.bufferKeepGain - previousMix.bufferKeepGain) * before,
                currentMix.inputWriteGain - (currentMix.inputWriteGain - previousMix.inputWriteGain) * before,
                currentMix.bufferKeepFilterCutoffHz};
    }

    /// Whether the heads move on in the next frame: they play, and at a rate other than 0.
    bool isHeadMoving() const {
        return readHeads.activeHead().isSounding() && readHeads.activeHead().playbackRate != 0.0;
    }

    /// The frames that the last `overdubFrame` wrote, in order.
    std::span<const std::uint32_t> lastWriteActivitySnapshot() const { return {writeIndices.data(), writeCount}; }

    /// Mixes input into one frame of the buffer.
    void mixWritebackFrame(LoopBuffer& buffer, std::uint32_t index, StereoFrame input, const WriteMix& mix) {
        // Half-way through a record fade the keep gain is the sum of a sine and a cosine, which exceeds 1.
        const double keepGain = clampGainControl(mix.bufferKeepGain);
        StereoFrame mixed = mix.inputWriteGain * input;
        if (keepGain > 0.0)
            mixed += keepGain * bufferKeepFilter.processSample(buffer.at(index), mix.bufferKeepFilterCutoffHz);
        buffer.write(index, mixed);
    }

private:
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
};

} // namespace vorn
