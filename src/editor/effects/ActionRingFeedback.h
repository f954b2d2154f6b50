#pragma once

#include "editor/effects/ParticleSystem.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>

namespace vorn::ui {
class EditorLookAndFeel;
}

/// The wobbling ring in the footer: it fills while a key is held, and flashes when an action has ended.
class ActionRingFeedback {
public:
    enum class ResultKind : std::uint32_t { Success, Failure };

    struct Words {
        juce::String top;
        juce::String bottom;
    };

    struct Hold {
        Words words;
        float progress = 0.0f;
    };

    struct Result {
        Words words;
        ResultKind kind = ResultKind::Success;
        float elapsedSeconds = 0.0f;
    };

    /// Puts the ring in the top right corner of the footer's right-hand column.
    void placeIn(juce::Rectangle<int> footerColumn);

    /// Ends a result on show.
    void startHold(Words words);
    void setHoldProgress(float progress);
    void endHold() { activeHold.reset(); }

    /// With a burst of particles. A hold goes on, and hides the result while it lasts.
    void showResult(Words words, ResultKind kind);

    void advance(float dtSeconds);
    bool isAnimating() const { return activeHold || activeResult || !particles.empty(); }
    void draw(juce::Graphics& g, const vorn::ui::EditorLookAndFeel& look) const;

    /// Angles in radians, clockwise from three o'clock.
    juce::Path buildWavyArc(float startAngle, float endAngle, juce::Point<float> centre, float radius) const;

    const std::optional<Hold>& hold() const { return activeHold; }
    const std::optional<Result>& result() const { return activeResult; }

private:
    static constexpr std::size_t kMaxParticles = 768;

    void drawWords(juce::Graphics& g, const vorn::ui::EditorLookAndFeel& look, const Words& words,
                   float diameter) const;

    std::optional<Hold> activeHold;
    std::optional<Result> activeResult;
    juce::Rectangle<float> area;
    ParticleSystem particles{kMaxParticles};
    float timeSeconds = 0.0f;
};
