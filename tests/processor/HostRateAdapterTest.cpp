/*
 * Runs signals through HostRateAdapter at many host rates and checks both what reaches the engine
 * and what comes back to the host. PassThrough does the work in its constructor: it prepares an
 * adapter, pushes a whole signal through in blocks of random length with an engine callback that
 * copies input to output, and leaves the results in its buffers for the tests to read. The tone
 * and click helpers then measure quality, gain and delay from those buffers. The mono and heap
 * tests drive an adapter directly, since they need another channel count or callback.
 */
#include "processor/HostRateAdapter.h"

#include "support/AllocationTrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using vorn::HostRateAdapter;

namespace {

constexpr double kEngineRate = vorn::kEngineSampleRate;
constexpr double kUsualRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};

// The frame may be fractional, so adding a quarter of a cycle gives the cosine that partners this
// sine.
double tone(double frame, double rate) {
    return 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * frame / rate);
}

std::vector<float> toneOf(double seconds, double rate) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t frame = 0; frame < samples.size(); ++frame)
        samples[frame] = static_cast<float>(tone(static_cast<double>(frame), rate));
    return samples;
}

/// What is left, in dB, once the best-fitting 1 kHz sine is taken out of the second half of a one-second signal.
template <typename Sample>
double distortionAndNoiseDb(const std::vector<Sample>& samples, double rate) {
    // Skipping the first half leaves out the start-up. The half second that remains holds 500
    // whole cycles of 1 kHz, so the sine and cosine sums below do not leak into each other.
    const int begin = static_cast<int>(rate / 2), end = begin * 2;
    // One cycle lasts rate / 1000 frames, so a quarter is 11.025 frames at 44100 Hz and 12 at
    // 48000 Hz.
    const double quarterCycle = rate / 4000.0;
    double inPhase = 0.0, quadrature = 0.0, power = 0.0, residue = 0.0;
    for (int frame = begin; frame < end; ++frame) {
        // The checked at() throws on a signal that is too short, before the unchecked reads that
        // follow.
        inPhase += samples.at(frame) * tone(frame, rate);
        quadrature += samples[frame] * tone(frame + quarterCycle, rate);
        // This is the energy of the reference tone, not of the samples, so a projection divided by
        // it is a gain relative to that tone.
        power += std::pow(tone(frame, rate), 2);
    }
    for (int frame = begin; frame < end; ++frame) {
        const double fitted = (inPhase * tone(frame, rate) + quadrature * tone(frame + quarterCycle, rate)) / power;
        residue += std::pow(samples[frame] - fitted, 2);
    }
    // The hypotenuse ignores phase, so a delay does not count as a gain error.
    EXPECT_NEAR(std::hypot(inPhase, quadrature) / power, 1.0, 0.001) << "gain at " << rate;
    // A result of -100 dB means that the residue holds 1e-10 of the tone's energy.
    return 10.0 * std::log10(residue / power);
}

template <typename Sample>
double loudestFrame(const std::vector<Sample>& samples) {
    return static_cast<double>(std::ranges::max_element(samples) - samples.begin());
}

/// A stereo host with blocks of every length, around an engine that passes its input on.
struct PassThrough {
    // Leaving eventFrame at -1 suits runs that never look at engineEventFrame.
    PassThrough(double rate, std::vector<float> signal, int eventFrame = -1) : left(std::move(signal)), right(left) {
        adapter.prepare(rate);
        // The right channel is the left one negated, so swapped or mixed channels show up in a
        // comparison.
        std::ranges::transform(right, right.begin(), std::negate());

        // The default seed gives the same block lengths on each run, so a failure can be repeated.
        std::minstd_rand random;
        // A length is drawn from 0 to limit - 1, so a limit of 3 gives 0, 1 or 2 frames; listing
        // it twice makes such tiny blocks frequent. An empty block leaves done unchanged and the
        // loop draws again.
        constexpr int kBlockLimits[] = {3, 3, 100, 700, 20000};
        for (int done = 0, total = static_cast<int>(left.size()); done < total;) {
            const int limit = kBlockLimits[random() % std::size(kBlockLimits)];
            const int frames = std::min(static_cast<int>(random() % limit), total - done);
            // The event is delayed by the input latency and then counted from the block's start:
            // frame 100 with a latency of 20, in a block that starts at 90, is passed as 30.
            // Values outside the block match no slice.
            processBlock(done, frames, eventFrame + adapter.inputLatencyHostFrames() - done);
            done += frames;
        }
    }

    void processBlock(int start, int frames, int eventFrame) {
        int covered = 0;
        adapter.process(std::array{left.data() + start, right.data() + start}, frames, [&](const auto& slice) {
            // Slices must tile the host block without gap or overlap. The exchange stores this
            // slice's end and returns the previous one, which has to be this slice's beginning.
            EXPECT_EQ(std::exchange(covered, slice.hostEnd), slice.hostBegin);
            ASSERT_LE(slice.frames, vorn::kMaxEngineBlockFrames);
            // The half-open range gives an event on a boundary to the later slice alone.
            if (eventFrame >= slice.hostBegin && eventFrame < slice.hostEnd)
                engineEventFrame = static_cast<double>(engineInput.size()) + slice.engineFrameAt(eventFrame);
            // Appended only after the event lookup, which needs size() to be the engine frame at
            // which this slice begins.
            engineInput.insert(engineInput.end(), slice.input[0], slice.input[0] + slice.frames);
            for (std::size_t channel : {0u, 1u})
                std::copy_n(slice.input[channel], slice.frames, slice.output[channel]);
        });
        EXPECT_EQ(covered, frames);
    }

