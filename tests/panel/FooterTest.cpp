/*
 * Checks which rows the footer offers, what it shows, and how the Ctrl overlay chooses among them.
 * Rows come and go with the loops, the selection and the quantising, and the footer notices such
 * outside changes at a window tick, so a test ticks before it reads the text.
 */
#include "panel/PanelRig.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;

struct Footer : PanelRig {
    // Moves first and then notes the name, so the row it starts from is not in the list.
    std::vector<std::string> namesMet(int direction, int count) {
        std::vector<std::string> names;
        for (int step = 0; step < count; ++step) {
            panel().advanceSelectedParameter(direction);
            names.push_back(footer().parameterName(footer().selectedParameterId()).toStdString());
        }
        return names;
    }

    VoiceHandle addLoop(int number) {
        return rig->loops().createLoopWithBufferFrames(4800, nullptr, {}, {}, number).value();
    }

    // Returns what the overlay reports: true if something changed, false when the pointer is still
    // in the same cell.
    bool pointAtCell(int cell) {
        return panel().ctrlOverlay().update(true, panel().ctrlOverlay().cellBounds(cell).getCentre());
    }
};

TEST_F(Footer, OffersAnInputRowForEachOtherLoopUnderThatLoopsNumber) {
    addLoop(5);
    const VoiceHandle nine = addLoop(9);
    // Going back from Volume wraps round to the end of the list, so the rows appear in reverse.
    EXPECT_THAT(namesMet(-1, 3), ElementsAre("Input Loop 9", "Input Loop 5", "Input Live"));
    EXPECT_THAT(namesMet(1, 2), ElementsAre("Input Loop 5", "Input Loop 9"));
    press(1, 3);
    // Loop numbers start at 1 and the array at 0, so loop 9 is at index 8.
    EXPECT_EQ(rig.params(loop).loopInputPercentByLoopNumber[8], 3.0);

    // The chosen row goes with its loop, and the footer falls back to Volume.
    rig->loops().deleteLoop(nine);
    window->tick();
    EXPECT_EQ(footerText(), "Volume\n0.0dB");
}

TEST_F(Footer, OffersTheTempoOnlyWhileQuantised) {
    window->select(std::nullopt);
    EXPECT_EQ(footerText(), "Preset (hold z to save)\nPreset 01");
    EXPECT_THAT(namesMet(1, 2), ElementsAre("Quantize Resolution", "Global LFO"));
    rig.setGlobal(Id::QuantizeResolution, 4);
    // One step back from Global LFO now meets the tempo, which was skipped on the way there.
    EXPECT_THAT(namesMet(-1, 1), ElementsAre("Quantize BPM"));
    rig.setGlobal(Id::QuantizeResolution, 0);
    window->tick();
    EXPECT_EQ(footerText(), "Quantize Resolution\nUNQUANTIZED");
}

TEST_F(Footer, ShowsAChangeMadeElsewhereAtTheNextTickAndOtherwiseDoesNotRepaint) {
    choose(Id::Rate);
    // Uses up the repaint that the choice itself may cause, so that the count starts clean.
    window->tick();
    window->repaints = 0;
    rig.render(0.05);
    window->tick();
    EXPECT_EQ(window->repaints, 0);

    rig.set(loop, Id::Rate, 0.5);
    window->tick();
    EXPECT_EQ(window->repaints, 1);
    EXPECT_EQ(footerText(), "Rate\n0.50 (-12.0 st)");
}

TEST_F(Footer, FollowsTheLoopThatAnotherHandMakesActiveAndLeavesItAlone) {
    type(Id::LoopLength, "3");
    choose(Id::LoopStart);
    panel().dragSelectedParameter(1.0);
    // Stands for a start of 1 s in the first loop. It must not be delivered to the loop that
    // becomes active meanwhile, whose start stays at 0.2 s.
    panel().dragSelectedParameter(0.0); // Held back for now.
    const VoiceHandle other = rig->loops().createLoopWithBufferFrames(96000, nullptr, 0.5, 0.2).value();
    rig->mailbox().setActiveLoop(other);
    rig.render(0.2);
    window->tick();
    EXPECT_EQ(window->selection, other);
    EXPECT_EQ(footerText(), "Loop Start\n0.2s");
}

TEST_F(Footer, TheCtrlOverlaySelectsTheParameterUnderThePointer) {
    panel::CtrlOverlay& overlay = panel().ctrlOverlay();
    overlay.updateCellBounds(840, 760);
    // The square is the shorter side less 8 at each edge, 760 - 16 = 744, and is centred across:
    // (840 - 744) / 2 = 48.
    EXPECT_EQ(overlay.panelBounds(), juce::Rectangle(48.0f, 8.0f, 744.0f, 744.0f));
    // Six cells to a row, so cell 8 is the third in the second row. With a border of 20 and a
    // pitch of 119, it lies at 48 + 20 + 2 * 119 = 306 and 8 + 20 + 119 = 147.
    EXPECT_EQ(overlay.cellBounds(8), juce::Rectangle(306.0f, 147.0f, 109.0f, 109.0f));

    EXPECT_TRUE(pointAtCell(8));
    EXPECT_FALSE(pointAtCell(8));
    pointAtCell(32); // A spare cell.
    EXPECT_EQ(footer().selectedParameterId(), Id::RecordKeepFrequency);

    window->select(std::nullopt);
    pointAtCell(18);
    pointAtCell(2); // The tempo, while unquantised.
    EXPECT_EQ(footer().selectedParameterId(), Id::RateScale);

    // Letting go of Ctrl is a change, but the cell under the pointer is no longer chosen.
    EXPECT_TRUE(overlay.update(false, overlay.cellBounds(7).getCentre()));
    EXPECT_EQ(footer().selectedParameterId(), Id::RateScale);

    // The margins would leave only 24, but the panel does not shrink below 61, even if that is
    // wider than the window.
    overlay.updateCellBounds(40, 40);
    EXPECT_EQ(overlay.panelBounds().getWidth(), 61.0f);
}

} // namespace
} // namespace vorn::test
