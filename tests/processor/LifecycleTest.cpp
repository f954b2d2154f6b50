/*
 * Checks a processor from its start through repeated prepares: its first loop, the flute that the
 * standalone application loads once, and the global reverb. The tests drive a ProcessorRig and
 * read back loop views, parameters, rendered level and captured log lines. The flute test relies
 * on settings that outlive a rig, so the order of its runs matters.
 */
#include "processor/ProcessorTestSupport.h"
#include "state/SettingsDirectory.h"
#include "support/LogCapture.h"

namespace vorn::test {
namespace {

using Wrapper = juce::AudioProcessor;

TEST(Lifecycle, StartsWithOneEmptyLoopThatSurvivesEveryPrepare) {
    const LogCapture log;
    ProcessorRig rig(44100.0, 512);
    const VoiceHandle loop = rig.loop(1);
    for (const double rate : {0.0, 1234.5678, 1234567.8, 48000.0}) {
        rig->prepareToPlay(rate, 512);
        rig.renderBlock(0);
        rig.renderBlock(3000);
    }

    // Read after the last prepare, at 48000 Hz, so no latency from the odd rates before it may
    // linger.
    EXPECT_EQ(rig->getLatencySamples(), 0);
    EXPECT_THAT(rig->getLoopHandles(), testing::ElementsAre(loop));
    EXPECT_EQ(rig.view(loop).snapshot.bufferSeconds, 80.0);
    EXPECT_EQ(rig.params(loop), (ImportLoopParams{.loopStartSeconds = 10.0, .midiChannelMode = kMidiChannelModeAny}));
    EXPECT_TRUE(log.contains("[lifecycle] prepareToPlay wrapper=vst3 sampleRate=44100.000 block=512"));
    EXPECT_TRUE(log.contains("skipped by startup policy. wrapper=vst3 resolved_wrapper=vst3"));
}

TEST(Lifecycle, TheApplicationGivesANewcomerTheFluteOnce) {
    const LogCapture log;
    const auto startsWithFlute = [] {
        ProcessorRig rig(kEngineSampleRate, 128, Wrapper::wrapperType_Standalone);
        rig.play(rig.loop(1));
        const Engine::Bounds window = rig.view(rig.loop(1)).windowSeconds;
        return window.start == 15.0 && window.end == 25.0 && rms(rig.render(1.0).left) > 0.005;
    };
    EXPECT_TRUE(startsWithFlute());
    EXPECT_FALSE(startsWithFlute());
    EXPECT_TRUE(log.contains("[VORN] First-run embedded flute import skipped (already completed)."));

    // The value is the text "yes" and not a boolean, so the next start treats the record as
    // invalid and loads the flute again.
    getSettingsDirectory()
        .getChildFile("first_run_bootstrap.json")
        .replaceWithText(R"({"default_flute_loaded":"yes"})");
    EXPECT_TRUE(startsWithFlute());
    EXPECT_TRUE(log.contains("missing/invalid default_flute_loaded; will retry import."));
}

TEST(Lifecycle, TheReverbIsHeardWithoutAGlobalEditAndAfterOne) {
    for (const bool edited : {false, true}) {
        ProcessorRig rig;
        if (edited)
            rig.setGlobal(Id::DryLevel, -12.0);
        const VoiceHandle loop = rig.addLoopOf(1.0, sineSource(440.0));
        rig.set(loop, Id::ReverbSend, 1.0);
        rig.play(loop);
        rig.render(0.5);
        // With the loop itself turned down and 0.2 s rendered away, the level measured next is
        // taken to be the reverb's tail.
        rig.set(loop, Id::Volume, kSilenceDb);
        rig.render(0.2);
        EXPECT_GT(rms(rig.render(0.1).left), 1e-3) << edited;
    }
}

} // namespace
} // namespace vorn::test
