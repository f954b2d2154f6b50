/*
 * Fills a rig with generated loops, so that the benchmarks that call it start from the same full
 * session.
 */
#pragma once

#include "support/ProcessorRig.h"

#include <random>

namespace vorn::bench {

/// Sixteen default loops, each with a minute of a tone and some hiss in its window.
inline void fillSixteenLoops(test::ProcessorRig& rig) {
    constexpr auto kStart = static_cast<std::uint32_t>(kLoopPaddingSeconds * kEngineSampleRate);
    // The same padding is left at both ends of the buffer, and the code below writes no samples
    // there.
    constexpr std::uint32_t kEnd = kDefaultLoopBufferFrames - kStart;
    // Default-seeded, so every call produces the same hiss.
    std::minstd_rand random;
    std::uniform_real_distribution hiss(-0.001, 0.001);
    std::vector<NewLoop> loops;
    for (int number = 1; number <= kMaxLoops; ++number) {
        // The argument is 110 for the first loop, 220 for the second and so on, so no two loops
        // get the same tone.
        const test::ProcessorRig::Source tone = test::sineSource(110.0 * number);
        auto audio = std::make_shared<LoopAudio>(kDefaultLoopBufferFrames);
        for (std::uint32_t frame = kStart; frame < kEnd; ++frame) {
            audio->left()[frame] = tone(frame) + hiss(random);
            // Half the left channel with fresh hiss on top, so the two channels are never plain
            // copies.
            audio->right()[frame] = 0.5 * audio->left()[frame] + hiss(random);
        }
        loops.push_back({.audio = std::move(audio),
                         .dump = LoopDumpData{.loopStartFrame = kStart,
                                              .loopEndFrame = kEnd,
                                              .recordedStartFrame = kStart,
                                              .recordedEndFrame = kEnd,
                                              .sampleRateHz = static_cast<std::uint32_t>(kEngineSampleRate)}});
    }
    rig->loops().replaceAllLoops(std::move(loops));
}

} // namespace vorn::bench
