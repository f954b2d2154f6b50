/*
 * Sends key presses to a keyboard map of the fixture's own, which works on the rig's real loops,
 * and reads the outcome from the loops, the action ring and the tape lamps. Holds depend on two
 * things that the tests control: the rig's clock, and the `keyDown` field, which the map asks
 * through a callback whether a key is still down. Time passes only when a test advances it.
 */
#include "editor/keys/KeyboardMap.h"

#include "state/SettingsDirectory.h"
#include "support/EditorRig.h"

#include <gtest/gtest.h>

using namespace vorn;
using juce::KeyPress;
using ResultKind = ActionRingFeedback::ResultKind;

namespace {

struct Keys : testing::Test {
    // Returns whether the map used the key; false leaves it to the host.
    bool tap(int keyCode, juce::ModifierKeys modifiers = {}) {
        return keys.keyPressed({keyCode, modifiers, static_cast<juce::juce_wchar>(keyCode < 128 ? keyCode : 0)});
    }

    /// As X11 does it, which repeats a key by letting go of it for an instant.
    void hold(int keyCode, double seconds) {
        // Each round lets go and presses again with no time between, which must not break the
        // hold. The key is still down at the end, so a following `hold` of the same key goes on
        // with the same press until `release`.
        for (double held = 0.0; held < seconds; held += 0.03) {
            setKeyDown(0);
            setKeyDown(keyCode);
            tap(keyCode);
            rig.advanceClock(0.03);
            keys.updateActionFeedbackHold();
        }
    }

    // Lets enough time pass for the key's absence to count as a real release, not as a repeat.
    void release() {
        setKeyDown(0);
        rig.advanceClock(0.6);
        keys.updateActionFeedbackHold();
    }

    void setKeyDown(int keyCode) {
        keyDown = keyCode;
        keys.updateActionFeedbackHold();
    }

    std::size_t loopCount() { return rig->getLoopHandles().size(); }
    std::optional<VoiceHandle> selected() { return rig->mailbox().published()->activeLoop; }

    test::EditorRig rig;
    int keyDown = 0;
    ActionRingFeedback ring;
    ui::TapeTransport transport{rig->gate(), rig->mailbox(), rig->clock()};
    // Declared last, because it is built from the members above.
    ui::KeyboardMap keys{
        rig.processor(), rig.editor().loops(), transport, rig.editor().parameterPanel(), ring, [this](int keyCode) {
            return keyCode == keyDown;
        }};
};

} // namespace

TEST_F(Keys, LeaveToTheHostWhatTheyDoNotUse) {
    const auto shift = juce::ModifierKeys::shiftModifier;
    for (const int keyCode : {KeyPress::spaceKey, KeyPress::upKey, KeyPress::leftKey, KeyPress::deleteKey})
        EXPECT_FALSE(tap(keyCode, shift)) << keyCode;
    for (const int keyCode : {int{'8'}, int{'q'}, int{'s'}, KeyPress::F13Key, KeyPress::returnKey})
        EXPECT_FALSE(tap(keyCode)) << keyCode;
    EXPECT_TRUE(tap('L', shift));
    EXPECT_TRUE(tap('q')) << "now that the LFO is on";

    rig->loops().deleteLoop(rig.loop());
    // Without a loop there is nothing to clear or delete. The keys below are still taken, yet none
    // of them makes a loop.
    for (const int keyCode : {int{'x'}, KeyPress::backspaceKey})
        EXPECT_FALSE(tap(keyCode)) << keyCode;
    for (const int keyCode : {int{'p'}, int{'r'}, int{'3'}, int{'c'}, int{'v'}, KeyPress::F5Key})
        EXPECT_TRUE(tap(keyCode)) << keyCode;
    EXPECT_EQ(loopCount(), 0u);
}

TEST_F(Keys, PasteCopiesTheLatestCopyAndFunctionKeysCountTheLoopsThatExist) {
    tap('c');
    tap('v');
    rig.set(rig.loop(2), control::ParameterId::Pan, 0.5);
    // Loop 3 gets the pan set on loop 2, so a paste copies the loop pasted before it, not the one
    // that `c` was pressed on.
    tap('v');
    EXPECT_EQ(selected(), rig.loop(3));
    EXPECT_EQ(rig.params(rig.loop(3)).pan, 0.5);

    rig->loops().deleteLoop(rig.loop(1));
    tap(KeyPress::F1Key);
    // Loops 2 and 3 are left, so F1 means loop 2, and F3 finds no third loop and changes nothing.
    tap(KeyPress::F3Key);
    EXPECT_EQ(selected(), rig.loop(2));

    rig->loops().deleteLoop(rig.loop(3));
    // The loop to copy from is gone, so this adds none.
    tap('v');
    EXPECT_EQ(loopCount(), 1u);
}

TEST_F(Keys, AHoldActsOnlyAfterAWholeUnbrokenSecondOnOneLoop) {
    tap('n');
    hold(KeyPress::deleteKey, 0.5);
    EXPECT_NEAR(ring.hold().value().progress, 0.5, 0.02);
    release();
    EXPECT_FALSE(ring.isAnimating());

    // No hold here reaches a second: a change of key starts the count again, and so does F1 by
    // selecting another loop. The last 0.9 s does count, and the 0.15 s below completes it.
    hold(KeyPress::deleteKey, 0.9);
    hold('x', 0.9);
    hold(KeyPress::backspaceKey, 0.9);
    tap(KeyPress::F1Key);
    hold(KeyPress::backspaceKey, 0.9);
    EXPECT_EQ(loopCount(), 2u);

    hold(KeyPress::backspaceKey, 0.15);
    EXPECT_EQ(rig->getLoopHandles(), std::vector{rig.loop(2)});
    EXPECT_EQ(ring.result().value().words.top, "deleting");
    EXPECT_EQ(ring.result().value().kind, ResultKind::Success);

    tap(KeyPress::F1Key);
    // The key was never released after the deletion, so two more seconds belong to the same press.
    hold(KeyPress::backspaceKey, 2.0);
    EXPECT_EQ(loopCount(), 1u) << "one press deletes one loop";
}

TEST_F(Keys, ClearingStopsTheLoopAndErasesItsAudio) {
    tap('r');
    rig.render(0.2, test::sineSource(220.0));
    const auto isSilent = [&] { return std::ranges::all_of(rig.audio(rig.loop())->left(), std::logical_not()); };
    ASSERT_FALSE(isSilent());

    hold('x', 1.1);
    // Sound still comes in, and would fill the buffer again if the loop were still recording.
    rig.render(0.3, test::sineSource(220.0));
    EXPECT_TRUE(isSilent());
    EXPECT_EQ(transport.lamps(), ui::TapeTransport::Lamps{.stop = true});
}

TEST_F(Keys, AFailureStaysOnTheRingThoughTheKeyRepeats) {
    ASSERT_TRUE(getSettingsDirectory().getChildFile("presets.json").deleteFile());
    // A folder under the file's own name makes writing the presets fail.
    ASSERT_TRUE(getSettingsDirectory().getChildFile("presets.json/in the way").create());
    // The failure comes after one second; the repeats in the other 0.3 s must not replace it.
    hold('z', 1.3);
    EXPECT_EQ(ring.result().value().kind, ResultKind::Failure);
    release();

    hold('x', 0.9);
    // The loop vanishes mid-hold, so the clearing that falls due 0.1 s later must report a
    // failure.
    rig->loops().deleteLoop(rig.loop());
    hold('x', 0.2);
    EXPECT_EQ(ring.result().value().words.top, "clearing");
    EXPECT_EQ(ring.result().value().kind, ResultKind::Failure);
}
