#pragma once

#include "engine/ParameterRanges.h"
#include "engine/voice/LoopBuffer.h"
#include "engine/voice/record/BufferKeepFilter.h"
#include "engine/voice/record/RecordingStateMachine.h"

namespace vorn {

/// How new input is combined with what the buffer holds.
struct WriteMix {
    double bufferKeepGain = 1.0;
    double inputWriteGain = 0.0;
    double bufferKeepFilterCutoffHz = 0.0; ///< 0 bypasses the filter.

    bool operator==(const WriteMix&) const = default;

    /// Part way through a record fade from writing nothing and keeping everything, at `progress` from 0 to 1.
    WriteMix fadedIn(double progress) const {
        const RecordGains gains = crossfadeRecordGains(kNotRecording, {bufferKeepGain, inputWriteGain}, progress);
        return {gains.keep, gains.write, bufferKeepFilterCutoffHz};
    }
};

/// What a write lays over `held`, through the filter on what one stretch of writing keeps.
inline StereoFrame mixedFrame(StereoFrame held, BufferKeepFilter& keepFilter, StereoFrame input, const WriteMix& mix) {
    // Half-way through a record fade the keep gain is the sum of a sine and a cosine, which exceeds 1.
    const double keepGain = clampGainControl(mix.bufferKeepGain);
    StereoFrame mixed = mix.inputWriteGain * input;
    if (keepGain > 0.0)
        mixed += keepGain * keepFilter.processSample(held, mix.bufferKeepFilterCutoffHz);
    return mixed;
}

/// Mixes input into one frame of the buffer.
inline void mixIntoBuffer(LoopBuffer& buffer, BufferKeepFilter& keepFilter, std::uint32_t index, StereoFrame input,
                          const WriteMix& mix) {
    buffer.write(index, mixedFrame(buffer.at(index), keepFilter, input, mix));
}

} // namespace vorn