    HostRateAdapter adapter;
    // The order of declaration matters: the constructor copies right from left, which must already
    // hold the signal.
    std::vector<float> left, right;
    std::vector<double> engineInput;
    double engineEventFrame = -1.0;
};

} // namespace

TEST(HostRateAdapter, ChangesNothingAtTheEnginesRate) {
    const auto signal = toneOf(1.0, kEngineRate);
    const PassThrough run(kEngineRate, signal);
    EXPECT_EQ(run.left, signal);
    EXPECT_EQ(run.adapter.latencyHostFrames(), 0);
}

TEST(HostRateAdapter, KeepsPitchAndDurationAndStaysClean) {
    for (double rate : kUsualRates) {
        const PassThrough run(rate, toneOf(1.0, rate));
        EXPECT_EQ(run.engineInput.size(), kEngineRate) << rate;
        EXPECT_LT(distortionAndNoiseDb(run.engineInput, kEngineRate), -100.0) << rate;
        EXPECT_LT(distortionAndNoiseDb(run.left, rate), -100.0) << rate;
        // The projection negates left before it is compared with right, undoing the inversion that
        // PassThrough applied.
        EXPECT_TRUE(std::ranges::equal(run.left, run.right, {}, std::negate())) << rate;
    }
}

TEST(HostRateAdapter, ReportsItsTrueLatencyWhichNeverDrifts) {
    for (double rate : kUsualRates) {
        // An early and a late click must show the same latency; an error that grew with time would
        // pass at 10 ms and fail after 4 seconds.
        for (double seconds : {0.01, 4.321}) {
            const int clickFrame = static_cast<int>(seconds * rate);
            // The 1000 frames after the click leave room for its delayed copy: 2 ms at 192000 Hz
            // is 384 frames.
            std::vector<float> click(static_cast<std::size_t>(clickFrame + 1000));
            click[clickFrame] = 1.0f;

            const PassThrough run(rate, click, clickFrame);
            // The true delay may fall half-way between two frames.
            EXPECT_NEAR(loudestFrame(run.left) - clickFrame, run.adapter.latencyHostFrames(), 1.0) << rate;
            EXPECT_LE(run.adapter.latencyHostFrames() / rate, 0.002) << rate;
            EXPECT_NEAR(run.engineEventFrame, loudestFrame(run.engineInput), 1.0) << rate;
        }
    }
}

TEST(HostRateAdapter, PassesAudioAtAValidatorsOddRates) {
    for (double rate : {1234.5678, 12345.678, 45678.901, 123456.78, 1234567.8, 1e12, 0.001, 0.0, -1.0, std::nan("")}) {
        // A constant signal keeps its level whatever the conversion ratio, so the last sample can
        // be checked even for rates that are zero, negative or not a number.
        const PassThrough run(rate, std::vector<float>(30000, 0.25f));
        EXPECT_NEAR(run.left.back(), 0.25f, 0.001f) << rate;
    }
}

TEST(HostRateAdapter, ReadsSamplesThatAreNoNumberAsSilence) {
    for (double rate : {44100.0, kEngineRate}) {
        auto clean = toneOf(0.05, rate), dirty = clean;
        clean[100] = clean[200] = 0.0f;
        dirty[100] = std::numeric_limits<float>::quiet_NaN();
        dirty[200] = std::numeric_limits<float>::infinity();
        // A NaN that got through would fail this comparison, as it equals nothing, not even
        // itself.
        EXPECT_EQ(PassThrough(rate, dirty).engineInput, PassThrough(rate, clean).engineInput) << rate;
    }
}

TEST(HostRateAdapter, FeedsAMonoHostToBothSidesAndGivesItTheLeft) {
    for (double rate : {44100.0, kEngineRate}) {
        HostRateAdapter adapter;
        adapter.prepare(rate);
        std::vector<float> mono(500, 0.25f);
        // The callback adds both inputs and writes only the left output, so 0.25 + 0.25 = 0.5 at
        // the host proves that both sides were fed and that the left came back.
        adapter.process(std::array{mono.data()}, 500, [](const auto& slice) {
            for (int frame = 0; frame < slice.frames; ++frame)
                slice.output[0][frame] = slice.input[0][frame] + slice.input[1][frame];
        });
        EXPECT_NEAR(mono.back(), 0.5f, 0.001f) << rate;
    }
}

TEST(HostRateAdapter, DoesNotAllocateEvenForAHugeFirstBlock) {
    for (double rate : kUsualRates) {
        HostRateAdapter adapter;
        adapter.prepare(rate);
        // Bypass is on only above the engine's rate, so the list of rates covers both states.
        adapter.setBypassed(rate > kEngineRate);
        auto block = toneOf(0.5, rate);
        const auto process = [&] {
            adapter.process(std::array{block.data()}, static_cast<int>(block.size()), [](const auto&) {});
        };
        EXPECT_EQ(vorn::test::heapCallsDuring(process), 0u) << rate;
    }
}
