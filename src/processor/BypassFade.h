#pragma once

#include <array>
#include <span>
#include <vector>

namespace vorn {

/// What a bypassed host hears: its own input, exactly as late as the processed output would be, so that the host's
/// delay compensation holds either way. Switching fades across, so that neither way clicks.
class BypassFade {
public:
    static constexpr double kFadeSeconds = 0.01;

    /// Starts afresh, silent for the first `delayFrames`, and already at the side that was asked for last. Allocates.
    void prepare(double hostSampleRate, int delayFrames, int longestStretchFrames);

    /// Takes effect with the next frame, and turns a fade that is under way back from where it is. Audio thread.
    void setBypassed(bool bypassed) { target = bypassed ? fadeFrames : 0; }

    /// Before the processed output of the frames `begin` to `end` replaces their input: keeps that input. No more than
    /// the longest stretch at a time. Audio thread.
    void keepInput(std::span<float* const> channels, int begin, int end);

    /// Then: puts the kept input, delayed, in place of the output, or fades between them. Audio thread.
    void mixOutput(std::span<float* const> channels, int begin, int end);

private:
    int fadeFrames = 1;
    /// 0 is all processed, `fadeFrames` all bypassed.
    int position = 0;
    int target = 0;

    std::array<std::vector<float>, 2> delayLine;
    std::size_t delayIndex = 0;
    std::array<std::vector<float>, 2> kept;
};

} // namespace vorn
