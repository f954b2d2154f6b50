/*
 * Carries key events to their effect and applies pattern events to the loops of their tiles.
 * dispatch() sorts a key by its place: tile corners begin and end a hold, an armed hold sends
 * other keys to the assign page, the first column is the menu, and the rest plays the tile's loop.
 * Pages, hold, bindings and assignments live in the GridState shared with AssignPage. Sounding
 * notes and held keys are tracked here, so that they can be ended when a page, loop or grid goes
 * away. A tile's loop is looked up anew for each event, since an earlier key may have changed it.
 */
#include "grid/GridPlayer.h"

#include "grid/PatternDebug.h"
#include "processor/control/BeatGrid.h"

namespace vorn::monome {
namespace {

using ActionType = MonomePatternAction::Type;

MonomePatternAction noteActionOf(const MonomeQueuedEvent& event) {
    return {.type = event.pressed ? ActionType::NoteOn : ActionType::NoteOff,
            .midiNote = noteOfKey(event.key.inTile())};
}

// A key alone cuts to its slice. Two give a span, ordered low to high whichever came up first:
// keys 7 and 2, counted from 0 in reading order, give 2/55 and 7/55.
MonomePatternAction sliceActionOf(const HeldKeys::Release& release) {
    const double position = slicePositionOfKey(release.key);
    if (!release.partner)
        return {.type = ActionType::SliceCut, .normalizedA = position};
    const double other = slicePositionOfKey(*release.partner);
    return {.type = ActionType::SliceSetSpan,
            .normalizedA = std::min(position, other),
            .normalizedB = std::max(position, other)};
}

} // namespace

GridPlayer::GridPlayer(const Instrument& toPlay, GridState& gridState, PatternBank& patternBank)
    : instrument(toPlay), state(gridState), patterns(patternBank), playedNotes(toPlay.engine),
      gestures(toPlay.engine, toPlay.mailbox),
      assignPage(gridState, toPlay.engine, toPlay.slots, toPlay.loops, toPlay.mailbox) {}

std::size_t GridPlayer::dispatchQueuedMonomeEvents(std::span<const MonomeQueuedEvent> events, GridSize size,
                                                   double nowSeconds) {
    if (!events.empty())
        monomePatternDebugLog("dispatch_events count=", events.size());

    // The countdown runs by the keys' own times, so a key that came up in time saves the loop however late the block.
    for (std::size_t index = 0; index < events.size(); ++index) {
        assignPage.runCountdown(events[index].timeSeconds);
        // The index is the number of keys done, so the caller can offer the rest again. Leaving
        // here skips the countdown run for nowSeconds below: a key still waiting may be the
        // release that stops it.
        if (index == kMaxKeysPerBlock || !dispatch(events[index], size, nowSeconds))
            return index;
    }
    assignPage.runCountdown(nowSeconds);
    return events.size();
}

void GridPlayer::processMonomePatternPlayback(double blockSeconds) {
    // The second callback dereferences the handle unchecked, so it relies on being called only for
    // a tile that the first has just accepted.
    patterns.processMonomePatternPlayback(
        blockSeconds, [this](int tile) { return resolvedMonomeLoopHandleForTile(tile).has_value(); },
        [this](int tile, const MonomePatternEvent& event) {
            monomePatternDebugLog("playback_apply tile=", tile, " ", event.action, " evt=", event.timeSeconds);
            applyMonomePatternAction(instrument.engine, *resolvedMonomeLoopHandleForTile(tile), event.action);
        });
}

void GridPlayer::syncMonomeTileVolatileState() {
    playedNotes.releaseIf([](const auto&) { return true; });
    heldKeys.forgetAll();
    // LFOs are stopped while the tile states that describe them still exist; the assignment to
    // state below wipes all but the assignments.
    for (int tile = 0; tile < kMaxTiles; ++tile)
        if (state.tiles[tile].hasActiveLfo())
            if (const auto loop = resolvedMonomeLoopHandleForTile(tile))
                gestures.stopLfos(state.tiles[tile], *loop);
    state = {.assignments = state.assignments};
}

void GridPlayer::releaseMonomeNotesForLoop(VoiceHandle loop) {
    // Matched by the loop the note was started on, as its tile may have been given another loop
    // since.
    playedNotes.releaseIf([loop](const auto& note) { return note.loop == loop; });
    state.bindings.eraseLoop(loop);
}

bool GridPlayer::dispatch(const MonomeQueuedEvent& event, GridSize size, double nowSeconds) {
    const TileKey key = event.key.inTile();
    const auto loop = resolvedMonomeLoopHandleForTile(event.tile);
    if (key == TileKey{0, 0}) {
        handleCornerKey(event);
    } else if (state.hold && state.hold->isArmedAt(event.timeSeconds)) {
        // A page key held since before the hold was armed ends its note here. Trying an event
        // again repeats nothing: handleKey() returns false for presses alone, and abandonPageKey()
        // ignores those.
        abandonPageKey(event);
        return assignPage.handleKey(event, size, nowSeconds);
    } else if (key.lx == 0) {
        if (event.pressed)
            pressMenuKey(event);
    } else if (loop) {
        handlePageKey(event, *loop, nowSeconds);
    } else {
        abandonPageKey(event);
    }
    return true;
}

// While one corner is held, presses of others are ignored. A release before the hold is armed, by
// the keys' own times, is a tap and selects the keyboard page. Clearing the hold also drops a
// countdown under way, which is stored in it.
void GridPlayer::handleCornerKey(const MonomeQueuedEvent& event) {
    if (event.pressed && !state.hold) {
        assignPage.beginHold(event);
    } else if (!event.pressed && state.hold && state.hold->key == event.key) {
        if (!state.hold->isArmedAt(event.timeSeconds))
            selectPage(event.tile, TileMode::LiveIso);
        state.hold.reset();
    }
}

void GridPlayer::pressMenuKey(const MonomeQueuedEvent& event) {
    const int row = event.key.inTile().ly;
    // Row 0 is the corner and was dealt with in dispatch(), so rows 1 to 3 choose pages here. They
    // work without a loop; the rows below need one.
    if (row <= static_cast<int>(TileMode::Rate))
        return selectPage(event.tile, static_cast<TileMode>(row));

    const auto loop = resolvedMonomeLoopHandleForTile(event.tile);
    if (!loop)
        return;
    switch (static_cast<MenuRow>(row)) {
    case MenuRow::PatternRecord:
        patterns.toggleRecording(event.tile, event.timeSeconds, quantumSeconds());
        break;
    case MenuRow::PatternPlay:
        patterns.togglePlayback(event.tile, event.timeSeconds, quantumSeconds());
        break;
    case MenuRow::Record:
        instrument.recording.toggleRecordingFromKeyboard(*loop);
        monomePatternDebugLog("menu toggle_record tile=", event.tile, " t=", event.timeSeconds);
        break;
    case MenuRow::Play:
        instrument.engine.commandLoop(*loop, Engine::LoopCommand::PressPlay);
        monomePatternDebugLog("menu toggle_play tile=", event.tile, " t=", event.timeSeconds);
        break;
    }
}

void GridPlayer::handlePageKey(const MonomeQueuedEvent& event, VoiceHandle loop, double nowSeconds) {
    auto& tile = state.tiles[event.tile];
    if (tile.mode == TileMode::LiveIso)
        return handleKeyboardEvent(event, loop);
    // The other three pages act when a key comes up, because by then it is known whether a second
    // key was held with it.
    if (event.pressed)
        return heldKeys.press(event);

    const auto release = heldKeys.release(event);
    if (!release)
        return;
    if (tile.mode == TileMode::LiveSlice)
        releaseSliceKey(event, *release, loop);
    else if (tile.mode == TileMode::VolumePan)
        gestures.handleMonomeVolumePanEvent(*release, tile, loop, nowSeconds);
    else
        gestures.handleMonomeRateEvent(*release, tile, loop, nowSeconds);
}

/// A key that comes up while its page is out of reach must not leave a note droning, or count as still down.
void GridPlayer::abandonPageKey(const MonomeQueuedEvent& event) {
    if (event.pressed || event.key.inTile().lx == 0)
        return;
    heldKeys.release(event);
    // Recorded only if a note was ended, so that a pattern being recorded gets the note-off for
    // its note-on and no stray ones.
    if (releaseNoteOf(event))
        recordNote(event);
}

void GridPlayer::selectPage(int tile, TileMode mode) {
    const TileMode previous = std::exchange(state.tiles[tile].mode, mode);
    // Choosing the page already shown leaves held keys and sounding notes alone.
    if (previous == mode)
        return;
    heldKeys.forgetTile(tile);
    if (previous != TileMode::LiveIso)
        return;
    // Notes have to end now: once another page is up, a key's release is no longer played as a
    // note-off.
    playedNotes.releaseIf([tile](const auto& note) { return note.tile == tile; });
    if (const auto loop = resolvedMonomeLoopHandleForTile(tile))
        state.bindings.eraseLoop(*loop);
}

void GridPlayer::handleKeyboardEvent(const MonomeQueuedEvent& event, VoiceHandle loop) {
    const auto action = noteActionOf(event);
    if (event.pressed) {
        state.bindings.bind(loop, action.midiNote, event.key);
        playedNotes.add({event.tile, action.midiNote, loop});
    }
    // A release first ends the note that playedNotes holds, which may be on a loop the tile had
    // earlier. The plain note-off goes to the present loop only when no such note is found.
    if (event.pressed || !releaseNoteOf(event))
        applyMonomePatternAction(instrument.engine, loop, action);
    recordNote(event);
}

bool GridPlayer::releaseNoteOf(const MonomeQueuedEvent& event) {
    const auto midiNote = noteOfKey(event.key.inTile());
    // The loop is left out of the match on purpose, and so is the key: either of two keys with the
    // same note ends it.
    return playedNotes.releaseIf(
        [&](const auto& note) { return note.tile == event.tile && note.midiNote == midiNote; });
}

void GridPlayer::recordNote(const MonomeQueuedEvent& event) {
    const auto action = noteActionOf(event);
    monomePatternDebugLog("live_iso tile=", event.tile, event.pressed ? " down " : " up ", action, " x=", event.key.x,
                          " y=", event.key.y, " t=", event.timeSeconds);
    patterns.recordMonomePatternAction(event.tile, action, event.timeSeconds, quantumSeconds());
}

void GridPlayer::releaseSliceKey(const MonomeQueuedEvent& event, const HeldKeys::Release& release, VoiceHandle loop) {
    const auto action = sliceActionOf(release);
    monomePatternDebugLog("live_slice tile=", event.tile, " ", action, " t=", event.timeSeconds);
    applyMonomePatternAction(instrument.engine, loop, action);
    patterns.recordMonomePatternAction(event.tile, action, event.timeSeconds, quantumSeconds());
}

std::optional<VoiceHandle> GridPlayer::resolvedMonomeLoopHandleForTile(int tile) const {
    const LoopSlot* slot = state.assignments.loopOfTile(instrument.slots, tile);
    return slot ? std::optional(slot->handle) : std::nullopt;
}

double GridPlayer::quantumSeconds() const {
    return BeatGrid(instrument.mailbox.published()->global.values).quantizeGridSeconds();
}

} // namespace vorn::monome
