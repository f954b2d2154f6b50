/*
 * Checks that edits made through the panel reach the sound, the host and the saved state, and that
 * edits from several sources do not undo each other. A test chooses a parameter, then types, steps
 * or drags it; the engine takes the edit up as audio is rendered, and a window tick brings the
 * panel up to date. Time therefore moves only where a test renders or advances the clock, and the
 * order of those calls matters. `HostEars` records the gestures and values that a host would
 * receive along the way.
 */
#include "grid/GridSurface.h"
#include "panel/PanelRig.h"
#include "script/plugin/JuceRuntimeHostApi.h"
#include "support/SerialOscStandIn.h"
#include "support/WaitUntil.h"

#include <thread>

namespace vorn::test {
namespace {

using testing::ElementsAre;

/// What a host hears: "(" and ")" for a gesture, and each value, after the parameter's name.
class HostEars final : juce::AudioProcessorListener {
public:
    explicit HostEars(juce::AudioProcessor& owner) : processor(owner) { processor.addListener(this); }
    ~HostEars() override { processor.removeListener(this); }

    // Sorted by name, so a test that lists the entries in order must do so alphabetically. Text is
    // only ever appended: two gestures on one parameter read "( 0.5 )( -0.5 )".
    std::map<std::string, std::string> heard;

private:
    // Throws std::bad_cast if the parameter at this index is not a float parameter.
    juce::AudioParameterFloat& parameter(int index) {
        return dynamic_cast<juce::AudioParameterFloat&>(*processor.getParameters()[index]);
    }

    void note(int index, const juce::String& text) { heard[parameter(index).name.toStdString()] += text.toStdString(); }

    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override { note(index, "("); }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { note(index, " )"); }
    // The value arrives normalised to 0..1 and is turned back into the parameter's own unit, with
    // one decimal.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override {
        note(index, " " + juce::String(parameter(index).convertFrom0to1(value), 1));
    }

    juce::AudioProcessor& processor;
};

struct Editing : PanelRig {
    // Drops the first 0.3 s, so that a glide towards a new value does not colour the measurement,
    // and returns the next 0.1 s.
    Signal settled() {
        rig.render(0.3);
        return rig.render(0.1).left;
    }

    void tickAfter(double seconds) {
        rig.render(seconds);
        window->tick();
    }

    // As a member of the derived fixture it is destroyed before the rig, while the processor it
    // must unregister from still exists.
    HostEars host{rig.processor()};
};

TEST_F(Editing, AnEditIsHeardReportedAndSaved) {
    rig.play(loop);
    const double before = rms(settled());
    type(Id::Volume, "-12 dB");
    type(Id::Rate, "2");
    const Signal after = settled();
    EXPECT_NEAR(toDecibels(rms(after) / before), -12.0, 0.2);
    EXPECT_NEAR(dominantFrequency(after), 2.0 * kToneHz, 1.0);
    EXPECT_THAT(host.heard, ElementsAre(std::pair("Rate", "( 2.0 )"), std::pair("Volume", "( -12.0 )")));

    // Wet level is a global value. The count stays at two, which shows that the host is not told
    // of it.
    type(Id::WetLevel, "-3");
    EXPECT_EQ(host.heard.size(), 2u);

    juce::MemoryBlock state;
    rig->getStateInformation(state);
    // A second processor is used so that the values can only have come from the saved state.
    ProcessorRig restored;
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(restored.params(restored.loop()).volumeDb, -12.0);
    EXPECT_EQ(restored->mailbox().published()->global.values.wetDb, -3.0);
}

TEST_F(Editing, EveryRowStepsOnlyItsOwnValueAndStopsAtItsLimits) {
    // The three lines that start here bring rows to life: a second loop gives an input row,
    // quantising gives the tempo, and a window of one second in a four-second buffer leaves Loop
    // Start room to move.
    rig->loops().createLoopWithBufferFrames(4800);
    rig.setGlobal(Id::QuantizeResolution, 1);
    rig.set(loop, Id::LoopLength, 1.0);
    const auto allValues = [&] {
        std::vector<double> values;
        for (std::size_t index = 0; index < control::kParameterCount; ++index)
            values.push_back(footer().parameterValue(static_cast<Id>(index)));
        return values;
    };
    for (std::size_t index = 0; index < control::kParameterCount; ++index) {
        const auto id = static_cast<Id>(index);
        if (id == Id::Preset || !footer().isAvailable(id))
            continue;
        SCOPED_TRACE(parameterSpec(id).label);
        choose(id);
        // Taken after `choose`, so that only the effect of the steps is compared.
        std::vector<double> expected = allValues();
        const ParameterRange range = footer().parameterRange(id);
        // The clock stands still during the 1000 steps, which count as a fast repeat and reach the
        // limit even on a wide range.
        const auto hold = [&](int direction) {
            for (int repeat = 0; repeat < 1000; ++repeat)
                panel().stepSelectedParameter(direction);
            return footer().parameterValue(id);
        };
        // Record Keep Frequency runs the other way: it ends at 0 when held up and at 20 when held
        // down. Loop Length stops at 0.0625 and not at the lower end of its range.
        EXPECT_NEAR(hold(1), id == Id::RecordKeepFrequency ? 0.0 : range.max, 1e-9);
        EXPECT_NEAR(hold(-1), id == Id::RecordKeepFrequency ? 20.0 : id == Id::LoopLength ? 0.0625 : range.min, 1e-9);
        // One step away from the lower limit; every other value must still be exactly what it was.
        press(1);
        expected[index] = footer().parameterValue(id);
        EXPECT_EQ(allValues(), expected);
    }
}

TEST_F(Editing, TenQuickPressesAreTenStepsWhileAudioRuns) {
    // Destroying the jthread asks it to stop and joins it, so audio is still running when the
    // value is checked at the end.
    const std::jthread audio([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            rig.renderBlock(64);
            std::this_thread::yield();
        }
    });
    choose(Id::BassFrequency); // It steps by one however fast the key repeats.
    for (int count = 0; count < 10; ++count) {
        panel().stepSelectedParameter(1);
        window->tick();
    }
    // Ten steps of one from 36. A press lost to the audio thread, or a tick that put back an older
    // value, would leave less.
    EXPECT_EQ(footer().parameterValue(Id::BassFrequency), 46.0);
}

