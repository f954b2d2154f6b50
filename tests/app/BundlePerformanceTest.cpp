/*
 * Plays a loop through the built bundle in a test host, at several sample rates and with fixed and
 * random block lengths. The project is made in a ProcessorRig and reaches the host only as saved
 * state, as when a project is opened. The tests then measure pitch, level and the frame at which a
 * note starts.
 */
#include "support/ProcessorRig.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

using Id = control::ParameterId;

Signal channelOf(const juce::AudioBuffer<float>& audio, int channel) {
    return {audio.getReadPointer(channel), audio.getReadPointer(channel) + audio.getNumSamples()};
}

/// The bundle in a host, with a project whose one loop is active, stopped and holds `audio`.
struct BundleWithALoop : testing::TestWithParam<HostSettings> {
    void load(const ProcessorRig::Source& audio) {
        ProcessorRig rig;
        rig.hearOnlyLoops();
        rig->loops().deleteLoop(rig.loop(1));
        const VoiceHandle loop = rig.addLoopOf(2.0, audio);
        rig.set(loop, Id::MidiChannel, kMidiChannelModeAny);
        rig.set(loop, Id::NoteAttack, 0.0);
        rig.set(loop, Id::DawSync, 1.0);
        rig->mailbox().setActiveLoop(loop);
        host.restoreProcessorState(rig.saveState());
        // Gives the restored state a tenth of a second before a test measures anything.
        host.renderSilence(0.1);
    }

    TestHost host{GetParam()};
    const double sampleRate = GetParam().sampleRate;
};

TEST_P(BundleWithALoop, PlaysItWithTheTransportAndObeysAutomation) {
    load(sineSource(440.0));
    host.setTransportPlaying(true);
    EXPECT_NEAR(dominantFrequency(channelOf(host.renderSilence(0.4), 0), sampleRate), 440.0, 0.5);

    host.automate("Rate", 1.5);
    host.automate("Pan", 1.0);
    // This stretch is thrown away, so that the change to the new values is not measured.
    // Afterwards the left channel must be silent, and the right must have 440 Hz times 1.5, which
    // is 660 Hz.
    host.renderSilence(0.3);
    const juce::AudioBuffer<float> output = host.renderSilence(0.4);
    EXPECT_LT(peak(channelOf(output, 0)), 1e-4);
    EXPECT_NEAR(dominantFrequency(channelOf(output, 1), sampleRate), 660.0, 0.5);
}

TEST_P(BundleWithALoop, StartsEachNoteOnItsFrame) {
    // In blocks of 512 frames, 1023 and 4095 are the last frames of a block, while 1000 lies
    // inside one.
    for (const int frame : {1000, 1023, 4095}) {
        // A constant level turns the start of the note into a step, which can be placed to the
        // frame. Loading again for each frame keeps the note before out of the measurement.
        load([](std::int64_t) { return 0.5; });
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), frame);
        const Signal output = channelOf(host.renderSilence(0.15, midi), 0);
        const double half = peak(output) / 2.0;
        const auto onset = std::ranges::find_if(output, [&](double sample) { return sample > half; }) - output.begin();
        // To one of the engine's frames either way.
        EXPECT_NEAR(static_cast<double>(onset - host.plugin().getLatencySamples()), frame,
                    sampleRate == kEngineSampleRate ? 0.0 : std::ceil(sampleRate / kEngineSampleRate));
    }
}

INSTANTIATE_TEST_SUITE_P(AtEveryRate, BundleWithALoop,
                         testing::Values(HostSettings{48000.0, 512}, HostSettings{48000.0, 2048, true},
                                         HostSettings{44100.0, 512}, HostSettings{44100.0, 300, true},
                                         HostSettings{96000.0, 2048}, HostSettings{96000.0, 100, true}),
                         [](const auto& test) {
                             // Names must be unique within the suite: each rate occurs once with
                             // fixed and once with random blocks, which gives names such as
                             // 48000Fixed and 48000Random.
                             return std::to_string(std::lround(test.param.sampleRate)) +
                                    (test.param.randomBlocks ? "Random" : "Fixed");
                         });

} // namespace
} // namespace vorn::test
