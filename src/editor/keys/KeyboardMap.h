#pragma once

#include "editor/header/TapeTransport.h"
#include "editor/keys/HoldToConfirm.h"
#include "editor/loops/LoopManager.h"
#include "panel/ParameterPanel.h"

#include <functional>
#include <optional>

class VORNProcessor;

namespace vorn::ui {

/// What each key does. Message thread.
class KeyboardMap {
public:
    KeyboardMap(VORNProcessor& processor, LoopManager& loopManager, TapeTransport& transport,
                panel::ParameterPanel& parameters, ActionRingFeedback& ring, HoldToConfirm::IsKeyDown isKeyDown);

    /// False for a key that is left to the host.
    bool keyPressed(const juce::KeyPress& key);

    /// Every tick and key change: advances, cancels or carries out the action whose key is being held.
    void updateActionFeedbackHold();
    bool isHolding() const { return holds.isActive(); }

    std::function<void()> onThemeKey;
    std::function<void()> onHelpKey;

private:
    bool handleCharacter(juce::juce_wchar character);
    bool handlePanelCharacter(juce::juce_wchar character);
    bool handleUnmodifiedKey(int keyCode);
    void selectLoopAt(std::size_t position);
    void selectIfMade(std::optional<VoiceHandle> loop);
    void pasteLoop();
    bool startHold(ActionHoldKind kind);
    bool startHoldOnSelectedLoop(ActionHoldKind kind);
    void carryOut(HoldToConfirm::Action action);
    bool clearLoopAudio(VoiceHandle loop);

    VORNProcessor& processor;
    LoopManager& loopManager;
    TapeTransport& transport;
    panel::ParameterPanel& parameters;
    ActionRingFeedback& ring;
    HoldToConfirm holds;
    std::optional<VoiceHandle> copySourceLoop;
};

} // namespace vorn::ui