TEST_F(Editing, TheWindowStaysInsideTheBufferAndUnreadableTextChangesNothing) {
    type(Id::LoopLength, "3");
    // Far beyond the buffer: with a window of 3 s in 4 s of audio, the start is held at 1 s.
    type(Id::LoopStart, "800");
    type(Id::LoopLength, "long");
    choose(Id::LoopStart);
    panel().beginFooterInlineValueEdit();
    // Neither this drag during an edit nor the commit after the cancel may count. Both stand for a
    // start of 0, so either one would move the window away from 1 s.
    panel().dragSelectedParameter(1.0);
    panel().cancelFooterInlineValueEdit();
    panel().commitFooterInlineValueEdit("0");
    rig.render(0.01);
    EXPECT_NEAR(rig.view(loop).windowSeconds.start, 1.0, 1e-4);
    EXPECT_NEAR(rig.view(loop).windowSeconds.end, 4.0, 1e-4);
}

TEST_F(Editing, ModesAndModulatedValuesCannotBeTyped) {
    choose(Id::MidiChannel);
    EXPECT_FALSE(panel().beginFooterInlineValueEdit());
    choose(Id::Pan);
    panel().toggleSelectedParameterLfo();
    EXPECT_FALSE(panel().beginFooterInlineValueEdit());
}

TEST_F(Editing, AValueTypedForOneLoopNeverReachesAnother) {
    const VoiceHandle other = rig.addLoopOf(1.0, sineSource(kToneHz));
    window->select(loop);
    choose(Id::Volume);
    ASSERT_TRUE(panel().beginFooterInlineValueEdit());
    // The loop changes while the field is open. The text committed afterwards must reach neither
    // loop's neighbour, and the edit must be over.
    window->select(other);
    const double before = rig.params(other).volumeDb;
    panel().commitFooterInlineValueEdit("12");
    EXPECT_EQ(rig.params(other).volumeDb, before);
    EXPECT_FALSE(panel().isInlineEditActive());
}

TEST_F(Editing, ADraggedWindowFollowsEightTimesASecondAndEndsWhereThePointerDid) {
    type(Id::LoopLength, "3");
    choose(Id::LoopStart);
    // The argument runs downwards: with 1 s of room, 0.9 is a start of 0.1 s. This first drag is
    // applied at once, and the next two are held back.
    panel().dragSelectedParameter(0.9);
    panel().dragSelectedParameter(0.8);
    panel().dragSelectedParameter(0.7);
    tickAfter(0.05);
    // The footer already shows the latest position, 0.3 s, while the loop is still at 0.1 s.
    EXPECT_EQ(footerText(), "Loop Start\n0.3s");
    EXPECT_NEAR(rig.view(loop).windowSeconds.start, 0.1, 1e-4);
    // Now 0.15 s have passed, more than an eighth of a second, so the held 0.3 goes out. The 0.2
    // before it was replaced and is never sent.
    tickAfter(0.1);
    panel().dragSelectedParameter(0.5);
    // Ending the drag sends the last position without waiting for the next turn.
    panel().endParameterDrag();
    rig.render(0.01);
    EXPECT_NEAR(rig.view(loop).windowSeconds.start, 0.5, 1e-4);
    EXPECT_EQ(host.heard["Start"], "( 0.1 0.3 0.5 )");
}

