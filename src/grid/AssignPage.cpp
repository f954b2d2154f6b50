/*
 * Runs the page on which a tile is given its loop while its corner key is held. Keys of the bottom
 * row stand for loop numbers, and a press there picks the loop, creating it first if need be,
 * while keys elsewhere pick a loop by its marker. Both ways end in choose(), which assigns the
 * tile and makes the loop active. Pressing the number of the tile's own loop starts a countdown in
 * the shared GridState, and runCountdown() deletes the loop if nothing stops it in time.
 * beginHold() must come before handleKey(), which reads the hold without checking it.
 */
#include "grid/AssignPage.h"

namespace vorn::monome {
namespace {

// Reserved once in the constructor and kept as a ceiling by countPress(), so that push_back does
// not allocate on the audio thread.
constexpr std::size_t kMaxCycleCounters = 256;

// A buffer takes some tens of milliseconds. One that has not come after this long is not coming.
constexpr double kMaxBufferWaitSeconds = 5.0;

} // namespace

AssignPage::AssignPage(GridState& gridState, const Engine& loopEngine, const LoopSlots& loopSlots, LoopSet& loopSet,
                       ControlMailbox& controls)
    : state(gridState), engine(loopEngine), slots(loopSlots), loops(loopSet), mailbox(controls) {
    cycleCounters.reserve(kMaxCycleCounters);
}

void AssignPage::beginHold(const MonomeQueuedEvent& cornerPress) {
    state.hold = {.tile = cornerPress.tile, .key = cornerPress.key, .pressTimeSeconds = cornerPress.timeSeconds};
    cycleCounters.clear();
    waitingForBufferSinceSeconds.reset();
}

bool AssignPage::handleKey(const MonomeQueuedEvent& event, GridSize size, double nowSeconds) {
    if (event.key.y != size.rows - 1) {
        if (event.pressed && size.isUsable())
            pressMarker(event.key, size);
        return true;
    }

    const int loopNumber = event.key.x + 1;
    if (event.pressed)
        return !isLoopNumber(loopNumber) || pressLoopNumber(loopNumber, event.timeSeconds, nowSeconds);
    if (auto& countdown = state.hold->countdown; countdown && countdown->loopNumber == loopNumber)
        countdown.reset();
    return true;
}

void AssignPage::runCountdown(double nowSeconds) {
    if (!state.hold || !state.hold->countdown || !state.hold->countdown->hasRunOut(nowSeconds))
        return;
    const auto doomed = slots.loopHandleForLoopNumber(state.hold->countdown->loopNumber);
    state.hold->countdown.reset();
    if (doomed)
        loops.deleteLoopLocked(*doomed);
}

bool AssignPage::pressLoopNumber(int loopNumber, double pressSeconds, double nowSeconds) {
    const LoopSlot* own = state.assignments.loopOfTile(slots, state.hold->tile);
    const bool isOwnLoop = own != nullptr && own->loopNumber == loopNumber;

    // Taken and cleared in one go, so that a wait lasts only if this attempt sets it again. A
    // first attempt counts from now.
    const double waitStart = std::exchange(waitingForBufferSinceSeconds, std::nullopt).value_or(nowSeconds);
    bool exists = slots.findByNumber(loopNumber) != nullptr;
    if (!exists) {
        const LoopSet::SpareLoop created = loops.createLoopFromSpareLocked(loopNumber);
        exists = created.handle.has_value();
        if (!exists && created.spareComing && nowSeconds - waitStart < kMaxBufferWaitSeconds) {
            waitingForBufferSinceSeconds = waitStart;
            return false;
        }
    }
    if (exists) {
        // Has to come before the countdown is set below, as choose() clears any countdown.
        choose(*slots.findByNumber(loopNumber));
        cycleCounters.clear();
    }
    if (isOwnLoop)
        state.hold->countdown = {.loopNumber = loopNumber, .startSeconds = pressSeconds};
    return true;
}

void AssignPage::pressMarker(GridKey key, GridSize size) {
    std::array<const LoopSlot*, kMaxLoops> stacked{};
    std::size_t count = 0;
    for (const LoopSlot& slot : slots) {
        const LoopSnapshot snapshot = engine.getLoopSnapshot(slot.handle).value;
        if (std::ranges::count(LoopMarker(size, snapshot.panCurrent, snapshot.volumeDbCurrent).keys, key) > 0)
            stacked[count++] = &slot;
    }
    if (count > 0)
        choose(*stacked[countPress(key) % count]);
}

// With three loops stacked, presses yield 0, 1, 2, 3 and pressMarker() takes the remainder by 3,
// so the fourth press is back at the first loop.
std::size_t AssignPage::countPress(GridKey key) {
    if (const auto counter = std::ranges::find(cycleCounters, key, &CycleCounter::key); counter != cycleCounters.end())
        return counter->presses++;
    if (cycleCounters.size() < kMaxCycleCounters)
        cycleCounters.push_back({key, 1});
    return 0;
}

void AssignPage::choose(const LoopSlot& slot) {
    state.assignments.assign(state.hold->tile, slot.loopNumber);
    state.hold->countdown.reset();
    mailbox.setActiveLoop(slot.handle);
}

} // namespace vorn::monome
