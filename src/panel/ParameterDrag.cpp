/*
 * A movement turns the pointer's height into a value and parks it in the footer's
 * valueUnderPointer, where it shows at once. Publishing takes it out of there and hands it to
 * ParameterEditing, immediately for most parameters and at intervals for window parameters.
 */
#include "panel/ParameterDrag.h"

#include "panel/rules/DragValue.h"

namespace vorn::panel {
namespace {

constexpr double kWindowPublishIntervalSeconds = 0.125;

} // namespace

ParameterDrag::ParameterDrag(FooterModel& footerModel, ParameterEditing& parameterEditing, HostReporter& hostReporter,
                             const WallClock& wallClock)
    : footer(footerModel), editing(parameterEditing), host(hostReporter), clock(wallClock) {}

void ParameterDrag::move(ParameterId id, double heightFraction) {
    if (!gesture || id != dragged || footer.selectedLoop() != draggedLoop) {
        // Must run before `dragged` and `draggedLoop` are overwritten, since it publishes the old
        // drag's last value under them.
        end();
        gesture.emplace(host, id);
        dragged = id;
        draggedLoop = footer.selectedLoop();
        nextWindowPublishSeconds = clock();
    }
    footer.valueUnderPointer =
        draggedValue(id, heightFraction, footer.parameterRange(id), BeatGrid(footer.globalValues()));
    publishIfDue();
}

void ParameterDrag::publishIfDue() {
    // The footer shows the parked value for its selected parameter, so a value of any other
    // parameter cannot wait there. For a window parameter published at 10.0, the next is due at
    // 10.125.
    if (!isWindowParameter(dragged) || clock() >= nextWindowPublishSeconds || footer.selectedParameterId() != dragged)
        publish();
}

void ParameterDrag::end() {
    publish();
    gesture.reset();
}

void ParameterDrag::publish() {
    const std::optional<double> value = std::exchange(footer.valueUnderPointer, std::nullopt);
    // A value worked out for one loop is dropped, not applied to another, when the selection has
    // changed.
    if (!value || footer.selectedLoop() != draggedLoop)
        return;
    editing.setParameterValue(dragged, *value);
    nextWindowPublishSeconds = clock() + kWindowPublishIntervalSeconds;
}

} // namespace vorn::panel
