#pragma once

#include "editor/effects/LoopNotchTrailEffect.h"
#include "editor/loops/LoopContour.h"
#include "editor/style/EditorLookAndFeel.h"
#include "processor/PerformanceView.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/// The picture of one loop: a breathing contour as large as the loop is long, with its play heads and their trails.
/// It only draws; the container feeds it and handles the mouse. Message thread.
class Loop final : public juce::Component, public juce::Timer {
public:
    using Notch = vorn::PlayheadSnapshot;

    struct NotchState {
        juce::Point<float> position;
        float angle = 0.0f;
    };

    Loop(const vorn::LoopView& loop, const vorn::ui::EditorLookAndFeel& style);
    ~Loop() override;

    /// The length and the play position glide to their new values.
    void feed(const vorn::LoopView& loop);

    /// The selected loop is emphasised, and so is every loop while none is selected.
    void setEmphasised(bool shouldBeEmphasised) { emphasised = shouldBeEmphasised; }

    /// In the view's own coordinates, as it is drawn now.
    vorn::ui::LoopContour contour() const;
    NotchState computeNotchStateForPhase(double playPosition) const;

    /// The play position on show, from 0 at twelve o'clock to 1.
    double phase() const;
    std::size_t noteTrailBytes() const;

    void paint(juce::Graphics& g) override;
    void timerCallback() override;

    const vorn::VoiceHandle handle;

private:
    template <typename Visit>
    void forEachTrail(Visit&& visit) const;

    const Notch* activeHead() const;
    void updateTrails();
    void repaintDrawing();
    void paintSecondaryHeads(juce::Graphics& g, juce::Colour ink) const;
    void paintMainHead(juce::Graphics& g, juce::Colour ink) const;

    const vorn::ui::EditorLookAndFeel& look;
    const float shapeValue;
    bool emphasised = false;
    bool isRecording = false;
    bool pendingRecordStart = false;
    double playbackRate = 1.0;
    std::vector<Notch> notches;
    juce::SmoothedValue<double> lengthSeconds{1.0};
    juce::SmoothedValue<double> turns; ///< The phase, unwrapped so that it glides the shorter way round.
    double animationSeconds = 0.0;
    LoopNotchTrailEffect mainTrail;
    LoopNotchTrailEffect crossfadeTrail;
    std::map<std::uint8_t, LoopNotchTrailEffect> noteTrails;
    juce::Rectangle<int> drawnArea; ///< In the container.
};
