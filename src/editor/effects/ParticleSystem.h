#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <span>
#include <vector>

/// Specks that fly straight on and fade. It holds memory only while it has some.
class ParticleSystem {
public:
    struct Particle {
        float x = 0.0f;
        float y = 0.0f;
        float vx = 0.0f; ///< Pixels per second.
        float vy = 0.0f;
        float life = 1.0f; ///< Also its opacity.
    };

    explicit ParticleSystem(std::size_t limit) : maxParticles(limit) {}

    /// When the system is full, the oldest makes room.
    void addParticle(const Particle& particle);
    void update(float dtSeconds);

    /// `origin` is where the top left of `g` lies among the particles.
    void draw(juce::Graphics& g, juce::Colour colour, juce::Point<float> origin = {}) const;

    /// All that `draw` covers.
    juce::Rectangle<float> bounds() const;

    /// Oldest first.
    std::span<const Particle> alive() const { return particles; }
    bool empty() const { return particles.empty(); }
    std::size_t allocatedBytes() const { return particles.capacity() * sizeof(Particle); }

private:
    std::size_t maxParticles;
    std::vector<Particle> particles;
};
