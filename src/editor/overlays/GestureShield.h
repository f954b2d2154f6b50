#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::ui {

/// Lies over the whole window while work on the performance runs on other threads, and takes every click, wheel turn
/// and key that reaches it, so that none reaches the loops until that work has ended (the window refuses the keys that
/// it gets itself, and drops). It draws nothing: the window goes on showing
/// the loops as they move. Message thread.
class GestureShield final : public juce::Component {
public:
    GestureShield() {
        setWantsKeyboardFocus(true);
        setVisible(false);
    }

    /// Over `window`, which is its parent, taking the keys from it; and away again, giving them back.
    void raise(juce::Component& window) {
        setBounds(window.getLocalBounds());
        setVisible(true);
        toFront(false);
        if (window.hasKeyboardFocus(true))
            grabKeyboardFocus();
    }

    void lower(juce::Component& window) {
        const bool hadKeys = hasKeyboardFocus(false);
        setVisible(false);
        if (hadKeys)
            window.grabKeyboardFocus();
    }

    bool keyPressed(const juce::KeyPress&) override { return true; }
    bool keyStateChanged(bool) override { return true; }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void mouseMagnify(const juce::MouseEvent&, float) override {}
};

} // namespace vorn::ui