TEST_F(Editing, AnLfoMovesTheValueAndIsSetByItsKeys) {
    type(Id::ReverbSend, "50");
    // With no LFO running there is no range to adjust, and the call says so by returning false.
    EXPECT_FALSE(panel().stepSelectedParameterLfo(LfoAdjustTarget::Max, 1));
    panel().toggleSelectedParameterLfo();
    EXPECT_TRUE(panel().stepSelectedParameterLfo(LfoAdjustTarget::Max, 1));
    // The LFO starts with 40% to 60% around the value of 50%, and one step of 5% lifts the upper
    // end to 65%.
    EXPECT_THAT(footerText(), testing::MatchesRegex("\\[40%, 65%\\]\n[2-4][0-9]\\.[0-9]{2} sec\nReverb: 50%"));

    const double period = lfoOf(loop, Id::ReverbSend).period;
    // While the LFO runs, Up and Down change its period and leave the value alone.
    press(1);
    EXPECT_NEAR(lfoOf(loop, Id::ReverbSend).period, period + 0.1, 1e-9);
    // Half a period mirrors the value about the middle of the range: the middle of 0.40 and 0.65
    // is 0.525, so 0.50 becomes 0.55. The tolerance covers the slightly longer period and the time
    // that the press took.
    rig.advanceClock(period / 2.0);
    rig.render(0.05);
    EXPECT_NEAR(rig.params(loop).sendBus1, 0.55, 0.015);

    panel().toggleSelectedParameterLfo();
    type(Id::ReverbSend, "10");
    panel().toggleSelectedParameterLfo();
    // The earlier range is kept and only stretched down to take in the new value of 10%.
    EXPECT_THAT(footerText(), testing::MatchesRegex("\\[10%, 65%\\].*Reverb: 10%"));

    choose(Id::BassFrequency);
    panel().toggleSelectedParameterLfo();
    EXPECT_FALSE(lfoOf(loop, Id::BassFrequency).enabled);
}

TEST_F(Editing, AKeyPressedAfterAHeldOneTakesASingleStep) {
    type(Id::ReverbSend, "50");
    panel().toggleSelectedParameterLfo();
    const auto up = [&] { panel().stepSelectedParameter(1); };
    const auto q = [&] { panel().stepSelectedParameterLfo(LfoAdjustTarget::Min, 1); };
    const auto hold = [&](const std::function<void()>& key) {
        for (int count = 0; count < 40; ++count) {
            rig.advanceClock(0.03);
            key();
        }
        // The next key follows as fast as another repeat would, so only the change of key, and no
        // pause, can bring the step back to its smallest size.
        rig.advanceClock(0.03);
    };

    hold(up);
    const double min = lfoOf(loop, Id::ReverbSend).min;
    q();
    EXPECT_NEAR(lfoOf(loop, Id::ReverbSend).min, min + 0.05, 1e-9) << "Q after a held Up";

    hold(q);
    const double period = lfoOf(loop, Id::ReverbSend).period;
    up();
    EXPECT_NEAR(lfoOf(loop, Id::ReverbSend).period, period + 0.1, 1e-9) << "Up after a held Q";
}

TEST_F(Editing, TheGlobalLfoSwitchThrowsPanAndVolumeOfEveryLoop) {
    const VoiceHandle other = rig->loops().createLoopWithBufferFrames(4800).value();
    rig.set(other, Id::Volume, -20.0);
    choose(Id::GlobalLfo);
    for (const bool on : {true, false}) {
        press(on ? 1 : -1);
        for (const VoiceHandle each : {loop, other})
            EXPECT_THAT((std::array{lfoOf(each, Id::Pan).enabled, lfoOf(each, Id::Volume).enabled}), testing::Each(on));
    }
    // Each loop gets a range around its own volume, here 3.6 dB above -20, and the range is still
    // there after the switch has gone off.
    EXPECT_DOUBLE_EQ(lfoOf(other, Id::Volume).max, -16.4);
}

