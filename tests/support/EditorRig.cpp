/*
 * Drives a real editor by hand: mouse events are built here and passed straight to the handlers of
 * the loops view, and timer callbacks are called directly, in step with rendered audio. A gesture
 * runs from press through dragTo to release, and press stores the point that the later events
 * refer back to. These calls act on the editor that open made last, so after close another open
 * must come first.
 */
#include "support/EditorRig.h"

#include "editor/UiSettings.h"
#include "editor/loops/PanVolumeMap.h"
#include "support/ScopedEnvironmentVariable.h"

#include <stdexcept>

namespace vorn::test {
namespace {

constexpr double kTickSeconds = 0.016;

} // namespace

EditorRig::EditorRig(juce::AudioProcessor::WrapperType wrapper) : ProcessorRig(kEngineSampleRate, 128, wrapper) {
    // This is saved before the editor is built, so that the editor can find it when it starts.
    ui::saveHelpDismissed();
    open();
}

VORNEditor& EditorRig::open(const std::string& uiScale) {
    // The variable is set only until this method returns, which covers the construction of the
    // editor.
    const ScopedEnvironmentVariable scale("VORN_UI_SCALE", uiScale);
    // The old editor must go first. Assigning over it would build the new one while the old one
    // was still attached to the processor.
    close();
    window = std::make_unique<VORNEditor>(processor());
    window->setVisible(true);
    return *window;
}

void EditorRig::tick() {
    window->loops().timerCallback();
    // The loop views tick twice for each tick of the others, once per 8 ms. The cast relies on
    // every child of the loops view being a Loop.
    for (int half = 0; half < 2; ++half)
        for (juce::Component* view : window->loops().getChildren())
            static_cast<Loop*>(view)->timerCallback();
    window->timerCallback();
}

void EditorRig::run(double seconds, const Source& input) {
    // Time advances in whole ticks and rounds up: 0.05 s takes four steps, which is 0.064 s.
    for (double done = 0.0; done < seconds; done += kTickSeconds) {
        render(kTickSeconds, input);
        tick();
    }
}

juce::MouseEvent EditorRig::mouseEvent(Point point, int clicks) {
    juce::Component* target = &window->loops();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            point,
            juce::ModifierKeys::leftButtonModifier,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            target,
            target,
            {},
            pressedAt,
            {},
            clicks,
            point != pressedAt};
}

void EditorRig::press(Point point, int clicks) {
    // The point is stored before the event is built, so the press itself does not count as
    // dragged.
    pressedAt = point;
    window->loops().mouseDown(mouseEvent(point, clicks));
}

void EditorRig::dragTo(Point point) {
    window->loops().mouseDrag(mouseEvent(point));
}

void EditorRig::release() {
    window->loops().mouseUp(mouseEvent(pressedAt));
}

void EditorRig::click(Point point, int clicks) {
    press(point, clicks);
    release();
}

void EditorRig::hover(Point point) {
    window->loops().mouseMove(mouseEvent(point));
}

juce::Button& EditorRig::button(const juce::String& name) {
    // Only the grandchildren of the window are searched, and the first match wins. A match that is
    // not a button makes the cast throw.
    for (const juce::Component* child : window->getChildren())
        for (juce::Component* candidate : child->getChildren())
            if (candidate->getName() == name)
                return dynamic_cast<juce::Button&>(*candidate);
    throw std::invalid_argument("There is no button named " + name.toStdString());
}

juce::Image EditorRig::paint() {
    return window->createComponentSnapshot(window->getLocalBounds());
}

VoiceHandle EditorRig::addPlayingLoop(double seconds, double pan, double volumeDb) {
    // Dividing by the length gives 2.3 cycles of swell in any loop, for example 0.575 Hz over 4 s.
    const Source tone = sineSource(221.3), swell = sineSource(2.3 / seconds, 1.0);
    const VoiceHandle added = addLoopOf(seconds, [&](std::int64_t frame) { return tone(frame) * swell(frame); });
    set(added, control::ParameterId::Pan, pan);
    set(added, control::ParameterId::Volume, volumeDb);
    play(added);
    return added;
}

void EditorRig::fillWithPlayingLoops() {
    for (const VoiceHandle old : processor().getLoopHandles())
        processor().loops().deleteLoop(old);
    constexpr double kLengthsSeconds[kMaxLoops] = {4, 60, 1, 8, 16, 0.5, 30, 2, 2, 12, 4, 60, 24, 1, 8, 6};
    // The loops fill a grid of four by four. Index 5 falls in column 1 and row 1, at 0.17 + 0.22 =
    // 0.39 of the width and 0.22 + 0.18 = 0.40 of the height, which the maps turn into pan and
    // volume.
    for (int index = 0; index < kMaxLoops; ++index)
        addPlayingLoop(kLengthsSeconds[index], ui::panAtWidth(0.17 + 0.22 * (index % 4)),
                       ui::volumeDbAtHeight(0.22 + 0.18 * (index / 4)));
}

} // namespace vorn::test
