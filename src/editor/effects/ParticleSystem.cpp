/*
 * Keeps particles in order of age, moves and fades them by elapsed time, and paints them as small
 * squares. Drawing and bounds share one square, so they agree.
 */
#include "editor/effects/ParticleSystem.h"

#include <algorithm>

namespace {

constexpr float kLifeLostPerSecond = 0.8f;
constexpr float kSidePixels = 3.0f;

juce::Rectangle<float> squareOf(const ParticleSystem::Particle& particle) {
    return {particle.x, particle.y, kSidePixels, kSidePixels};
}

} // namespace

void ParticleSystem::addParticle(const Particle& particle) {
    // The test for emptiness keeps erase off an empty vector when the limit is 0.
    if (!particles.empty() && particles.size() >= maxParticles)
        particles.erase(particles.begin());
    particles.push_back(particle);
}

void ParticleSystem::update(float dtSeconds) {
    if (dtSeconds <= 0.0f)
        return;
    for (Particle& particle : particles) {
        particle.x += particle.vx * dtSeconds;
        particle.y += particle.vy * dtSeconds;
        // A life of 1 lasts 1.25 seconds.
        particle.life -= kLifeLostPerSecond * dtSeconds;
    }
    std::erase_if(particles, [](const Particle& particle) { return particle.life <= 0.0f; });
    // Erasing keeps the capacity; only a fresh vector gives the memory back.
    if (particles.empty())
        particles = std::vector<Particle>();
}

void ParticleSystem::draw(juce::Graphics& g, juce::Colour colour, juce::Point<float> origin) const {
    for (const Particle& particle : particles) {
        g.setColour(colour.withAlpha(std::clamp(particle.life, 0.0f, 1.0f)));
        g.fillRect(squareOf(particle) - origin);
    }
}

juce::Rectangle<float> ParticleSystem::bounds() const {
    // A union with an empty rectangle yields the other one, so the start adds no stray corner at
    // the origin.
    juce::Rectangle<float> covered;
    for (const Particle& particle : particles)
        covered = covered.getUnion(squareOf(particle));
    return covered;
}