TEST_F(Editing, DraggingALoopStopsItsLfoUntilTheHandRests) {
    choose(Id::Pan);
    panel().toggleSelectedParameterLfo();
    panel().syncFooterPanVolumeFromLoop(0.5, -3.0);
    tickAfter(0.15);
    // Silence arrives as minus infinity; the host hears the lowest volume, -160 dB.
    panel().syncFooterPanVolumeFromLoop(0.7, -INFINITY);
    tickAfter(0.15);
    EXPECT_EQ(rig.params(loop).pan, 0.7);

    choose(Id::Volume);
    // The press lets 0.2 s pass and steps the volume inside the gesture that the drag had opened,
    // so the host hears a single gesture for both.
    press(1);
    window->tick();
    const RuntimeLfoSlot lfo = lfoOf(loop, Id::Pan);
    EXPECT_TRUE(lfo.enabled);
    EXPECT_FALSE(lfoOf(loop, Id::Volume).enabled);
    // The LFO comes back with a range that reaches the place where the hand stopped, and it starts
    // from there, so the pan does not jump.
    EXPECT_EQ(lfo.max, 0.7);
    EXPECT_NEAR(lfo.valueAt(rig.nowSeconds()), 0.7, 1e-9);
    EXPECT_EQ(host.heard["Pan"], "( 0.5 0.7 )");
    EXPECT_EQ(host.heard["Volume"], "( -3.0 -160.0 -159.0 )");
}

TEST_F(Editing, ADragEndsItsGesturesWhenItsLoopOrItsWindowGoes) {
    choose(Id::Pan);
    panel().toggleSelectedParameterLfo();
    panel().syncFooterPanVolumeFromLoop(0.5, -3.0);
    choose(Id::TapeBias);
    panel().dragSelectedParameter(0.0);
    // Replaces the window in the middle of two drags. The old one has to close its gestures and
    // give the pan its LFO back as it goes.
    reopenWindow();
    EXPECT_TRUE(lfoOf(loop, Id::Pan).enabled);
    EXPECT_EQ(host.heard["Tape Bias"], "( 2.0 )");

    panel().syncFooterPanVolumeFromLoop(-0.5, -3.0);
    rig->loops().deleteLoop(loop);
    // The loop no longer exists when the drag comes to rest, yet the host must still hear the
    // gesture end.
    tickAfter(0.25);
    EXPECT_EQ(host.heard["Pan"], "( 0.5 )( -0.5 )");
}

// A base class of its own because bases are built in order: the grid is there before the processor
// that looks for it, and goes after it.
struct WithGrid {
    SerialOscStandIn grid{{}};
};

struct SharedLoop : WithGrid, PanelRig {};

TEST_F(SharedLoop, EditsFromPanelHostGridAndScriptAllSurvive) {
    // The connection is made in the background, and a tap sent before it stands would be lost.
    ASSERT_TRUE(waitUntil([&] { return rig->grid().getConnectionState().connected; }));
    rig.render(0.01);
    JuceRuntimeHostApi script(rig.processor());
    const auto tapGrid = [&](int x, int y) {
        grid.key(x, y, true);
        grid.key(x, y, false);
        // The keys travel on another thread. Once they are delivered, one block lets the engine
        // act on them.
        ASSERT_TRUE(grid.awaitDelivery());
        rig.renderBlock(64);
    };

    choose(Id::Volume);
    press(-1);
    tapGrid(0, 3);
    tapGrid(7, 0); // The rate page's top right corner.
    // Each press by the panel comes after an edit from elsewhere. If the panel wrote back an old
    // copy of the parameters, it would undo that edit.
    press(-1);
    rig->getParameters()[hostParameterIndex(Id::TapeBias)]->setValue(0.75f);
    press(-1);
    zelk::LoopProps props;
    props.rv_send = 0.25;
    ASSERT_TRUE(script.setLoop(script.listLoops().value.front(), props).ok);
    rig.renderBlock(64);
    // Selecting the loop afresh makes the panel read it again before the last press.
    window->select(std::nullopt);
    window->select(loop);
    press(-1);
    rig.render(0.1);

    const ImportLoopParams params = rig.params(loop);
    // Four presses of -1 dB from 0 dB, with none lost in between.
    EXPECT_EQ(params.volumeDb, -4.0);
    EXPECT_EQ(params.playbackRate, 2.0);
    EXPECT_NEAR(params.tapeBias, 1.0, 1e-3);
    EXPECT_EQ(params.sendBus1, 0.25);
}

} // namespace
} // namespace vorn::test
