/*
 * Keeps one child view per engine loop and turns mouse presses into selections, jumps and drags.
 * Each reconcile pass drops views whose loop is gone, adds and feeds the others, places them, and
 * then adopts the active loop from the mailbox. The mailbox therefore has the last word on
 * selection, and a choice made here is written to it before it is shown. The mouse state starts at
 * a press, is read by drags and cleared on release; while a loop is dragged, reconciling leaves
 * its position alone.
 */
#include "editor/loops/LoopManager.h"

#include "editor/loops/PanVolumeMap.h"

#include <algorithm>

using vorn::VoiceHandle;

namespace {

constexpr int kTickMs = 16;
constexpr int kLargestViewSide = 512;
constexpr float kContourGrabPixels = 12.0f;
constexpr float kOutsideDragPixels = 8.0f;
constexpr double kLongestBlockSeconds = 0.25;

juce::Point<float> centreOf(const Loop& view) {
    return view.getBounds().toFloat().getCentre();
}

} // namespace

LoopManager::LoopManager(vorn::Gate& engineGate, vorn::ControlMailbox& controlMailbox, const vorn::WallClock& wallClock,
                         const vorn::ui::EditorLookAndFeel& style)
    : gate(engineGate), mailbox(controlMailbox), clock(wallClock), look(style) {
    startTimer(kTickMs);
}

void LoopManager::reconcileLoops() {
    timing.beginPass();
    const auto performance = gate.view();
    const auto controls = mailbox.published();
    // Views without a loop go first, so that the selection below can't settle on one of them.
    std::erase_if(loops, [&](const auto& view) { return !performance->loops.find(view->handle); });

    // At least 1, since the component may still have no size when a pass runs.
    const int side = std::clamp(std::min(getWidth(), getHeight()), 1, kLargestViewSide);
    // Pan and volume glide only as audio is rendered. Without any, a loop is shown where it will be.
    const bool glides = isAudioRunning(performance->timelineSample);
    for (const vorn::LoopView& loop : performance->loops) {
        Loop* view = viewOf(loop.handle);
        if (!view) {
            view = loops.emplace_back(std::make_unique<Loop>(loop, look)).get();
            addAndMakeVisible(view);
        }
        // The size comes before the position, because positionLoopAt() centres the view by its
        // current bounds.
        view->setSize(side, side);
        view->feed(loop);
        if (const vorn::LoopControlEntry* entry = controls->loops.find(loop.handle); entry && !glides)
            syncPositionFromPanVolume(*view, entry->state.params.pan, entry->state.params.volumeDb);
        else
            syncPositionFromPanVolume(*view, loop.snapshot.panCurrent, loop.snapshot.volumeDbCurrent);
    }
    showSelection(controls->activeLoop);
    timing.endPass(loops.size());
}

// Remembers the timeline position between passes. Audio counts as running until the position has
// stood still for a quarter of a second, so a tick that falls between two blocks doesn't make the
// loops leap to their targets.
bool LoopManager::isAudioRunning(std::uint64_t timelineSample) {
    if (std::exchange(lastTimelineSample, timelineSample) != timelineSample)
        lastAudioSeconds = clock();
    return clock() - lastAudioSeconds < kLongestBlockSeconds;
}

void LoopManager::selectLoop(VoiceHandle loop) {
    // Brings in a loop that was created since the last tick, which would otherwise have no view
    // and be ignored.
    reconcileLoops();
    if (viewOf(loop))
        setSelectedLoop(loop);
}

void LoopManager::setSelectedLoop(std::optional<VoiceHandle> loop) {
    if (loop == selectedLoop)
        return;
    // The mailbox must be told, or a later pass would put its old active loop back.
    mailbox.setActiveLoop(loop);
    showSelection(loop);
    if (onSelectionChanged)
        onSelectionChanged();
}

void LoopManager::showSelection(std::optional<VoiceHandle> loop) {
    Loop* selected = viewOf(loop);
    // A handle without a view counts as no selection, and then every view is emphasised.
    selectedLoop = selected ? loop : std::nullopt;
    for (const auto& view : loops)
        view->setEmphasised(!selected || view.get() == selected);
    // Reorders only when needed, as this runs on each tick. The false leaves the keyboard focus
    // where it is.
    if (selected && selected != getChildren().getLast())
        selected->toFront(false);
}

Loop* LoopManager::viewOf(std::optional<VoiceHandle> loop) const {
    const auto found = std::ranges::find_if(loops, [&](const auto& view) { return view->handle == loop; });
    return found == loops.end() ? nullptr : found->get();
}

