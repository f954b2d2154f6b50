/*
 * Checks the plate reverb from outside, mostly by sending a click through it and examining when,
 * where and how strongly it returns. Before a click, respond runs silence through the same reverb
 * so that its controls settle, and the reverb keeps its state between calls. Delay lengths are
 * written as frames at 48000 Hz, so expected echo times are sums of them.
 */
#include "engine/EngineRig.h"
#include "engine/fx/ReverbAdapter.h"

#include <gmock/gmock.h>

#include <string>

namespace vorn::test {
namespace {

constexpr std::size_t kSecond = 48000;

// Works in place: input and output are the same buffers, on the caller's copy of the audio.
StereoBlock process(ReverbAdapter& reverb, StereoBlock audio) {
    reverb.processBlock(audio.left.data(), audio.right.data(), audio.left.data(), audio.right.data(), audio.size());
    return audio;
}

/// The response to a click, once the controls have settled.
StereoBlock respond(ReverbAdapter& reverb, double left, double right, std::size_t frames) {
    process(reverb, StereoBlock(kSecond / 2));
    StereoBlock click(frames);
    click.left[0] = left;
    click.right[0] = right;
    return process(reverb, click);
}

/// The signed frame of each distinct echo.
std::vector<int> echoesIn(const std::vector<double>& signal) {
    std::vector<int> echoes;
    for (std::size_t frame = 1; frame < signal.size(); ++frame)
        if (std::abs(signal[frame]) > 0.2 && std::abs(signal[frame - 1]) < 0.01)
            echoes.push_back(static_cast<int>(frame) * (signal[frame] > 0.0 ? 1 : -1));
    return echoes;
}

TEST(PlateReverb, EchoesAtEachOutputTap) {
    // Without diffusion every allpass is a plain delay. The second set of echoes has crossed the long delay, and the
    // third the decay diffuser, which sends one part on at once and inverted.
    constexpr int intoA = (222 + 177 + 629 + 433) + 1464, dampedA = intoA + 6801;
    constexpr int intoB = (235 + 167 + 592 + 460) + 1228, dampedB = intoB + 7182;
    const struct {
        double left, right;
        std::vector<int> leftEchoes, rightEchoes;
    } cases[]{
        {0.0,
         1.0,
         {intoA + 429, intoA + 4796, -(dampedA + 3085), -(dampedA + 3219)},
         {-(intoA + 3404), dampedA + 195, -(dampedA + 540)}},
        {1.0, 0.0, {-(intoB + 3209), -(dampedB + 301), dampedB + 1719}, {intoB + 569, intoB + 5849, -(dampedB + 1980)}},
    };
    for (const auto& [left, right, leftEchoes, rightEchoes] : cases) {
        ReverbAdapter reverb;
        reverb.prepare(kSecond, 0);
        // A predelay would shift the echoes, diffusion would split them and modulation would move
        // them, so all of these are set to zero.
        for (const auto silence :
             {&ReverbAdapter::setPredelayMs, &ReverbAdapter::setInputDiffusion1, &ReverbAdapter::setInputDiffusion2,
              &ReverbAdapter::setTailDensity, &ReverbAdapter::setModulatorDepthMs})
            (reverb.*silence)(0.0);
        // Opens the filters wide, so that the click stays sharp enough for the thresholds in
        // echoesIn.
        reverb.setInputHighpassCutoffHz(1.0);
        reverb.setInputLowpassCutoffHz(20000.0);
        reverb.setDampingHz(20000.0);

        // The latest expected echo, at dampedA + 3219 = 12945, still fits into 13000 frames.
        const StereoBlock response = respond(reverb, left, right, 13000);
        EXPECT_EQ(echoesIn(response.left), leftEchoes);
        EXPECT_EQ(echoesIn(response.right), rightEchoes);
    }
}

TEST(PlateReverb, WaitsForItsPredelayAtEverySampleRate) {
    for (const double rate : {44100.0, 96000.0, 192000.0}) {
        ReverbAdapter reverb;
        reverb.prepare(rate, 0);
        // The silence in respond is a fixed 24000 frames, just 0.125 s at 192000 Hz, so a quarter
        // second is added in proportion to the rate.
        process(reverb, StereoBlock(static_cast<std::size_t>(rate / 4)));
        const std::vector<double> left = respond(reverb, 0.0, 1.0, static_cast<std::size_t>(rate / 5)).left;
        const auto onset = std::ranges::find_if(left, [](double sample) { return sample != 0.0; }) - left.begin();
        // With diffusion on, part of the click passes the allpasses without delay, so the first
        // sound comes after the 150 ms predelay plus the shortest tap, 429 / 48000 = 0.00894 s.
        EXPECT_NEAR(static_cast<double>(onset) / rate, 0.150 + 0.00894, 0.0001) << rate;
    }
}

TEST(PlateReverb, LosesItsDecayFactorFourTimesOnEachTripRoundTheTank) {
    // The eight delays add up to 34963 frames, or 0.728 s a trip. At a decay of 0.82 a trip loses
    // about 6.9 dB, which makes 9.5 dB per second.
    constexpr double kTripSeconds = (1464 + 6801 + 4283 + 6000 + 1228 + 7182 + 2903 + 5102) / double{kSecond};
    for (const double decay : {0.82, 0.6}) {
        ReverbAdapter reverb;
        reverb.prepare(kSecond, 0);
        reverb.setDecay(100.0 * decay);
        // Leaves mainly low tones in the tail, on which the damping takes little beyond the decay
        // factor.
        reverb.setInputLowpassCutoffHz(500.0);
        reverb.setModulatorDepthMs(0.0);
        const std::vector<double> tail = respond(reverb, 1.0, 1.0, 3 * kSecond).left;
        const double expectedDbPerSecond = 4.0 * 20.0 * std::log10(decay) / kTripSeconds;
        // Compares the third second with the second one, after the onset has passed, and allows 20
        // percent either way.
        EXPECT_NEAR(levelDb(tail, 2 * kSecond, kSecond) - levelDb(tail, kSecond, kSecond), expectedDbPerSecond,
                    0.2 * -expectedDbPerSecond);
    }
}

TEST(PlateReverb, StartsAfreshAfterAReset) {
    ReverbAdapter reverb;
    reverb.prepare(kSecond, 0);
    const StereoBlock first = respond(reverb, 1.0, 0.5, kSecond / 2);
    reverb.reset();
    // Exact equality leaves no room for old sound or a modulator that runs on from where it was.
    EXPECT_EQ(respond(reverb, 1.0, 0.5, kSecond / 2).right, first.right);
}

TEST(PlateReverb, DescribesControlsThatAreItsOwn) {
    // Writes the interface calls into one string in the order they come, so a control's
    // declarations stand before its label.
    struct Panel : UI {
        void openVerticalBox(const char* label) override { text += std::string(label) + "("; }
        void closeBox() override { text += ")"; }
        void declare(float*, const char* key, const char* value) override {
            text += std::string(key) + "=" + value + " ";
        }
        void addHorizontalSlider(const char* label, float* value, float initial, float, float, float) override {
            text += std::string(label) + "; ";
            EXPECT_EQ(*value, initial) << label;
        }
        std::string text;
    } panel;
    const auto plate = createPlateReverbDSP()->clone();
    // Comes before the interface is built because the panel compares each slider's variable with
    // its initial value. The clone alone is initialised, so the sliders have to point at the
    // clone's own controls.
    plate->init(48000);
    plate->buildUserInterface(&panel);
    EXPECT_THAT(panel.text, ::testing::StartsWith("plate(01= symbol=predelay unit=ms Predelay; "));
    EXPECT_THAT(panel.text, ::testing::HasSubstr("09= scale=log symbol=damping unit=Hz Damping; "));
}

} // namespace
} // namespace vorn::test
