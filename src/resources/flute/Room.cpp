/*
 * Adds stereo reverberation to a mono sound with delay lines that feed back into one another. In
 * each frame the lines are read and damped first, then refilled from the input and their common
 * sum. The result is as long as the input, so a tail is heard only if silence follows the sound.
 */
#include "resources/flute/Room.h"

#include "resources/flute/Flute.h"

#include <cmath>

namespace vorn::flute {
namespace {

constexpr double kDecaySeconds = 1.9;
constexpr double kReverbLevel = 0.1;
constexpr double kDamping = 0.55;

/// Primes, so that the echoes never line up.
constexpr std::array<std::size_t, 8> kDelayFrames{1123, 1459, 1789, 2083, 2459, 2833, 3301, 3767};

struct DelayLine {
    std::vector<double> samples;
    double decay = 0.0;
    double damped = 0.0;
};

} // namespace

// A feedback delay network with a Householder matrix (Jot and Chaigne, 1991).
std::vector<StereoFrame> placeInRoom(std::span<const double> sound) {
    std::vector<DelayLine> lines;
    // Each pass through a line costs its share of a 60 dB fall over kDecaySeconds: about 0.918 for
    // 1123 frames, 0.752 for 3767.
    for (std::size_t frames : kDelayFrames)
        lines.push_back({std::vector<double>(frames),
                         std::pow(0.001, static_cast<double>(frames) / (kDecaySeconds * kSampleRate))});

    std::vector<StereoFrame> heard;
    for (std::size_t frame = 0; frame < sound.size(); ++frame) {
        double sum = 0.0;
        for (DelayLine& line : lines) {
            const double arriving = line.decay * line.samples[frame % line.samples.size()];
            // A one-pole low-pass, so high frequencies die away sooner than low ones.
            line.damped = arriving + kDamping * (line.damped - arriving);
            sum += line.damped;
        }

        StereoFrame output{sound[frame], sound[frame]};
        // Needs the finished sum, hence a second loop. A lone 1 in one line returns as 0.75 there
        // and -0.25 in the other seven, which keeps its energy.
        for (std::size_t index = 0; index < lines.size(); ++index) {
            DelayLine& line = lines[index];
            const double sign = (index & 2) != 0 ? -1.0 : 1.0;
            output[index % 2] += kReverbLevel * line.damped;
            line.samples[frame % line.samples.size()] =
                sign * sound[frame] + line.damped - 2.0 * sum / static_cast<double>(lines.size());
        }
        heard.push_back(output);
    }
    return heard;
}

} // namespace vorn::flute
