/*
 * Serves upkeep requests on a worker thread, started by the first one: each pass collects from the
 * store, then prepares a spare buffer of the default length.
 */
#include "grid/BufferKeeper.h"

#include "processor/loops/LoopAudioStore.h"
#include "processor/loops/NewLoop.h"

namespace vorn::monome {

void BufferKeeper::requestUpkeep() {
    const std::scoped_lock lock(mutex);
    if (!thread.joinable())
        thread = std::jthread([this](const std::stop_token& stop) { run(stop); });
    requested = true;
    changed.notify_one();
}

void BufferKeeper::run(const std::stop_token& stop) {
    while (awaitRequest(stop)) {
        store.collect();
        store.prepareSpare(kDefaultLoopBufferFrames);
    }
}

bool BufferKeeper::awaitRequest(const std::stop_token& stop) {
    std::unique_lock lock(mutex);
    // Clearing the flag here merges requests made during a pass into one further pass.
    changed.wait(lock, stop, [this] { return std::exchange(requested, false); });
    return !stop.stop_requested();
}

} // namespace vorn::monome
