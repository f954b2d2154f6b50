#pragma once

#include <span>
#include <vector>

namespace vorn::flute {

constexpr int kSampleRate = 48000;

struct Note {
    int midiNote;
    double beats;
    /// How hard it is blown, up to 1: louder is also brighter.
    double force;
};

/// Plays notes legato, in one breath. Phrases that begin with the same notes begin with the same samples.
std::vector<double> playPhrase(std::span<const Note> notes, double beatSeconds);

} // namespace vorn::flute
