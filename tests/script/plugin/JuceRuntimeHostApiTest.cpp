/*
 * Records, plays and edits loops on a real processor through Lua, and checks both the values that
 * come back and the sound that comes out. A change is heard only as the rig renders, so a test
 * that listens runs its code, renders for a while and then reads a level or a snapshot. The
 * script's clock and the rig's audio advance separately; only the guide's test moves them in step.
 * Loop 1 is there from the start, so the first loop that a script makes is number 2.
 */
#include "script/plugin/JuceRuntimeHostApi.h"

#include "script/ScriptSession.h"
#include "script/ScriptingGuide.h"
#include "support/MessageLoop.h"
#include "support/ProcessorRig.h"
#include "support/Signals.h"

#include <cmath>
#include <future>

namespace zelk::test {
namespace {

using namespace std::chrono_literals;
using vorn::control::ParameterId;
using vorn::test::sineSource;

constexpr double kAmplitude = 0.25;
constexpr double kSilentDb = -80.0;

// Digital silence has a peak of 0, whose logarithm is minus infinity, so it passes every "less
// than" check here. A peak of 0.25 gives about -12 dB.
double peakDb(const std::vector<double>& samples) {
    return 20.0 * std::log10(vorn::test::peak(samples));
}

/// Scripts that run on the message thread, against a real processor whose output is its loops alone.
class ScriptedLoops : public testing::Test {
protected:
    ScriptedLoops() {
        // With the dry signal off, the tone fed in during a recording does not count towards a
        // measured level.
        script.run("assert(o.set{ in_db = 0, wet_db = 0, dry_db = -math.huge })");
        rig.render(0.5);
    }

    /// Makes `take`, loop number 2: a second long, with a tone in its first half, playing.
    void recordTake(const std::string& options = "") {
        // Empty options leave a trailing comma, which a Lua table allows. `take` is a global, so
        // that later scripts can name the loop.
        script.run("take = assert(o.create{ seconds = 1, " + options + " }) assert(o.record(take, true))");
        // Half a second of tone and half a second of silence fill the loop exactly once, so a
        // position below 0.5 s is loud and one above it is silent.
        rig.render(0.5, sineSource(440.0, kAmplitude));
        rig.render(0.5);
        script.run("assert(o.record(take, false))");
        rig.render(1.0);
    }

    /// The left channel's peak after running `code`, once crossfades have ended.
    double levelDbAfter(const std::string& code, double seconds = 1.0) {
        script.run(code);
        // These 0.15 s are thrown away: they outlast the default crossfade of 0.1 s. The default
        // second measured after them takes in a whole pass of `take`, so its tone is caught
        // wherever playback stands.
        rig.render(0.15);
        return peakDb(rig.render(seconds).left);
    }

    vorn::RuntimeLoopControlState state(int loopNumber) {
        return rig->mailbox().getRuntimeLoopControlState(rig.loop(loopNumber)).value();
    }

