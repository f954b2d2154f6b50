#pragma once

#include "grid/device/GridDeviceInfo.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

/// What each key of the grid stands for. The grid is cut into tiles of 8 x 8 keys, numbered row by row; a tile's first
/// column is its menu and the other seven are its page.
namespace vorn::monome {

inline constexpr int kTileSide = 8;
inline constexpr int kPageColumns = kTileSide - 1;
inline constexpr int kPageKeyCount = kPageColumns * kTileSide;
inline constexpr int kMaxTiles = (kMaxGridSide / kTileSide) * (kMaxGridSide / kTileSide);
inline constexpr int kNoteCount = 128;

/// A key of a tile, from its top left corner.
struct TileKey {
    int lx = 0;
    int ly = 0;

    bool operator==(const TileKey&) const = default;
};

/// A key of the whole grid, from its top left corner.
struct GridKey {
    int x = 0;
    int y = 0;

    TileKey inTile() const { return {x % kTileSide, y % kTileSide}; }
    GridKey operator+(TileKey offset) const { return {x + offset.lx, y + offset.ly}; }
    bool operator==(const GridKey&) const = default;
};

/// A tile's page. The value is also the row of the menu key that chooses it.
enum class TileMode : std::uint8_t { LiveIso, LiveSlice, VolumePan, Rate };

/// The menu's rows below the pages.
enum class MenuRow { PatternRecord = 4, PatternPlay, Record, Play };

/// The keys of a page in reading order.
inline constexpr std::array<TileKey, kPageKeyCount> kPageKeys = [] {
    std::array<TileKey, kPageKeyCount> keys;
    for (int index = 0; index < kPageKeyCount; ++index)
        keys[index] = {1 + index % kPageColumns, index / kPageColumns};
    return keys;
}();

inline constexpr std::array<double, kPageColumns> kMonomeVolumePanValues{-1.0, -0.5, -0.25, 0.0, 0.25, 0.5, 1.0};
inline constexpr std::array<double, kTileSide> kMonomeVolumeDbValues{
    6.0, 3.0, 0.0, -3.0, -6.0, -9.0, -12.0, -std::numeric_limits<double>::infinity()};

/// Tile 0 while the grid's width is not known.
int tileAt(GridKey key, int cols);
int tileCount(GridSize size);
GridKey tileOrigin(int tile, int cols);

/// C major from note 36 at the bottom left: a step for each row up, three steps for each column to the right.
std::uint8_t noteOfKey(TileKey key);
/// Of the keys that play a note, the one nearest the bottom.
std::optional<TileKey> inverseIsomorphicKeyForMidi(std::uint8_t note);

/// From 0 to 1 in reading order.
double slicePositionOfKey(TileKey key);
int sliceIndexNearest(double position);

TileKey volumePanKeyNearest(double pan, double volumeDb);

/// To the nearest tenth of a semitone, or below 1/8 to the nearest hundredth; at most 2 either way.
double quantizeMonomeRate(double rate);
double rateOfKey(TileKey key);
TileKey rateKeyNearest(double rate);

/// The 2 x 2 keys where a loop sits on the assign page: further left as it is panned left, higher as it is louder.
struct LoopMarker {
    LoopMarker(GridSize size, double pan, double volumeDb);

    std::array<GridKey, 4> keys;
};

} // namespace vorn::monome
