#include "processor/ProcessorTestSupport.h"

namespace vorn::test {
namespace {

constexpr double kHostRates[] = {44100.0, 48000.0, 96000.0};

/// A host of that rate, whose processor by itself would give only a loop's tone. It takes no whole number of cycles
/// in a tenth of a second, so a pause of that long would be heard.
struct TonePlayer : ProcessorRig {
    explicit TonePlayer(double rate) : ProcessorRig(rate, 100) {
        hearOnlyLoops();
        play(addLoopOf(1.0, sineSource(437.5)));
    }

    void append(Signal& heard, double seconds, const Source& input) {
        std::ranges::copy(render(seconds, input).left, std::back_inserter(heard));
    }
};

std::size_t framesOf(double seconds, double rate) {
    return static_cast<std::size_t>(std::lround(seconds * rate));
}

TEST(Bypass, GivesBackTheInputExactlyAsLateAsTheReportedLatency) {
    for (const double rate : kHostRates) {
        TonePlayer host(rate);
        const Signal input = noise(framesOf(0.3, rate), 0.5);
        host.setBypassed(true);
        const ProcessorRig::Output heard = host.render(0.3, [&](std::int64_t frame) { return input[frame]; });

        const int latency = host->getLatencySamples();
        EXPECT_EQ(latency == 0, rate == kEngineSampleRate) << rate;
        std::size_t wrongFrames = 0;
        for (std::size_t frame = framesOf(BypassFade::kFadeSeconds, rate); frame < input.size(); ++frame) {
            const auto expected = static_cast<float>(input[frame - latency]);
            wrongFrames += heard.left[frame] != expected || heard.right[frame] != expected;
        }
        EXPECT_EQ(wrongFrames, 0u) << rate;
    }
}

TEST(Bypass, FadesEachWayWithoutAClickWhileTheLoopsPlayOnUnheard) {
    const ProcessorRig::Source level = [](std::int64_t) { return 0.5; };
    // The shorter turns back half-way through its fade.
    for (const double bypassedSeconds : {0.1, 0.005}) {
        for (const double rate : kHostRates) {
            const auto perform = [&](bool bypassMidway) {
                TonePlayer host(rate);
                Signal heard;
                host.append(heard, 0.1, level);
                host.setBypassed(bypassMidway);
                host.append(heard, bypassedSeconds, level);
                host.setBypassed(false);
                host.append(heard, 0.1, level);
                return heard;
            };
            const Signal processed = perform(false), heard = perform(true);
            const std::size_t on = framesOf(0.1, rate), off = on + framesOf(bypassedSeconds, rate);
            const std::size_t fade = framesOf(BypassFade::kFadeSeconds, rate);

            // The fade moves by no more than 1.5 / fade frames in a frame, between a level and a tone that are at
            // most 0.75 apart; switched at once, the step would be at least 0.25.
            EXPECT_LT(largestStep(heard), largestStep(processed) + 0.75 * 1.5 / static_cast<double>(fade)) << rate;
            if (off > on + fade) {
                EXPECT_THAT(slice(heard, on + fade, off), testing::Each(0.5)) << rate;
            }
            EXPECT_EQ(
                largestDifference(slice(heard, off + fade, heard.size()), slice(processed, off + fade, heard.size())),
                0.0)
                << rate;
        }
    }
}

} // namespace
} // namespace vorn::test
