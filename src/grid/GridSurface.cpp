/*
 * Carries keys from the grid worker to the audio thread and a copy of the resulting state back for
 * the LEDs. The worker stamps a key with its tile and time and queues it; processBlock gives the
 * waiting keys to the player, moves the patterns on and publishes a view if something changed. The
 * worker then draws from the last published view. Loading and changes of the loop set alter the
 * same state, so loads hold the gate first.
 */
#include "grid/GridSurface.h"

#include "grid/GridDocuments.h"
#include "grid/LedFrame.h"
#include "grid/PatternDebug.h"

namespace vorn {

using namespace monome;

GridSurface::GridSurface(const Instrument& instrument, Gate& engineGate, LoopAudioStore& store, WallClock wallClock)
    : gate(engineGate), slots(instrument.slots), loops(instrument.loops), clock(std::move(wallClock)),
      player(instrument, state, patterns), bufferKeeper(store),
      host(std::bind_front(&GridSurface::enqueueMonomeNoteEvent, this),
           std::bind_front(&GridSurface::fillMonomeEnvelopeGrid, this)) {
    loops.setListener(this);
}

// The listener goes first, while the members that its callbacks use are all still alive.
GridSurface::~GridSurface() {
    loops.setListener(nullptr);
}

void GridSurface::processBlock(double nowSeconds, double blockSeconds) {
    // In this order, the first keys of a new connection cannot come before the news of it.
    const auto events = keys.pending();
    trackConnection();

    // The player reports how many keys it dealt with. Any left over stay at the front of the queue
    // and come first in the next block.
    keys.drop(player.dispatchQueuedMonomeEvents(events, size, nowSeconds));

    // Counted after the keys are handled, so that a pattern starting or stopping during playback
    // itself also leads to a new view.
    const auto playing = patterns.playingCount();
    player.processMonomePatternPlayback(blockSeconds);
    changed = changed || !events.empty() || patterns.playingCount() != playing;
    publishIfChanged();
}

void GridSurface::enqueueMonomeNoteEvent(unsigned x, unsigned y, bool pressed) {
    if (x >= kMaxGridSide || y >= kMaxGridSide)
        return;
    const GridKey key{static_cast<int>(x), static_cast<int>(y)};
    // The tile is settled now, from the width connected now, so a later change of size does not
    // move a waiting key to another tile.
    const MonomeQueuedEvent event{key, pressed, tileAt(key, host.getRtConnectionState().cols), clock()};
    monomePatternDebugLog("queue_input pressed=", pressed, " x=", x, " y=", y, " tile=", event.tile,
                          " t=", event.timeSeconds);
    keys.push(event);
}

void GridSurface::fillMonomeEnvelopeGrid(int cols, int rows, std::vector<float>& out) {
    const auto view = views.read();
    drawLedFrame(*view, *gate.view(), {cols, rows}, clock(), out);

    // A corner key is down for a third of a second before a loop can be created: time enough to ready its buffer.
    // One more round after it comes up frees a loop that was deleted at the last moment.
    const bool held = view->state.hold.has_value();
    // The exchange has to come first: behind a true `held` it would be skipped, the flag would
    // stay false, and the extra round after the key comes up would be lost.
    if (cornerWasHeld.exchange(held) || held)
        bufferKeeper.requestUpkeep();
}

juce::var GridSurface::buildMonomePatternArchiveState() const {
    PatternBank copy;
    // Each pass lets go of the gate before the reserve runs, so the copy gets its room while the
    // gate is free. Recording can add events meanwhile, hence the new size test under the gate.
    for (;; copy.reserve(2 * copy.capacity())) {
        const auto hold = gate.hold();
        if (patterns.eventCount() <= copy.capacity()) {
            copy = patterns;
            break;
        }
    }
    return writePatternDocument(copy.toStored());
}

juce::var GridSurface::buildMonomeLoopAssignmentsArchiveState() const {
    return writeAssignmentDocument(views.read()->state.assignments);
}

void GridSurface::loadMonomePatternArchiveState(const juce::var& document) {
    PatternBank loaded(readPatternDocument(document));
    const auto hold = gate.hold();
    // `loaded` was declared before `hold`, so it outlives it: the old patterns are destroyed after
    // the gate is released.
    std::swap(patterns, loaded);
    changed = true;
    publishIfChanged();
}

void GridSurface::loadMonomeLoopAssignmentsArchiveState(const juce::var& document) {
    const TileAssignments loaded = readAssignmentDocument(document);
    const auto hold = gate.hold();
    state.assignments = loaded;
    loopSetChanged();
}

void GridSurface::loopWillBeRemoved(VoiceHandle loop) {
    player.releaseMonomeNotesForLoop(loop);
}

void GridSurface::allLoopsRemoved() {
    state.hold.reset();
    state.assignments = {};
}

void GridSurface::loopSetChanged() {
    state.assignments.pruneToExistingLoops(slots);
    changed = true;
    publishIfChanged();
}

void GridSurface::trackConnection() {
    const GridSize connected = host.getRtConnectionState().size();
    if (std::exchange(size, connected) == connected)
        return;
    player.syncMonomeTileVolatileState();
    changed = true;
}

void GridSurface::publishIfChanged() {
    // A publish that returns false leaves `changed` set, and the next block tries again.
    changed = changed && !views.publish([this](GridView& view) {
        view.state = state;
        // The bank lists just the tiles that have had a pattern, so bits of other tiles must be
        // cleared here.
        view.patternRecording.reset();
        view.patternPlaying.reset();
        for (const MonomePatternState& pattern : patterns.states()) {
            view.patternRecording[pattern.tile] = pattern.recording;
            view.patternPlaying[pattern.tile] = pattern.playing;
        }
    });
}

} // namespace vorn