void LoopManager::syncPositionFromPanVolume(Loop& view, double pan, double volumeDb) {
    // A pass during a drag must not pull the view out from under the mouse.
    if (view.handle != draggedLoop)
        positionLoopAt(view, getLocalBounds().toFloat().getRelativePoint(vorn::ui::widthOfPan(pan),
                                                                         vorn::ui::heightOfVolumeDb(volumeDb)));
}

juce::Point<float> LoopManager::positionLoopAt(Loop& view, juce::Point<float> centre) {
    const juce::Point<float> inside = getLocalBounds().toFloat().getConstrainedPoint(centre);
    view.setTopLeftPosition((inside - view.getLocalBounds().toFloat().getCentre()).roundToInt());
    // The unrounded point is returned, so that pan and volume don't move in whole-pixel steps.
    return inside;
}

Loop* LoopManager::viewAt(juce::Point<float> position) const {
    Loop* nearest = nullptr;
    for (const auto& view : loops) {
        const float distance = position.getDistanceFrom(centreOf(*view));
        const bool isHit = distance <= 1.25f * view->contour().radius + 10.0f;
        // Where views overlap, the nearest centre wins, whatever their drawing order.
        if (isHit && (!nearest || distance < position.getDistanceFrom(centreOf(*nearest))))
            nearest = view.get();
    }
    return nearest;
}

bool LoopManager::jumpIfOnContour(const Loop& view, juce::Point<float> position) {
    const juce::Point<float> offset = position - centreOf(view);
    const float contourRadius = view.contour().radiusAt(std::atan2(offset.y, offset.x));
    if (std::abs(offset.getDistanceFromOrigin() - contourRadius) > kContourGrabPixels)
        return false;

    // Turns run clockwise from the top: a press at the right gives 0.25, and one at the left gives
    // -0.25, which the floor wraps to 0.75.
    const double turns = std::atan2(offset.x, -offset.y) / juce::MathConstants<double>::twoPi;
    return gate.hold().engine().cutToNormalizedPosition(view.handle, turns - std::floor(turns)).ok();
}

void LoopManager::mouseMove(const juce::MouseEvent& event) {
    if (onMouseMove)
        onMouseMove(event);
}

void LoopManager::mouseDown(const juce::MouseEvent& event) {
    // Ends whatever gesture is still open, so that each press starts from a clear state.
    mouseUp(event);
    if (onMouseDownIntercept && onMouseDownIntercept(event))
        return;

    reconcileLoops();
    const Loop* view = viewAt(event.position);
    if (!view) {
        if (event.getNumberOfClicks() > 1)
            setSelectedLoop(std::nullopt);
        else
            outsideDrag = OutsideDrag::Armed;
    } else if (view->handle != selectedLoop || !jumpIfOnContour(*view, event.position)) {
        // Reached when the loop wasn't selected yet, the press was off its contour, or the engine
        // refused the jump. A jump that succeeds starts no drag.
        draggedLoop = view->handle;
        // Keeps the distance between the pointer and the centre, so that the view doesn't hop when
        // the drag begins.
        dragOffset = centreOf(*view) - event.position;
        setSelectedLoop(draggedLoop);
    }
}

void LoopManager::mouseDrag(const juce::MouseEvent& event) {
    // The fractions below divide by the width and height.
    if (getWidth() <= 1 || getHeight() <= 1)
        return;
    // Once active, the drag stays so even if the pointer returns to where it was pressed.
    if (outsideDrag == OutsideDrag::Armed &&
        event.position.getDistanceFrom(event.mouseDownPosition) >= kOutsideDragPixels)
        outsideDrag = OutsideDrag::Active;

    if (outsideDrag == OutsideDrag::Active && onOutsideDrag)
        onOutsideDrag(std::clamp(double{event.position.y} / getHeight(), 0.0, 1.0));
    else if (Loop* view = viewOf(draggedLoop))
        dragLoop(*view, event.position);
}

void LoopManager::dragLoop(Loop& view, juce::Point<float> position) {
    const juce::Point<double> centre = positionLoopAt(view, position + dragOffset).toDouble();
    // The grid or a script may have chosen another loop since the last tick, and the move would be given to that one.
    const bool isStillSelected = view.handle == mailbox.published()->activeLoop;
    // In a window 800 wide, a centre at x = 600 is a fraction of 0.75 and a pan of 0.5.
    if (isStillSelected && onLoopMoved)
        onLoopMoved(vorn::ui::panAtWidth(centre.x / getWidth()), vorn::ui::volumeDbAtHeight(centre.y / getHeight()));
}

void LoopManager::mouseUp(const juce::MouseEvent&) {
    draggedLoop.reset();
    // The state is cleared before the callback runs, and a press that never travelled far enough
    // ends without one.
    if (std::exchange(outsideDrag, OutsideDrag::None) == OutsideDrag::Active && onOutsideDragEnded)
        onOutsideDragEnded();
}
