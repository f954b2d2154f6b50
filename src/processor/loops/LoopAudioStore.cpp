/*
 * Guards the list of buffers with a mutex, and passes one spare to the audio thread through an
 * atomic flag instead, so that taking it never waits.
 */
#include "processor/loops/LoopAudioStore.h"

#include <algorithm>

namespace vorn {

void LoopAudioStore::keep(std::shared_ptr<LoopAudio> audio) {
    const std::scoped_lock lock(mutex);
    buffers.push_back(std::move(audio));
}

void LoopAudioStore::collect() {
    const std::scoped_lock lock(mutex);
    // A count of 1 is the list's own reference. Outside the list nobody has one left to copy, and
    // `find` waits for the same mutex.
    std::erase_if(buffers, [](const auto& audio) { return audio.use_count() == 1; });
}

std::shared_ptr<const LoopAudio> LoopAudioStore::find(std::uint64_t audioId) const {
    const std::scoped_lock lock(mutex);
    const auto found = std::ranges::find(buffers, audioId, &LoopAudio::id);
    return found == buffers.end() ? nullptr : *found;
}

bool LoopAudioStore::prepareSpare(std::uint32_t frames) {
    const std::scoped_lock lock(preparing);
    if (spareReady)
        return true;
    spare = allocateLoopAudio(frames);
    spareFailed = !spare;
    if (!spare)
        return false;
    keep(spare);
    spareReady = true;
    return true;
}

std::shared_ptr<LoopAudio> LoopAudioStore::takeSpare() {
    if (!spareReady)
        return nullptr;
    auto taken = std::move(spare);
    // Lowered only after the move, since a preparer may write `spare` once it sees false.
    spareReady = false;
    return taken;
}

} // namespace vorn
