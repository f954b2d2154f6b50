#pragma once

#include "editor/loops/Loop.h"
#include "editor/loops/SnapshotTiming.h"
#include "processor/Gate.h"
#include "processor/WallClock.h"
#include "processor/control/ControlMailbox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// Fills the window with one view for each loop, placed by its pan and volume, and turns the mouse into selections,
/// jumps and drags. The selected loop is the processor's active one, whoever chose it. Message thread.
class LoopManager final : public juce::Component, public juce::SettableTooltipClient, public juce::Timer {
public:
    LoopManager(vorn::Gate& gate, vorn::ControlMailbox& mailbox, const vorn::WallClock& clock,
                const vorn::ui::EditorLookAndFeel& look);

    /// Mirrors the processor's loops and its active loop now, as the timer does every 16 ms.
    void reconcileLoops();

    /// Does nothing for a loop that does not exist.
    void selectLoop(vorn::VoiceHandle loop);
    void setSelectedLoop(std::optional<vorn::VoiceHandle> loop);
    std::optional<vorn::VoiceHandle> getSelectedLoopHandle() const { return selectedLoop; }
    bool hasSelectedLoop() const { return selectedLoop.has_value(); }

    Loop* viewOf(std::optional<vorn::VoiceHandle> loop) const;

    /// The selection has been changed here, rather than by the grid, a script or a load.
    std::function<void()> onSelectionChanged;
    /// The selected loop's view has been dragged.
    std::function<void(double pan, double volumeDb)> onLoopMoved;
    /// A press outside every loop is being dragged; the height runs from 0 at the top to 1.
    std::function<void(double heightFraction)> onOutsideDrag;
    std::function<void()> onOutsideDragEnded;
    /// Asked first on every press, and returns true to keep it.
    std::function<bool(const juce::MouseEvent&)> onMouseDownIntercept;
    std::function<void(const juce::MouseEvent&)> onMouseMove;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override { mouseMove(event); }
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void resized() override { reconcileLoops(); }
    void timerCallback() override { reconcileLoops(); }

private:
    enum class OutsideDrag { None, Armed, Active };

    void showSelection(std::optional<vorn::VoiceHandle> loop);
    bool isAudioRunning(std::uint64_t timelineSample);
    void syncPositionFromPanVolume(Loop& view, double pan, double volumeDb);
    juce::Point<float> positionLoopAt(Loop& view, juce::Point<float> centre);
    Loop* viewAt(juce::Point<float> position) const;
    bool jumpIfOnContour(const Loop& view, juce::Point<float> position);
    void dragLoop(Loop& view, juce::Point<float> position);

    vorn::Gate& gate;
    vorn::ControlMailbox& mailbox;
    const vorn::WallClock& clock;
    const vorn::ui::EditorLookAndFeel& look;
    std::vector<std::unique_ptr<Loop>> loops;
    std::optional<vorn::VoiceHandle> selectedLoop;
    std::optional<vorn::VoiceHandle> draggedLoop;
    juce::Point<float> dragOffset;
    OutsideDrag outsideDrag = OutsideDrag::None;
    std::uint64_t lastTimelineSample = 0;
    double lastAudioSeconds = 0.0;
    vorn::ui::SnapshotTiming timing;
};
