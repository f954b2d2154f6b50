#include "support/EditorRig.h"
#include "support/MessageLoop.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vorn;
using namespace vorn::test;

namespace {

/// Puts the editor in a window of its own, and waits for the keyboard.
bool showOnScreen(VORNEditor& editor) {
    editor.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    return pumpMessagesUntil([&] {
        editor.grabKeyboardFocus();
        return editor.hasKeyboardFocus(true) && editor.getPeer()->isFocused();
    });
}

/// Lets every timer that is still running fire several times.
void pumpTimers() {
    bool done = false;
    juce::Timer::callAfterDelay(50, [&] { done = true; });
    ASSERT_TRUE(pumpMessagesUntil([&] { return done; }));
}

void xdotool(const std::string& command, const std::string& key) {
    ASSERT_TRUE(runProgram({"xdotool", command, key}).succeeded);
}

struct OpenGestures final : juce::AudioProcessorListener {
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++count; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { --count; }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    int count = 0;
};

struct EditorLifetime : testing::Test {
    void holdKey(const std::string& key) {
        ASSERT_TRUE(showOnScreen(rig.editor()));
        xdotool("keydown", key);
        ASSERT_TRUE(pumpMessagesUntil([&] { return rig.editor().ring().hold().has_value(); }));
    }

    OpenGestures gestures;
    EditorRig rig;
};

} // namespace

TEST_F(EditorLifetime, TwoInstancesOpenAndCloseWhileTheyRecord) {
    EditorRig other;
    const auto record = [](EditorRig& instance) {
        instance->gate().hold().recording().startRecordingForLoop(instance.loop());
        return std::jthread([&instance](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                instance.renderBlock(256, sineSource(220.0));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    };
    const std::jthread audio[] = {record(rig), record(other)};

    for (int round = 0; round < 20; ++round) {
        EditorRig& instance = round % 2 == 0 ? rig : other;
        ASSERT_TRUE(showOnScreen(instance.open()));
        const VoiceHandle passing = instance->loops().createLoopWithBufferFrames(4800).value();
        instance.editor().loops().selectLoop(passing);
        pumpTimers();
        instance->loops().deleteLoop(passing);
    }
    for (EditorRig* instance : {&rig, &other})
        EXPECT_TRUE(instance->view(instance->loop()).snapshot.isRecording);
}

TEST_F(EditorLifetime, ClosingInTheMiddleOfADragEndsTheHostsGestures) {
    rig->addListener(&gestures);
    for (const EditorRig::Point start : {EditorRig::Point(420.0f, 380.0f), {30.0f, 100.0f}}) {
        rig.open();
        rig.press(start);
        rig.dragTo(start.translated(40.0f, 40.0f));
        EXPECT_GT(gestures.count, 0);
        rig.close();
        EXPECT_EQ(gestures.count, 0);
        pumpTimers();
    }
}

TEST_F(EditorLifetime, ClosingInTheMiddleOfAHoldDropsTheAction) {
    holdKey("Delete");
    rig.close();
    rig.advanceClock(2.0);
    pumpTimers();
    xdotool("keyup", "Delete");
    EXPECT_EQ(rig->getLoopHandles().size(), 1u);
}

TEST_F(EditorLifetime, AKeyLetGoInAnotherWindowCancelsItsHold) {
    holdKey("Delete");
    EditorRig other;
    ASSERT_TRUE(showOnScreen(other.editor()));
    other.editor().loops().setSelectedLoop({});
    xdotool("keyup", "Delete");

    EXPECT_TRUE(pumpMessagesUntil([&] {
        rig.advanceClock(0.1);
        return !rig.editor().ring().hold();
    }));
    EXPECT_EQ(rig->getLoopHandles().size(), 1u);
}

TEST_F(EditorLifetime, ClosingTakesAnOpenFileDialogWithIt) {
    const auto dialogs = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); };
    for (const char* key : {"o", "i"}) {
        rig.open();
        holdKey(key);
        rig.advanceClock(1.1);
        ASSERT_TRUE(pumpMessagesUntil([&] { return !rig.editor().ring().hold(); }));
        xdotool("keyup", key);
        pumpTimers();
        EXPECT_EQ(dialogs(), 1);

        rig.close();
        pumpTimers();
        EXPECT_EQ(dialogs(), 0);
        EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
    }
}

TEST_F(EditorLifetime, ClosingDropsAValueThatIsBeingTyped) {
    ASSERT_TRUE(showOnScreen(rig.editor()));
    rig.click({800.0f, 745.0f}, 2);
    auto* field = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE(field, nullptr);
    field->setText("-20");

    rig.close();
    pumpTimers();
    EXPECT_EQ(rig.params(rig.loop()).volumeDb, 0.0);
}

TEST(WindowSetup, GivesTheApplicationsWindowItsSizeBack) {
    juce::Component window, editor;
    window.addChildComponent(editor);
    editor.setBounds(4, 60, 840, 760);
    for (const auto& [side, width, height] : {std::tuple{128, 848, 824}, {500, 500, 500}}) {
        window.setSize(side, side);
        ui::WindowSetup(true).restoreLostWindowSize(editor);
        EXPECT_EQ(window.getLocalBounds(), juce::Rectangle(width, height));
    }
}
