#pragma once

#include "editor/VORNEditor.h"
#include "support/ProcessorRig.h"

#include <memory>
#include <string>

namespace vorn::test {

/// A processor with its editor open, but in no window. The help has been dismissed. Time passes, and the timers tick,
/// only in `run`.
class EditorRig : public ProcessorRig {
public:
    using Point = juce::Point<float>;

    explicit EditorRig(juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3);

    /// Closes the editor that is open, and opens another.
    VORNEditor& open(const std::string& uiScale = "1");
    void close() { window.reset(); }
    VORNEditor& editor() { return *window; }

    /// What all the timers do in 16 ms.
    void tick();
    /// Plays and ticks.
    void run(double seconds, const Source& input = {});

    void press(Point point, int clicks = 1);
    void dragTo(Point point);
    void release();
    void click(Point point, int clicks = 1);
    void hover(Point point);

    juce::Button& button(const juce::String& name);
    juce::Image paint();

    /// A loop of a tone that swells and fades, playing at that place.
    VoiceHandle addPlayingLoop(double seconds, double pan = 0.0, double volumeDb = 0.0);
    /// Replaces the loops with sixteen that play, of many lengths and all over the window.
    void fillWithPlayingLoops();

private:
    juce::MouseEvent mouseEvent(Point point, int clicks = 1);

    std::unique_ptr<VORNEditor> window;
    Point pressedAt;
};

} // namespace vorn::test
