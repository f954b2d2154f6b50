#pragma once

#include "editor/WindowSetup.h"
#include "editor/effects/ActionRingFeedback.h"
#include "editor/header/HeaderButtons.h"
#include "editor/header/LoadDisplay.h"
#include "editor/keys/KeyboardMap.h"
#include "editor/loops/LoopManager.h"
#include "editor/overlays/FooterWaveform.h"
#include "editor/overlays/GestureShield.h"
#include "editor/overlays/HelpOverlay.h"
#include "editor/overlays/InlineValueField.h"
#include "panel/ParameterPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VORNProcessor;

/// The plug-in's window. It owns the classes that make it up, hands them the mouse, the keys and drops, and ticks them
/// every 16 ms. Ticking and painting read only what the processor has published, and so never wait for the audio.
///
/// Apart from selecting a loop, and the stand-alone application's start-up preset, opening and closing it changes
/// nothing in the performance. Message thread.
class VORNEditor final : public juce::AudioProcessorEditor,
                         public juce::FileDragAndDropTarget,
                         public juce::TextDragAndDropTarget,
                         public juce::Timer,
                         private vorn::panel::PanelOwner {
public:
    explicit VORNEditor(VORNProcessor& owner);
    ~VORNEditor() override;

    void toggleTheme();

    LoopManager& loops() { return loopManager; }
    vorn::panel::ParameterPanel& parameterPanel() { return parameters; }
    vorn::ui::HelpOverlay& help() { return helpOverlay; }
    ActionRingFeedback& ring() { return actionRing; }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void timerCallback() override;

    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusGained(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    bool isInterestedInTextDrag(const juce::String& text) override;
    void textDropped(const juce::String& text, int x, int y) override;

private:
    void showLoopSelection() override;
    void showActionFeedbackResult(const juce::String& topWord, const juce::String& bottomWord,
                                  vorn::panel::Outcome outcome) override;
    void saveLastPresetIndex(int index) override;
    void repaintPanel() override;
    void setBusy(bool busy) override;
    void showBusyMessage(const juce::String& text) override;

    void connectLoopManager();
    void connectButtonsAndKeys();
    void setWindowSize();
    void refreshHeader();
    void selectFirstLoopIfNoneIsActive();

    bool interceptMouseDown(const juce::MouseEvent& event);
    void updateCursorAndTooltip(const juce::MouseEvent& event);
    bool windowHasFocus() const;
    void forgetModifiersReleasedElsewhere();
    bool updateCtrlParamOverlayState();
    void animateActionRing(double nowSeconds);
    void animateHelp(double nowSeconds);
    void refreshFooterWaveform(double nowSeconds);
    vorn::panel::FooterTextLayout footerLayout() const;

    VORNProcessor& instrument;
    const vorn::ui::WindowSetup setup;
    std::optional<double> lastTickSeconds;

    // Each of these uses only those above it, and so is destroyed before them.
    vorn::ui::EditorLookAndFeel look{setup.uiScale};
    const vorn::ui::Icons icons;
    ActionRingFeedback actionRing;
    vorn::ui::LoadDisplay load;
    vorn::ui::HelpOverlay helpOverlay;
    vorn::ui::FooterWaveform waveform;
    vorn::ui::TapeTransport transport;
    LoopManager loopManager;
    vorn::ui::HeaderButtons header;
    vorn::panel::ParameterPanel parameters{instrument, *this};
    vorn::ui::InlineValueField valueField{parameters, look};
    vorn::ui::KeyboardMap keyboard;
    juce::TooltipWindow tooltipWindow;
    vorn::ui::GestureShield gestureShield;
    juce::String busyMessage;
};
