// Run by the build: writes the melody that the stand-alone application loads on its first run.

#include "resources/flute/Flute.h"
#include "resources/flute/Room.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

namespace vorn::flute {
namespace {

constexpr std::size_t kFrames = 1423755;
constexpr double kBeatSeconds = 0.625;
constexpr std::size_t kPhraseFrames = 5 * kSampleRate;
constexpr double kPeak = 0.5;
constexpr double kFadeOutFrames = 0.6 * kSampleRate;

enum Pitch { D4 = 62, F4 = 65, G4 = 67, A4 = 69, C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81 };

// Two bars each, in D minor, with room for a breath at the end.
// clang-format off
constexpr Note kOpening[] = {{A4, 1.5, 0.62}, {C5, 0.5, 0.66}, {D5, 2.5, 0.78}, {E5, 0.25, 0.7}, {D5, 0.25, 0.68},
                             {C5, 1.0, 0.66}, {A4, 1.25, 0.58}};
constexpr Note kDescent[] = {{G4, 1.0, 0.66}, {A4, 0.5, 0.7}, {C5, 0.5, 0.74}, {A4, 1.5, 0.76}, {G4, 0.5, 0.7},
                             {F4, 0.5, 0.68}, {G4, 0.5, 0.68}, {D4, 2.25, 0.66}};
constexpr Note kAnswer[]  = {{F5, 1.0, 0.8}, {E5, 0.5, 0.76}, {D5, 0.5, 0.74}, {C5, 1.5, 0.76}, {D5, 0.25, 0.7},
                             {C5, 0.25, 0.68}, {G4, 1.0, 0.66}, {A4, 2.25, 0.66}};
constexpr Note kCall[]    = {{D5, 1.5, 0.72}, {E5, 0.5, 0.76}, {F5, 0.5, 0.8}, {G5, 0.5, 0.82}, {A5, 2.0, 0.84},
                             {G5, 0.75, 0.76}, {F5, 0.25, 0.72}, {E5, 1.25, 0.66}};
constexpr Note kClose[]   = {{D5, 1.5, 0.72}, {E5, 0.5, 0.76}, {C5, 0.5, 0.68}, {A4, 0.5, 0.64}, {D5, 2.75, 0.6}};
// clang-format on

// The first-run window, 15 s to 25 s, is a call and its answer. The answer comes before it as well, and the close
// starts as the call does, so the window's two ends lie in the same sound and its seam cannot be heard.
constexpr std::span<const Note> kPhrases[] = {kOpening, kDescent, kAnswer, kCall, kAnswer, kClose};

std::vector<StereoFrame> perform() {
    std::vector<double> dry;
    for (const auto phrase : kPhrases) {
        auto samples = playPhrase(phrase, kBeatSeconds);
        samples.resize(kPhraseFrames);
        dry.insert(dry.end(), samples.begin(), samples.end());
    }
    dry.resize(kFrames);
    return placeInRoom(dry);
}

void appendLittleEndian(std::string& bytes, std::int64_t value, int size) {
    for (int index = 0; index < size; ++index)
        bytes += static_cast<char>(value >> (8 * index));
}

std::string wavHeader() {
    constexpr int kChannels = 2, kBits = 16, kFrameBytes = kChannels * kBits / 8, kPcm = 1;
    constexpr int kFormatBytes = 16, kRestOfHeaderBytes = 36, kDataBytes = kFrames * kFrameBytes;

    std::string bytes = "RIFF";
    appendLittleEndian(bytes, kRestOfHeaderBytes + kDataBytes, 4);
    bytes += "WAVEfmt ";
    for (auto [value, size] : {std::pair{kFormatBytes, 4},
                               {kPcm, 2},
                               {kChannels, 2},
                               {kSampleRate, 4},
                               {kSampleRate * kFrameBytes, 4},
                               {kFrameBytes, 2},
                               {kBits, 2}})
        appendLittleEndian(bytes, value, size);
    bytes += "data";
    appendLittleEndian(bytes, kDataBytes, 4);
    return bytes;
}

std::string toWav(const std::vector<StereoFrame>& frames) {
    double peak = 0.0;
    for (const auto& [left, right] : frames)
        peak = std::max({peak, std::abs(left), std::abs(right)});

    std::string bytes = wavHeader();
    for (std::size_t frame = 0; frame < kFrames; ++frame) {
        const double fade = std::min(1.0, static_cast<double>(kFrames - frame) / kFadeOutFrames);
        for (double sample : frames[frame])
            appendLittleEndian(bytes, std::lround(sample * fade * kPeak / peak * INT16_MAX), 2);
    }
    return bytes;
}

} // namespace
} // namespace vorn::flute

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: generate_flute <file.wav>\n";
        return 2;
    }

    std::ofstream file(argv[1], std::ios::binary);
    file << vorn::flute::toWav(vorn::flute::perform()) << std::flush;
    if (!file) {
        std::cerr << "cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
