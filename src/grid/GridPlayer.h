#pragma once

#include "grid/AssignPage.h"
#include "grid/LoopGestures.h"
#include "grid/PatternBank.h"
#include "grid/PlayedNotes.h"

namespace vorn::monome {

/// The parts of the processor that the grid plays.
struct Instrument {
    Engine& engine;
    const LoopSlots& slots;
    RecordingControl& recording;
    LoopSet& loops;
    ControlMailbox& mailbox;
};

/// Turns keys into what they do, page by page, and plays the patterns. Audio thread, or inside the gate; it never
/// allocates.
class GridPlayer {
public:
    /// A flood of keys, or those that piled up while the host sent no audio, must not overrun a block.
    static constexpr std::size_t kMaxKeysPerBlock = 128;

    GridPlayer(const Instrument& toPlay, GridState& gridState, PatternBank& patternBank);

    /// Acts on the keys in order, and returns how many it has dealt with. The rest wait for the next block, or
    /// for a new loop's buffer.
    std::size_t dispatchQueuedMonomeEvents(std::span<const MonomeQueuedEvent> events, GridSize size, double nowSeconds);

    void processMonomePatternPlayback(double blockSeconds);

    /// Drops all that keys have started and a grid that comes, goes or changes size cannot end: notes, pages, two-key
    /// LFOs and the corner hold. Assignments and patterns stay.
    void syncMonomeTileVolatileState();

    void releaseMonomeNotesForLoop(VoiceHandle loop);

private:
    bool dispatch(const MonomeQueuedEvent& event, GridSize size, double nowSeconds);
    void handleCornerKey(const MonomeQueuedEvent& event);
    void pressMenuKey(const MonomeQueuedEvent& event);
    void handlePageKey(const MonomeQueuedEvent& event, VoiceHandle loop, double nowSeconds);
    void abandonPageKey(const MonomeQueuedEvent& event);
    void selectPage(int tile, TileMode mode);

    void handleKeyboardEvent(const MonomeQueuedEvent& event, VoiceHandle loop);
    bool releaseNoteOf(const MonomeQueuedEvent& event);
    void recordNote(const MonomeQueuedEvent& event);
    void releaseSliceKey(const MonomeQueuedEvent& event, const HeldKeys::Release& release, VoiceHandle loop);

    std::optional<VoiceHandle> resolvedMonomeLoopHandleForTile(int tile) const;
    double quantumSeconds() const;

    Instrument instrument;
    GridState& state;
    PatternBank& patterns;
    HeldKeys heldKeys;
    PlayedNotes playedNotes;
    LoopGestures gestures;
    AssignPage assignPage;
};

} // namespace vorn::monome
