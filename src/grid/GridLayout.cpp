/*
 * Translates between keys and what they stand for: tiles, notes, slice positions, volume, pan and
 * rate. Notes and rates are looked up by running the key's own formula over kPageKeys, so a change
 * to the formula carries over to the lookup. Nothing here keeps state but the table of key rates,
 * built on first use.
 */
#include "grid/GridLayout.h"

#include "processor/control/ControlState.h"
#include "support/Pitch.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace vorn::monome {
namespace {

constexpr std::array kScale{0, 2, 4, 5, 7, 9, 11};
constexpr int kLowestNote = 36;
constexpr int kStepsPerColumn = 3;

constexpr int kLastRow = kTileSide - 1;
constexpr int kLastSlice = kPageKeyCount - 1;

constexpr double kMaxRate = 2.0;
constexpr double kLowestPitchedRate = 0.125;
constexpr double kSlowRateStep = 0.01;
constexpr double kPitchStepsPerOctave = 120.0;

constexpr double kMarkerRangeDb = 12.0;

int tilesAcross(int keys) {
    return (keys + kTileSide - 1) / kTileSide;
}

// Steps must not be negative. Step 9 is entry 2 of the scale, 4 semitones, plus one octave: 16.
int cMajorSemitoneOffsetForScaleSteps(int steps) {
    constexpr int stepsPerOctave = kScale.size();
    return kScale[steps % stepsPerOctave] + kSemitonesPerOctave * (steps / stepsPerOctave);
}

/// The first of equally near values wins.
int indexNearest(std::span<const double> values, double target) {
    const auto distance = [target](double value) { return std::abs(value - target); };
    return static_cast<int>(std::ranges::min_element(values, {}, distance) - values.begin());
}

/// The step from 0 to `lastStep` nearest to a fraction, which may be out of range or no number.
int stepNearest(double fraction, int lastStep) {
    return fraction > 0.0 ? static_cast<int>(std::lround(std::min(fraction, 1.0) * lastStep)) : 0;
}

} // namespace

int tileAt(GridKey key, int cols) {
    return cols > 0 ? key.y / kTileSide * tilesAcross(cols) + key.x / kTileSide : 0;
}

int tileCount(GridSize size) {
    return tilesAcross(size.cols) * tilesAcross(size.rows);
}

GridKey tileOrigin(int tile, int cols) {
    return {tile % tilesAcross(cols) * kTileSide, tile / tilesAcross(cols) * kTileSide};
}

std::uint8_t noteOfKey(TileKey key) {
    const int steps = kStepsPerColumn * (key.lx - 1) + kLastRow - key.ly;
    return static_cast<std::uint8_t>(kLowestNote + cMajorSemitoneOffsetForScaleSteps(steps));
}

std::optional<TileKey> inverseIsomorphicKeyForMidi(std::uint8_t note) {
    // Searched from the last key back, since a note can lie on more than one key: 41 is at column
    // 2, row 7 and at column 1, row 4, and the first of these is found.
    const auto key = std::ranges::find(kPageKeys.rbegin(), kPageKeys.rend(), note, noteOfKey);
    return key != kPageKeys.rend() ? std::optional(*key) : std::nullopt;
}

double slicePositionOfKey(TileKey key) {
    return static_cast<double>(key.lx - 1 + kPageColumns * key.ly) / kLastSlice;
}

int sliceIndexNearest(double position) {
    return stepNearest(position, kLastSlice);
}

TileKey volumePanKeyNearest(double pan, double volumeDb) {
    const double db = std::isnan(volumeDb) ? 0.0 : volumeDb;
    // Silence is settled before the search, as the distance between two infinities is not a
    // number.
    return {1 + indexNearest(kMonomeVolumePanValues, pan),
            isSilenceDb(db) ? kLastRow : indexNearest(kMonomeVolumeDbValues, db)};
}

double quantizeMonomeRate(double rate) {
    const double speed = std::min(std::abs(rate), kMaxRate);
    // Near 0 the steps of pitch would crowd ever closer together, so slow rates use even steps.
    // Above that, 1.01 is 1.72 pitch steps, which rounds to 2 and gives about 1.0116.
    if (speed < kLowestPitchedRate)
        return std::round(rate / kSlowRateStep) * kSlowRateStep;
    return std::copysign(std::exp2(std::round(std::log2(speed) * kPitchStepsPerOctave) / kPitchStepsPerOctave), rate);
}

double rateOfKey(TileKey key) {
    // Rises to the right and falls downwards: 2 at the top right of the page, -2 at the bottom
    // left, 0 at the other two corners.
    return quantizeMonomeRate(((key.lx - 1.0) / (kPageColumns - 1) - key.ly / double{kLastRow}) * kMaxRate);
}

TileKey rateKeyNearest(double rate) {
    static const auto keyRates = [] {
        std::array<double, kPageKeyCount> rates;
        std::ranges::transform(kPageKeys, rates.begin(), rateOfKey);
        return rates;
    }();
    return kPageKeys[indexNearest(keyRates, quantizeMonomeRate(rate))];
}

LoopMarker::LoopMarker(GridSize size, double pan, double volumeDb) {
    // 12 dB is the top, 0 dB the middle, -12 dB or silence the bottom. The marker's first key
    // stops two short of the size to leave room for its second: on 16 columns, pan 0 gives 7, so
    // columns 7 and 8.
    const double depth = std::isfinite(volumeDb) ? (kMarkerRangeDb - volumeDb) / (2.0 * kMarkerRangeDb) : 1.0;
    const int x = stepNearest((pan + 1.0) / 2.0, std::max(size.cols - 2, 0));
    const int y = stepNearest(depth, std::max(size.rows - 2, 0));
    keys = {{{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}};
}

} // namespace vorn::monome
