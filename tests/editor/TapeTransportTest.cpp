#include "editor/header/TapeTransport.h"

#include "state/AudioImport.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

using namespace vorn;
using control::ParameterId;
using Lamps = ui::TapeTransport::Lamps;

namespace {

struct TapeDeck : testing::Test {
    TapeDeck() { rig->mailbox().setActiveLoop(loop); }

    /// Presses, and lets any glide or fade end.
    void press(void (ui::TapeTransport::*button)()) {
        (deck.*button)();
        rig.render(0.4);
    }

    bool plays(VoiceHandle which) { return rig.view(which).snapshot.isPlaying; }
    double rate() { return rig.params(loop).playbackRate; }

    test::ProcessorRig rig;
    VoiceHandle loop = rig.loop();
    ui::TapeTransport deck{rig->gate(), rig->mailbox(), rig->clock()};
};

constexpr auto kPlay = &ui::TapeTransport::play, kStop = &ui::TapeTransport::stop,
               kForward = &ui::TapeTransport::fastForward, kRewind = &ui::TapeTransport::rewind,
               kRecord = &ui::TapeTransport::record, kPlayKey = &ui::TapeTransport::togglePlay;

} // namespace

TEST_F(TapeDeck, ResumesAtTheLastRateAndADoublePressAtNormalSpeed) {
    rig.set(loop, ParameterId::Rate, -2.0);
    press(kPlay);
    EXPECT_DOUBLE_EQ(rig.view(loop).snapshot.playbackRate, -2.0);
    EXPECT_EQ(deck.lamps(), Lamps{.rewind = true});

    press(kStop);
    rig.set(loop, ParameterId::Rate, 0.0);
    press(kPlay);
    EXPECT_EQ(rate(), -2.0) << "a standstill is never resumed";

    deck.play();
    rig.advanceClock(0.29);
    press(kPlay);
    EXPECT_DOUBLE_EQ(rig.view(loop).snapshot.playbackRate, 1.0);
    EXPECT_EQ(deck.lamps(), Lamps{.play = true});
}

TEST_F(TapeDeck, WindsByTenthsUpToTheLimitsWhateverTheAudiosSampleRate) {
    juce::MemoryBlock wav;
    juce::AudioBuffer<float> silence(2, 44100);
    silence.clear();
    std::unique_ptr<juce::AudioFormatWriter>(
        juce::WavAudioFormat().createWriterFor(new juce::MemoryOutputStream(wav, false), 44100.0, 2, 16, {}, 0))
        ->writeFromAudioSampleBuffer(silence, 0, silence.getNumSamples());
    const std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(new juce::MemoryInputStream(wav, false), true));
    juce::String error;
    loop = importAudioReaderToLoop(rig->loops(), *reader, loop, nullptr, error).value();
    rig->mailbox().setActiveLoop(loop);

    press(kPlay);
    ASSERT_NEAR(rig.view(loop).snapshot.playbackRate, 44100.0 / 48000.0, 1e-9);
    EXPECT_EQ(deck.lamps(), Lamps{.play = true});

    for (int step = 1; step <= 32; ++step) {
        deck.fastForward();
        ASSERT_NEAR(rate(), std::min(4.0, 1.0 + 0.1 * step), 1e-9);
    }
    EXPECT_EQ(deck.lamps(), Lamps{.fastForward = true});
    for (int step = 0; step <= 32; ++step) {
        press(kRewind);
        ASSERT_NEAR(rate(), std::max(-4.0, -1.0 - 0.1 * step), 1e-9);
    }
    press(kForward);
    EXPECT_EQ(rate(), 1.1);
}

TEST_F(TapeDeck, PlayEndsARecordingAndStopEndsEverythingAndThenReturnsToTheStart) {
    for (const auto ending : {kPlay, kPlayKey}) {
        press(kRecord);
        EXPECT_EQ(deck.lamps(), (Lamps{.play = true, .record = true}));
        press(ending);
        EXPECT_EQ(deck.lamps(), Lamps{.play = true});
    }

    press(kRecord);
    press(kStop);
    EXPECT_EQ(deck.lamps(), Lamps{.stop = true});
    EXPECT_GT(rig.view(loop).snapshot.normalizedPosition, 0.02);
    press(kStop);
    EXPECT_EQ(rig.view(loop).snapshot.normalizedPosition, 0.0);
}

TEST_F(TapeDeck, WithNoSelectionDrivesEveryLoopButRecordsNone) {
    const VoiceHandle other = rig.addLoopOf(1.0, test::sineSource(220.0));
    rig->mailbox().setActiveLoop({});
    rig.set(other, ParameterId::Rate, 0.5);
    press(kRecord);
    EXPECT_EQ(deck.lamps(), Lamps{.stop = true});

    rig.play(loop);
    EXPECT_EQ(deck.lamps(), Lamps{});
    press(kPlayKey);
    EXPECT_TRUE(plays(loop));
    EXPECT_DOUBLE_EQ(rig.view(other).snapshot.playbackRate, 0.5);
    EXPECT_EQ(deck.lamps(), Lamps{.play = true});

    press(kPlayKey);
    EXPECT_FALSE(plays(loop) || plays(other));
    deck.cutTo(0.375);
    for (const VoiceHandle each : {loop, other})
        EXPECT_NEAR(rig.view(each).snapshot.normalizedPosition, 0.375, 1e-4);
    press(kPlay);
    EXPECT_TRUE(plays(loop) && plays(other));
}
