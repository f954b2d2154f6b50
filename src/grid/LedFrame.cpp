/*
 * Turns a grid view and the loops' snapshots into one brightness per key. A corner hold that has
 * passed its arming time replaces the whole picture with the assign page; otherwise each tile
 * draws its menu column and the page of its mode. Tiles draw by raising, so where lights overlap
 * the brighter one wins, whatever the order. The assign page writes values outright, and there the
 * bottom row has to come last.
 */
#include "grid/LedFrame.h"

#include "grid/device/GridTransport.h"
#include "support/Pitch.h"

#include <cmath>

namespace vorn::monome {
namespace {

constexpr float kFull = 1.0f;
constexpr float kOtherLoop = 7.0f / kMaxLedLevel;
constexpr float kGlow = 4.0f / kMaxLedLevel;
constexpr float kMarkerStep = 3.0f / kMaxLedLevel;
constexpr float kFaintGlow = 2.0f / kMaxLedLevel;

constexpr double kBlinksPerSecond = 3.0;

/// Keys outside the grid are dark, and stay so.
class Frame {
public:
    Frame(GridSize gridSize, std::vector<float>& out) : size(gridSize), values(out) {}

    // Rows follow one another: on a grid 16 columns wide, key (3, 2) is value 2 * 16 + 3 = 35.
    float at(GridKey key) const { return size.contains(key.x, key.y) ? values[key.y * size.cols + key.x] : 0.0f; }

    void set(GridKey key, float brightness) {
        if (size.contains(key.x, key.y))
            values[key.y * size.cols + key.x] = std::min(brightness, kFull);
    }

    void raise(GridKey key, float brightness) { set(key, std::max(at(key), brightness)); }