    // The rig comes before the script because the script's host is built on the rig's processor
    // and must be destroyed first.
    vorn::test::ProcessorRig rig;
    ScriptSession script{std::make_unique<JuceRuntimeHostApi>(rig.processor())};
};

TEST_F(ScriptedLoops, AreRecordedPlayedDuplicatedClearedAndDeleted) {
    recordTake();
    const double alone = levelDbAfter("");
    // The tolerance is wide only here. The later levels are compared with the measured `alone`,
    // not with the amplitude fed in, and so can be held to 0.5 dB.
    EXPECT_NEAR(alone, 20.0 * std::log10(kAmplitude), 4.0);

    // Positions wrap at the loop's length: 7.6 s in a one-second loop is 0.6 s. After the 0.15 s
    // that are skipped, the window runs from 0.75 to 0.9 s, within the silent half.
    EXPECT_LT(levelDbAfter("assert(o.jump(take, 7.6))", 0.15), kSilentDb);
    // `jumpn` takes a fraction of the loop, here 0.1 s, so the window runs from 0.25 to 0.4 s,
    // within the tone.
    EXPECT_NEAR(levelDbAfter("assert(o.jumpn(take, 0.1))", 0.15), alone, 0.5);
    // Two equal signals add up to 6 dB more only if they are in phase, so this also checks that
    // the copy plays in time with its source.
    EXPECT_NEAR(levelDbAfter("copy = assert(o.duplicate(take))"), alone + 6.0, 0.5);
    EXPECT_NEAR(levelDbAfter("assert(o.clear(take))"), alone, 0.5);
    EXPECT_LT(levelDbAfter("assert(o.play(copy, false))"), kSilentDb);
    EXPECT_NEAR(levelDbAfter("assert(o.play(copy, true))"), alone, 0.5);
    EXPECT_LT(levelDbAfter("assert(o.delete(copy))"), kSilentDb);
    // The loops left are number 1 and `take`: clearing a loop empties it but does not remove it.
    EXPECT_EQ(rig->getLoopHandles().size(), 2);
}

TEST_F(ScriptedLoops, KeepTheirValuesThroughOtherEdits) {
    recordTake("db = -6");
    // Each call names one value and must leave the other's alone. The same goes for the tape stop,
    // which is set without the script before the script's next edit.
    const double quiet = levelDbAfter("o.set(take, { rate = -1 }) o.set(take, { pre = 0.5 })");
    rig.set(rig.loop(2), ParameterId::TapeStop, 1);
    EXPECT_NEAR(levelDbAfter("o.set(take, { db = 0 })"), quiet + 6.0, 0.1);

    const auto params = state(2).params;
    EXPECT_EQ(params.playbackRate, -1.0);
    EXPECT_EQ(params.bufferKeepGain, 0.5);
    EXPECT_EQ(params.tapeStopMode, 1);
    EXPECT_EQ(params.loopLengthSeconds, 1.0);
    EXPECT_EQ(params.fadeTimeSeconds, 0.1);

    // A pan of 5 is limited to 1, hard right, which leaves nothing in the left channel.
    EXPECT_LT(levelDbAfter("o.set(take, { pan = 5 })"), kSilentDb);
    EXPECT_EQ(state(2).params.pan, 1.0);
    // The level is limited to -160 dB, yet the output falls below -300 dB: at its lowest value a
    // loop is truly silent, not just very quiet.
    EXPECT_LT(levelDbAfter("o.set(take, { pan = 0, db = -170 })"), -300.0);
    // Lua evaluates the list from left to right, so the first value is read before the `set`. A
    // level that is not a number is accepted and becomes 0 dB, whereas such a pan is refused.
    EXPECT_EQ(script.evaluate("o.get(take).db, o.set(take, { db = 0 / 0 }), o.get(take).db"), "-160 true 0");
}

TEST_F(ScriptedLoops, AreSavedAsTheyAreHeard) {
    script.run("o.set{ wet_db = -3, rv_in = 0 }");
    recordTake("db = -6, fade = 0.02, rv_send = 0.25");
    const double levelDb = levelDbAfter("o.set(take, { pan = -0.5 })");
    // No block is rendered between these and the save.
    script.run("o.set(take, { pre = 0.75, rec = 0.5 }) o.set(take, { db_lfo_min = -9, db_lfo_period = 3 })");
    juce::MemoryBlock saved;
    rig->getStateInformation(saved);

    vorn::test::ProcessorRig restored;
    restored->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_EQ(restored->getLoopHandles().size(), 2);
    const auto loop = restored->mailbox().getRuntimeLoopControlState(restored.loop(2)).value();
    const auto& params = loop.params;
    // The order follows the script's `db`, `pan`, `pre`, `rec`, `fade`, `rv_send` and `seconds`.
    // `pre` and `rec` were set last, so they show that the save does not wait for a block.
    EXPECT_THAT((std::vector{params.volumeDb, params.pan, params.bufferKeepGain, params.inputWriteGain,
                             params.fadeTimeSeconds, params.sendBus1, params.loopLengthSeconds}),
                testing::ElementsAre(-6, -0.5, 0.75, 0.5, 0.02, 0.25, 1));
    EXPECT_EQ(loop.lfos[ParameterId::Volume], state(2).lfos[ParameterId::Volume]);
    EXPECT_EQ(restored->mailbox().published()->global.values.wetDb, -3.0);

    // Stopped until the reverb's input has glided shut, so that no tail adds to the level.
    restored->gate().hold().engine().commandLoop(restored.loop(2), vorn::Engine::LoopCommand::PlayOff);
    restored.render(2.0);
    restored.play(restored.loop(2));
    restored.render(1.0);
    EXPECT_NEAR(peakDb(restored.render(1.0).left), levelDb, 0.05);
}

TEST_F(ScriptedLoops, StartAtTheirValuesAndGlideToLaterOnes) {
    const auto heard = [&](double seconds) {
        rig.render(seconds);
        return rig.view(rig.loop(2)).snapshot;
    };
    script.run("id = o.create{ pan = -1, pan_slew = 2, db = -12 } o.play(id, true)");
    // A new loop begins at its own pan. Were it to glide there from the centre over its 2 s slew,
    // it would hardly have moved after 10 ms.
    EXPECT_NEAR(heard(0.01).panCurrent, -1.0, 1e-9);

    script.run("o.set(id, { pan = 1, db = -math.huge, db_slew = 1 })");
    const auto halfway = heard(0.5);
    // Pan moves in a straight line: a quarter of the 2 s has passed, so it has covered a quarter
    // of the way from -1 to 1.
    EXPECT_NEAR(halfway.panCurrent, -0.5, 0.02);
    // Level glides in gain, not in decibels, which is how it can reach minus infinity. Half of the
    // gain at -12 dB is about -18 dB.
    EXPECT_NEAR(halfway.volumeDbCurrent, -18.0, 0.2);

    // This arrives in the middle of the script's glide to silence. Setting only the slew to 0 must
    // then end the glide at the newer -3 dB, not at the script's older target.
    rig.set(rig.loop(2), ParameterId::Volume, -3.0);
    script.run("o.set(id, { db_slew = 0 })");
    EXPECT_NEAR(heard(0.01).volumeDbCurrent, -3.0, 1e-6);
}

TEST_F(ScriptedLoops, StartAtTheScriptsDefaultsButKeepTheirCrossfade) {
    script.run("plain = o.create() swinging = o.create{ rate_lfo_max = 2, fade = 0.02 }");
    const vorn::RuntimeLoopControlState plain = state(2);
    EXPECT_EQ(script.evaluate("o.get(plain).fade, o.get(plain).db_slew, o.get(plain).pan_slew"), "0.1 0 0");
    EXPECT_EQ(plain.params.fadeTimeSeconds, 0.1);
    EXPECT_EQ(plain.volumeSlewSeconds, 0.0);
    EXPECT_EQ(plain.panSlewSeconds, 0.0);

    EXPECT_EQ(script.evaluate("o.get(swinging).fade"), "0.02");
    EXPECT_EQ(state(3).params.fadeTimeSeconds, 0.02);
    const vorn::RuntimeLfoSlot rate = state(3).lfos[ParameterId::Rate];
    // Giving one end of an LFO's range neither starts the LFO nor moves its other end, and the
    // LFOs of other parameters stay as they were.
    EXPECT_FALSE(rate.enabled);
    EXPECT_EQ(std::pair(rate.min, rate.max), std::pair(plain.lfos[ParameterId::Rate].min, 2.0));
    EXPECT_EQ(state(3).lfos[ParameterId::Pan], plain.lfos[ParameterId::Pan]);
}

TEST_F(ScriptedLoops, TakeEachLfoOptionThatTheScriptGaveOnItsOwn) {
    const struct {
        const char* options;
        double lowestPan, highestPan;
        const char* readBack;
    } cases[] = {
        {"pan_lfo_active = true", 0.0, 1.0, "0 1"},
        {"pan_lfo_min = -1, pan_lfo_max = 0, pan_lfo_active = true", -1.0, 0.0, "-1 0"},
        {"pan_lfo_max = 0.5, pan_lfo_active = true", 0.0, 0.5, "0 0.5"},
        {"pan_lfo_min = -0.5, pan_lfo_period = 0.5, pan_lfo_active = true", -0.5, 1.0, "-0.5 1"},
    };
    for (const auto& [options, lowestPan, highestPan, readBack] : cases) {
        // With all other loops gone, the new one is loop 1 to the rig, but its id in the script
        // keeps rising from case to case, which is why the script keeps it in `id`.
        script.run("for _, id in ipairs(o.list()) do o.delete(id) end  id = o.create{ " + std::string(options) +
                   " }  o.play(id, true)");
        std::vector<double> pans;
        // The 210 steps cover 2.1 s, more than four cycles at a period of 0.5 s. Sampling the
        // target every 10 ms comes close enough to both ends of the swing.
        for (int step = 0; step < 210; ++step) {
            rig.render(0.01);
            pans.push_back(rig.view(rig.loop(1)).snapshot.panTarget);
        }
        EXPECT_NEAR(std::ranges::min(pans), lowestPan, 0.01) << options;
        EXPECT_NEAR(std::ranges::max(pans), highestPan, 0.01) << options;
        EXPECT_EQ(script.evaluate("o.get(id).pan_lfo_min, o.get(id).pan_lfo_max"), readBack) << options;
    }
}

TEST_F(ScriptedLoops, HaveLfosThatTheirCopiesShare) {
    script.run(R"(
        id = o.create{ seconds = 2, pan_lfo_min = -1, pan_lfo_max = 0, pan_lfo_period = 0.5, pan_lfo_active = true }
        o.set(id, { start_lfo_min = 99, start_lfo_max = 11 })
        o.play(id, true)
        copy = o.duplicate(id)
    )");
    std::vector<double> pans;
    // The 50 steps cover 0.5 s, exactly one period of the copied LFO.
    for (int step = 0; step < 50; ++step) {
        rig.render(0.01);
        pans.push_back(rig.view(rig.loop(3)).snapshot.panTarget);
    }
    EXPECT_NEAR(std::ranges::min(pans), -1.0, 0.01);
    EXPECT_NEAR(std::ranges::max(pans), 0.0, 0.01);
    // The ends were given in reverse: they come back in rising order, with the 99 limited to 12.
    EXPECT_EQ(script.evaluate("o.get(copy).start_lfo_min, o.get(copy).start_lfo_max"), "11 12");
    EXPECT_EQ(state(3).lfos[ParameterId::LoopStart].max, 12.0);
}

TEST_F(ScriptedLoops, HaveIdsThatAreNeverReused) {
    // This loop is made without the script, yet it takes id 2, so the script's first loop gets 3.
    // Four beats last 2 s, and a jump to -0.5 s wraps to 1.5 s.
    rig.set(rig->loops().createLoop().value(), ParameterId::Rate, 2.0);
    script.expectAnswers({
        {"o.create{ beats = 4 }, o.list(), o.get(2).rate, o.get(2).seconds", "3 {1 2 3} 2 60"},
        {"o.jump(3, -0.5), o.get(3).pos, o.get(3).seconds, o.get(3).alloc_seconds", "true 1.5 2 80"},
        {"o.delete(2), o.create(), o.get(2)", "true 4 nil invalid loop_id"},
    });
    rig->loops().deleteLoop(rig.loop(1));
    EXPECT_EQ(script.evaluate("o.list()"), "{3 4}");

    // Creates loops until no more fit, so that the next create and the next duplicate must each
    // fail with their own message.
    while (rig->loops().createLoopWithBufferFrames(100)) {
    }
    script.expectAnswers({
        {"o.create()", "nil create_loop_failed"},
        {"o.duplicate(3)", "nil duplicate_loop_failed"},
    });
}

TEST_F(ScriptedLoops, ChangeNothingWhenAValueIsRefused) {
    const vorn::RuntimeLoopControlState loopBefore = state(1);
    const auto instrumentBefore = rig->mailbox().published()->global.values;
    // A refused call is refused whole: valid values beside the bad one, such as `rec = 0.5`, must
    // not get through, wherever they stand in the table.
    script.expectAnswers({
        {"o.set(1, { seconds = 0, pre = 0.25 })", "nil invalid_argument"},
        {"o.set(1, { rec = 0.5, pan = 0 / 0, rate = 2, lfo_active = true })", "nil invalid_argument"},
        {"o.set(1, { pre_slew = 3, rec = 0.5, rate_lfo_max = 0 / 0 })", "nil invalid_argument"},
        {"local l = o.get(1) return l.pre, l.rec, l.rate, l.rate_lfo_active", "1 1 1 false"},
        {"o.set{ wet_db = -9, rv_predelay = 900, rv_in_slew = -1, rv_shimmer = 30 }", "nil invalid_argument"},
        {"o.set{ in_db_slew = 2, dry_db = 0 / 0 }", "nil invalid_argument"},
        {"o.get().wet_db, o.get().dry_db, o.get().rv_shimmer", "0 -inf 0"},
        {"o.jumpn(1, 1.5)", "nil invalid_argument"},
        {"o.bpm(0)", "nil bpm must be > 0"},
    });
    // Comparing the whole structures also covers the values that the scripts above do not read
    // back.
    EXPECT_EQ(state(1).params, loopBefore.params);
    EXPECT_EQ(rig->mailbox().published()->global.values, instrumentBefore);
}

TEST_F(ScriptedLoops, SetEveryValueOfTheInstrument) {
    // Every value is different, so two parameters that were swapped would show.
    script.run(R"(assert(o.set{
        in_db = -1, dry_db = -2, wet_db = -3, rv_predelay = 4, rv_in = 5, rv_lpf = 600, rv_hpf = 70, rv_damp = 800,
        rv_mod_freq = 0.9, rv_mod_depth = 1, rv_shimmer = 11,
    }))");
    const vorn::RuntimeGlobalUiState expected{.inputDb = -1,
                                              .dryDb = -2,
                                              .wetDb = -3,
                                              .reverbPredelayMs = 4,
                                              .reverbInputAmountPercent = 5,
                                              .reverbInputLowpassHz = 600,
                                              .reverbInputHighpassHz = 70,
                                              .reverbDampingHz = 800,
                                              .reverbModFrequencyHz = 0.9,
                                              .reverbModDepthMs = 1,
                                              .reverbShimmerPercent = 11};
    EXPECT_EQ(rig->mailbox().published()->global.values, expected);

