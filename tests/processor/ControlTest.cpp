/*
 * Loop and global values change in three ways here: by edits through the rig, by host automation,
 * and by LFOs. What they ask for is taken up while audio is rendered, so the tests render at least
 * a block before they look at a loop. Automation goes to the active loop, and edits are reported
 * back to the host without returning as edits. Lengths are also bounded by the buffer or the take,
 * and LFO values by the rules of their parameter.
 */
#include "processor/ProcessorTestSupport.h"
#include "processor/control/ParameterTable.h"
#include "support/ScopedEnvironmentVariable.h"

#include <set>

namespace vorn::test {
namespace {

struct Control : ProcessorTest {
    juce::AudioParameterFloat& host(Id id) {
        // The cast to a reference throws if a parameter has another type, so a wrong table entry
        // fails the test at once.
        return dynamic_cast<juce::AudioParameterFloat&>(*rig->getParameters()[hostParameterIndex(id)]);
    }

    // The block makes the change of loop take effect before the test writes any host value.
    void activate(VoiceHandle loop) {
        rig->mailbox().setActiveLoop(loop);
        rig.renderBlock(128);
    }

    // The two ends may be given in either order; 0 to -20 swings like -20 to 0.
    void startLfo(VoiceHandle loop, Id id, double min, double max, double period) {
        rig->mailbox().editLoopControlState(loop, [&](RuntimeLoopControlState& state) {
            state.lfos[id] = {true, true, min, max, period};
        });
    }
};

// Hosts tie saved automation to these ids and positions, so moving or renaming a parameter would
// break existing projects. The fifteen input slots fill 28 to 42.
TEST_F(Control, TheHostSeesItsParametersInOrder) {
    const auto& parameters = rig->getParameters();
    ASSERT_EQ(parameters.size(), 47);
    const std::tuple<int, const char*, const char*, float> expected[] = {
        {0, "loop_pan", "Pan", 0.0f},
        {3, "loop_length_seconds", "Length", 60.0f},
        {10, "loop_bass_freq", "Bass Freq", 36.0f},
        {15, "loop_post_hpf_hz", "Post HPF", 10.0f},
        {28, "loop_input_slot_1", "Input Loop 1", 0.0f},
        {42, "loop_input_slot_15", "Input Loop 15", 0.0f},
        {46, "loop_input_live", "Input Live", 100.0f}};
    for (const auto& [index, id, name, value] : expected) {
        const auto& parameter = dynamic_cast<juce::AudioParameterFloat&>(*parameters[index]);
        EXPECT_EQ(parameter.paramID, id);
        EXPECT_EQ(parameter.name, name);
        EXPECT_EQ(parameter.get(), value) << id;
    }
}

TEST_F(Control, AnEditReachesTheHostOnTheParametersSteps) {
    for (const auto& [id, value, normalised] : {std::tuple{Id::Pan, 0.12345, 0.5615f},
                                                {Id::BassFrequency, 36.4, 1.0f / 3.0f},
                                                {Id::Volume, 50.0, 1.0f},
                                                {Id::PostHighpass, 10.0, 0.0f}}) {
        rig->hostParameters().setHostLoopAutomationValue(id, value);
        // AudioParameterFloat makes getValue private, so it is called through the base class.
        EXPECT_FLOAT_EQ(static_cast<juce::AudioProcessorParameter&>(host(id)).getValue(), normalised)
            << loopParameterSpec(id).host.id;
    }
}

TEST_F(Control, AutomationMovesOnlyTheActiveLoopAndNeverInRetrospect) {
    const VoiceHandle loop = addPlayingTone(440.0);
    // Written while the new loop is not yet active. If it were applied on activation, the tone
    // would be 40 dB down and fail the level check.
    host(Id::Volume) = -40.0f;
    rig.renderBlock(128);
    activate(loop);

    host(Id::Pan) = -1.0f;
    host(Id::BassFrequency) = 48.0f;
    host(Id::FirstInputLoop) = 50.0f;
    host(Id::LastInputLoop) = 75.0f;
    // Gives the pan time to settle before the right side is measured as silent.
    rig.render(0.2);
    const auto output = rig.render(0.1);
    EXPECT_GT(rms(output.left), 0.1);
    EXPECT_LT(rms(output.right), 1e-6);

    const ImportLoopParams params = rig.params(loop);
    EXPECT_NEAR(params.tapeBassFrequency, 130.81, 0.01);
    // The other entries are zero: the 75 written to the last input slot leaves nothing here.
    EXPECT_EQ(params.loopInputPercentByLoopNumber, (std::array<double, kMaxLoops>{50.0}));
    EXPECT_EQ(rig.params(rig.loop(1)).pan, 0.0);
}

// The edit and the automation touch different values. If either wrote back a whole set that it had
// read earlier, the other's change would be lost.
TEST_F(Control, AutomationAndAnEditInOneBlockBothSurvive) {
    const VoiceHandle loop = rig.loop(1);
    activate(loop);
    rig.set(loop, Id::Rate, -2.0);
    host(Id::Volume) = -12.0f;
    rig.renderBlock(128);
    EXPECT_EQ(rig.view(loop).ownPlaybackRate, -2.0);
    EXPECT_NEAR(rig.view(loop).snapshot.volumeDbTarget, -12.0, 1e-3);
}

TEST_F(Control, OurReportsDoNotComeBackAsEditsEvenWhenTheHostEchoesThemLate) {
    const VoiceHandle loop = rig.loop(1);
    activate(loop);
    // The host's length ends at 60, so the report of 70 reaches it as 60 while the loop itself
    // keeps 70.
    for (const double length : {59.0, 70.0}) {
        rig.set(loop, Id::LoopLength, length);
        rig->hostParameters().setHostLoopAutomationValue(Id::LoopLength, length);
        rig.renderBlock(128);
    }
    EXPECT_EQ(host(Id::LoopLength).get(), 60.0f);
    // Both reports come back late. Taking the 60 for automation would cut the loop from 70 to 60.
    for (const float echo : {59.0f, 60.0f}) {
        host(Id::LoopLength) = echo;
        rig.renderBlock(128);
        expectWindow(loop, 10.0, 70.0);
    }

    // The 60 is now real automation, since 30 came in between; it must no longer pass for an echo.
    for (const float automated : {30.0f, 60.0f}) {
        host(Id::LoopLength) = automated;
        rig.renderBlock(128);
        expectWindow(loop, 10.0, automated);
    }
}

// LFO moves of the window are limited to a few in a second, but an edit must not wait for the next
// of them. Each step is 1 ms and has to arrive within its own block, to a tenth of a step.
TEST_F(Control, EverySmallQuickEditOfTheWindowArrivesEvenBesideAnLfo) {
    const VoiceHandle loop = addPlayingTone(440.0, 2.0);
    rig.set(loop, Id::LoopLength, 1.0);
    startLfo(loop, Id::LoopStart, 0.2, 0.21, 5.0);
    for (int step = 1; step <= 10; ++step) {
        rig.set(loop, Id::LoopLength, 1.0 + 0.001 * step);
        rig.renderBlock(128);
        EXPECT_NEAR(rig.view(loop).snapshot.loopLengthSeconds, 1.0 + 0.001 * step, 1e-4);
    }
}

TEST_F(Control, AWindowIsBoundedByTheTakeOrElseByTheBuffer) {
    const VoiceHandle loop = addEmptyLoop(4.0);
    // Without a take the buffer of 4 s is the limit, so 9 gives 4, and 0.001 is raised to the
    // shortest window, 0.005. The last entry leaves 0.5 s in force for the recording.
    for (const auto& [asked, given] : {std::pair{1.0, 1.0}, {3.0, 3.0}, {9.0, 4.0}, {0.001, 0.005}, {0.5, 0.5}}) {
        rig.set(loop, Id::LoopLength, asked);
        rig.renderBlock(128);
        expectWindow(loop, 0.0, given);
    }

    pressRecord(loop);
    rig.render(0.6, sineSource(440.0));
    pressRecord(loop);
    rig.render(0.3);
    rig.set(loop, Id::LoopLength, 3.0);
    rig.renderBlock(128);
    // Although 0.6 s were played in, the window cannot grow beyond 0.5 s.
    expectWindow(loop, 0.0, 0.5);

    // Sets the length in the engine directly, past the bounds for edits. A later edit of the pan
    // must not bring the old window back.
    rig->gate().hold().engine().setLoopLength(loop, 2.0);
    rig.set(loop, Id::Pan, 0.5);
    rig.render(0.3);
    expectWindow(loop, 0.0, 2.0);
}

TEST_F(Control, AnyNumberOfEditsWithoutAudioLeavesTheLastOneInForce) {
    const VoiceHandle loop = addEmptyLoop(4.0);
    // No block is rendered in the loop, so edits pile up without being taken by audio. The last
    // one asks for 0.5 + 3000 * 0.001 = 3.5 s.
    for (int edit = 1; edit <= 3000; ++edit) {
        rig.set(loop, Id::LoopLength, 0.5 + edit * 0.001);
        const auto hold = rig->gate().hold();
    }
    rig.renderBlock(128);
    EXPECT_NEAR(rig.view(loop).snapshot.loopLengthSeconds, 3.5, 1e-4);
}

TEST_F(Control, AnLfoIsHeardAtItsPeriodAndDepth) {
    const VoiceHandle loop = addPlayingTone(1000.0, 4.0);
    // First renders to a whole second and then to an even one. The LFO's phase follows the clock,
    // so with a period of 2 s it begins its cycle exactly where the measured output begins.
    rig.render(1.0 - std::fmod(rig.nowSeconds(), 1.0));
    const double unmodulated = rms(rig.render(2.0 - std::fmod(rig.nowSeconds(), 2.0)).left);
    startLfo(loop, Id::Volume, 0.0, -20.0, 2.0);
    const Signal output = rig.render(2.0).left;
    // The swing is highest after a quarter of the period, at frame 24000, and lowest after three
    // quarters, at 72000. The slices begin 1000 frames later, which leaves the volume time to
    // follow.
    EXPECT_NEAR(toDecibels(rms(slice(output, 25000, 27400)) / unmodulated), 0.0, 0.5);
    EXPECT_NEAR(toDecibels(rms(slice(output, 73000, 75400)) / unmodulated), -20.0, 0.5);
}

TEST_F(Control, TheProfileLimitsHowOftenAnLfoMovesTheWindow) {
    const VoiceHandle loop = addPlayingTone(440.0, 8.0);
    startLfo(loop, Id::LoopLength, 1.0, 8.0, 1.0);
    for (const auto& [name, movesPerSecond] : {std::pair{"", 8}, {"SMOOTH", 16}, {"low_cpu", 4}, {" smooth", 8}}) {
        const ScopedEnvironmentVariable profile("VORN_CONTROL_PROFILE", name);
        // The profile is taken up when playback is prepared, so this has to be repeated for each
        // name. Capitals do not matter, but a leading space makes the name unknown and gives the
        // usual rate.
        rig->prepareToPlay(kEngineSampleRate, 128);
        std::set<double> lengths;
        // 375 blocks of 128 frames are one second, so the number of different lengths is the
        // number of moves in a second.
        for (int block = 0; block < 375; ++block) {
            rig.renderBlock(128);
            lengths.insert(rig.view(loop).snapshot.loopLengthSeconds);
        }
        EXPECT_NEAR(static_cast<double>(lengths.size()), movesPerSecond, 1.0) << name;
    }
}

// A tempo stays a whole number, a threshold below -120 is held there, and an LFO cannot switch on
// record chaining, even with both ends at 1.
TEST_F(Control, GlobalLfosKeepTheirValuesLegal) {
    rig->mailbox().editGlobalControlState([](RuntimeGlobalControlState& global) {
        global.lfos[Id::QuantizeBpm] = {true, true, 100.0, 140.0, 1.0};
        global.lfos[Id::RecordThreshold] = {true, true, -150.0, -60.0, 1.0};
        global.lfos[Id::RecordChain] = {true, true, 1.0, 1.0, 1.0};
    });
    std::set<double> tempos;
    // 25 steps of 0.04 s cover one whole period, so the tempo must come close to both ends.
    for (int step = 0; step < 25; ++step) {
        rig.render(0.04);
        const RuntimeGlobalUiState values = rig->mailbox().published()->global.values;
        tempos.insert(values.lengthQuantizeBpm);
        EXPECT_EQ(values.lengthQuantizeBpm, std::round(values.lengthQuantizeBpm));
        EXPECT_GE(values.recordThresholdDb, -120.0);
        EXPECT_FALSE(values.recordChainEnabled);
    }
    EXPECT_LE(*tempos.begin(), 101.0);
    EXPECT_GE(*tempos.rbegin(), 139.0);
}

// A NaN that got into the values would also fail the last comparison, since it is not equal even
// to itself.
TEST_F(Control, ValuesThatAreNotNumbersChangeNothing) {
    const VoiceHandle loop = addPlayingTone(440.0);
    const ImportLoopParams before = rig.params(loop);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Id id : {Id::Pan, Id::Volume, Id::Rate, Id::LoopLength, Id::PostLowpass})
        rig.set(loop, id, nan);
    startLfo(loop, Id::Pan, nan, 1.0, 1.0);
    EXPECT_NEAR(dominantFrequency(rig.render(0.5).left), 440.0, 1.0);
    EXPECT_EQ(rig.params(loop), before);
}

// The swing passes 0.5 twice in a cycle, once rising and once falling. The angle before the
// alignment decides which is taken: 0.3 and -0.5 lie on the rising side, 2.5 and 4.0 on the
// falling one. The ends are given in reverse, which must not turn the direction round.
TEST(Lfo, JoinsAValueOnTheSideThatItWasNearest) {
    for (const double angle : {0.3, 2.5, -0.5, 4.0}) {
        RuntimeLfoSlot lfo{true, true, 1.0, -1.0, 3.0};
        lfo.setAngleAt(100.0, angle);
        lfo.alignPhaseToValue(100.0, 0.5);
        EXPECT_NEAR(lfo.valueAt(100.0), 0.5, 1e-9);
        EXPECT_EQ(lfo.valueAt(100.01) > 0.5, std::cos(angle) > 0.0) << angle;
    }
}

} // namespace
} // namespace vorn::test