    const GridSize size;

private:
    std::vector<float>& values;
};

// The first pass shows the envelope of each sounding note on one key; the second adds a glow to
// the page's octave notes and to the other keys that give a sounding note.
void drawKeyboard(Frame& frame, GridKey origin, const LoopView& loop, const EnvelopeBindings& bindings) {
    std::bitset<kNoteCount> sounding;
    for (const PlayheadSnapshot& head : loop.playheads) {
        if (head.kind != PlayheadSnapshot::Kind::NoteHead)
            continue;
        sounding.set(head.note);
        // A bound key is a position on the whole grid, so no origin is added. A note without one,
        // or with one outside the page's reach, falls back to the key that the layout gives it.
        if (const auto bound = bindings.keyOf(loop.handle, head.note))
            frame.raise(*bound, static_cast<float>(head.gain));
        else if (const auto key = inverseIsomorphicKeyForMidi(head.note))
            frame.raise(origin + *key, static_cast<float>(head.gain));
    }

    for (const TileKey key : kPageKeys) {
        const auto note = noteOfKey(key);
        // Note 60 is a multiple of 12 and glows even in silence; note 61 glows faintly, and only
        // while it sounds.
        if (note % kSemitonesPerOctave == 0)
            frame.raise(origin + key, kGlow);
        else if (sounding[note])
            frame.raise(origin + key, kFaintGlow);
    }
}

void drawSlices(Frame& frame, GridKey origin, const LoopView& loop) {
    // Turns seconds into a fraction of the reference span: in a span from 2 s to 6 s, 3 s becomes
    // (3 - 2) / (6 - 2) = 0.25.
    const auto sliceAt = [&span = loop.snapshot](double seconds) {
        return sliceIndexNearest((seconds - span.referenceStartSeconds) /
                                 (span.referenceEndSeconds - span.referenceStartSeconds));
    };
    for (int slice = sliceAt(loop.windowSeconds.start); slice <= sliceAt(loop.windowSeconds.end); ++slice)
        frame.raise(origin + kPageKeys[slice], kGlow);
    // The playhead is raised to full over the glow of the window, and shows even when it is
    // outside it.
    frame.raise(origin + kPageKeys[sliceIndexNearest(loop.snapshot.referenceNormalizedPosition)], kFull);
}

void drawTile(Frame& frame, int tile, const GridView& grid, const LoopView* loop) {
    const GridKey origin = tileOrigin(tile, frame.size.cols);
    // Takes a TileMode as well as a MenuRow, since both number the rows of the tile's first
    // column. An unlit row raises by 0, which darkens nothing.
    const auto lightMenuKey = [&](auto row, bool lit) {
        frame.raise(origin + TileKey{0, static_cast<int>(row)}, lit ? kFull : 0.0f);
    };

    const TileMode mode = grid.state.tiles[tile].mode;
    // Comes before the test for a loop, so that a tile without one still shows its mode.
    lightMenuKey(mode, true);
    if (loop == nullptr)
        return;

    const LoopSnapshot& snapshot = loop->snapshot;
    lightMenuKey(MenuRow::PatternRecord, grid.patternRecording[tile]);
    lightMenuKey(MenuRow::PatternPlay, grid.patternPlaying[tile]);
    lightMenuKey(MenuRow::Record, snapshot.isRecording);
    lightMenuKey(MenuRow::Play, snapshot.isPlaying);

    switch (mode) {
    case TileMode::LiveIso:
        return drawKeyboard(frame, origin, *loop, grid.state.bindings);
    case TileMode::LiveSlice:
        return drawSlices(frame, origin, *loop);
    case TileMode::VolumePan:
        return frame.raise(origin + volumePanKeyNearest(snapshot.panCurrent, snapshot.volumeDbCurrent), kFull);
    case TileMode::Rate:
        return frame.raise(origin + rateKeyNearest(loop->ownPlaybackRate), kFull);
    }
}

// Dark in the second half of each third of a second: at 10.1 s the product is 30.3 and the key is
// lit, at 10.2 s it is 30.6 and the key is dark. Once the countdown has run out, the blinking
// ends.
bool isBlinkedOff(const MonomeIsoHoldState& hold, int loopNumber, double nowSeconds) {
    return hold.countdown && hold.countdown->loopNumber == loopNumber && !hold.countdown->hasRunOut(nowSeconds) &&
           std::fmod(nowSeconds * kBlinksPerSecond, 1.0) >= 0.5;
}

void drawAssignPage(Frame& frame, const GridState& state, const LoopList<LoopView>& loops, double nowSeconds) {
    const LoopView* own = state.assignments.loopOfTile(loops, state.hold->tile);
    // Markers of other loops add up where they cross. The own loop's keys end up full in whatever
    // order the loops come, as `set` caps the sum at full.
    for (const LoopView& loop : loops)
        for (const GridKey key : LoopMarker(frame.size, loop.snapshot.panCurrent, loop.snapshot.volumeDbCurrent).keys)
            frame.set(key, &loop == own ? kFull : frame.at(key) + kMarkerStep);

    // Column 0 stands for loop 1. The row is overwritten after the markers, so a key without a
    // loop is dark even where a marker reaches it.
    for (int x = 0; x < frame.size.cols; ++x) {
        const LoopView* loop = loops.findByNumber(x + 1);
        const bool dark = loop == nullptr || (loop == own && isBlinkedOff(*state.hold, x + 1, nowSeconds));
        frame.set({x, frame.size.rows - 1}, dark ? 0.0f : loop == own ? kFull : kOtherLoop);
    }
}

} // namespace

void drawLedFrame(const GridView& grid, const PerformanceView& performance, GridSize size, double nowSeconds,
                  std::vector<float>& out) {
    // A size that is not usable gives an empty list; otherwise all keys start dark, as raising
    // needs.
    out.assign(size.isUsable() ? size.keyCount() : 0, 0.0f);
    if (out.empty())
        return;

    Frame frame(size, out);
    if (grid.state.hold && grid.state.hold->isArmedAt(nowSeconds))
        return drawAssignPage(frame, grid.state, performance.loops, nowSeconds);
    for (int tile = 0; tile < tileCount(size); ++tile)
        drawTile(frame, tile, grid, grid.state.assignments.loopOfTile(performance.loops, tile));
}

} // namespace vorn::monome