    script.run("assert(o.set{ in_db = 0, dry_db = 0 })");
    rig.render(0.5);
    // After 0.5 s of a 4 s glide the input must still be heard. If the slew were ignored, the dry
    // signal would already be silent.
    script.run("assert(o.set{ dry_db = -math.huge, dry_db_slew = 4 })");
    rig.render(0.5);
    EXPECT_GT(peakDb(rig.render(0.01, sineSource(440.0, 1.0)).left), -30.0);
}

TEST_F(ScriptedLoops, PlayTheExamplesOfTheGuide) {
    script.run(kStrictLoopApi);
    std::vector<double> levelsDb;
    for (const auto& example : scriptingGuideExamples()) {
        script.run(example);
        // Each example gets 10 s, with the script's clock and the audio both moving 20 ms a step,
        // so that its timed edits fall at the right place in the sound.
        for (int step = 0; step < 500; ++step) {
            script.advance(20ms, 20ms);
            rig.render(0.02, sineSource(440.0, kAmplitude));
        }
        levelsDb.push_back(peakDb(rig.render(0.2).left));
    }
    EXPECT_THAT(script.errors, testing::IsEmpty());
    // There is one matcher for each code block, in the guide's order, so a block added to the
    // guide needs one here. The last example has to end in near silence.
    EXPECT_THAT(levelsDb, testing::ElementsAre(testing::Gt(-20), testing::Gt(-20), testing::Gt(-20), testing::Lt(-30)));
}

TEST_F(ScriptedLoops, AreReachedFromAnotherThreadThroughTheMessageLoop) {
    auto worker = std::async(std::launch::async, [&] { return script.evaluate("o.play(1, true), o.get(1).playing"); });
    // The worker's call waits for the message loop, which nothing has pumped yet, so the loop
    // cannot have started to play.
    EXPECT_EQ(worker.wait_for(50ms), std::future_status::timeout);
    EXPECT_FALSE(rig.view(rig.loop(1)).snapshot.isPlaying);

    ASSERT_TRUE(vorn::test::pumpMessagesUntil([&] { return worker.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(worker.get(), "true true");
}

} // namespace
} // namespace zelk::test
