/*
 * Keeps a delayed copy of the host's input and crossfades the output to it and back. Each stretch
 * goes through keepInput before the output overwrites the input, and then through mixOutput.
 * position walks one step per frame towards target, both between 0 and fadeFrames. setBypassed
 * must not fall between the two calls, because keepInput may have kept nothing.
 */
#include "processor/BypassFade.h"

#include "engine/voice/Curves.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn {

void BypassFade::prepare(double hostSampleRate, int delayFrames, int longestStretchFrames) {
    // Read before fadeFrames changes, because target is measured in the old fadeFrames.
    const bool bypassed = target > 0;
    // At least 1, as mixOutput divides by it; at 48000 Hz it is 480 frames.
    fadeFrames = std::max(1, static_cast<int>(std::lround(kFadeSeconds * hostSampleRate)));
    position = target = bypassed ? fadeFrames : 0;
    for (auto& channel : delayLine)
        channel.assign(static_cast<std::size_t>(std::max(delayFrames, 0)), 0.0f);
    delayIndex = 0;
    for (auto& channel : kept)
        channel.assign(static_cast<std::size_t>(std::max(longestStretchFrames, 0)), 0.0f);
}

void BypassFade::keepInput(std::span<float* const> channels, int begin, int end) {
    const std::size_t delay = delayLine[0].size();
    const auto frames = static_cast<std::size_t>(end - begin);
    // With a delay this shortcut is not open: the line must go on filling, or a later switch would
    // play stale input.
    if (delay == 0 && position == 0 && target == 0)
        return;

    for (std::size_t channel = 0; channel < std::min(channels.size(), kept.size()); ++channel) {
        const float* input = channels[channel] + begin;
        float* destination = kept[channel].data();
        if (delay == 0) {
            std::copy_n(input, frames, destination);
            continue;
        }
        std::vector<float>& line = delayLine[channel];
        // Each slot gives up the sample written `delay` frames ago and takes the new one. With a
        // delay of 3 and delayIndex 2, four frames use slots 2, 0, 1, 2, and delayIndex becomes 0.
        // The channels share that index, so it moves after both are done.
        for (std::size_t frame = 0, index = delayIndex; frame < frames; ++frame) {
            destination[frame] = std::exchange(line[index], input[frame]);
            index = index + 1 == delay ? 0 : index + 1;
        }
    }
    if (delay > 0)
        delayIndex = (delayIndex + frames) % delay;
}

void BypassFade::mixOutput(std::span<float* const> channels, int begin, int end) {
    if (position == 0 && target == 0)
        return;
    const std::size_t count = std::min(channels.size(), kept.size());
    const auto frames = static_cast<std::size_t>(end - begin);
    if (position == fadeFrames && target == fadeFrames) {
        for (std::size_t channel = 0; channel < count; ++channel)
            std::copy_n(kept[channel].data(), frames, channels[channel] + begin);
        return;
    }

    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Moves by -1, 0 or 1 before the gain is taken, so the first frame after a switch is
        // already part of the fade.
        position += (target > position) - (target < position);
        const double gain = smoothstep(static_cast<double>(position) / fadeFrames);
        for (std::size_t channel = 0; channel < count; ++channel) {
            float& output = channels[channel][begin + frame];
            const float input = kept[channel][frame];
            // The ends are exact, and a processed output never takes on what the host's input may hold.
            if (position == fadeFrames)
                output = input;
            else if (position > 0)
                output = static_cast<float>(output + gain * (input - output));
        }
    }
}

} // namespace vorn
