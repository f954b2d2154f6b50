#pragma once

#include "editor/effects/ParticleSystem.h"

#include <optional>

/// The particles that stream behind a moving play head: the faster it goes, the more.
class LoopNotchTrailEffect {
public:
    void update(juce::Point<float> head, float dtSeconds);

    /// Forgets the motion, and drops every particle at once.
    void reset() { *this = {}; }

    const ParticleSystem& particles() const { return system; }

private:
    static constexpr std::size_t kMaxParticles = 1024;

    void emitAlong(juce::Line<float> segment, float dtSeconds);

    std::optional<juce::Point<float>> lastPoint;
    juce::Point<float> velocity;
    float emissionCarry = 0.0f;
    ParticleSystem system{kMaxParticles};
};
