#pragma once

#include "processor/loops/LoopAudio.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vorn {

/// Keeps a reference to every buffer in use, so that the audio thread and the gate never drop the last one.
/// Only `takeSpare` is for them; everything else may allocate, free or wait, and is for any other thread.
class LoopAudioStore {
public:
    void keep(std::shared_ptr<LoopAudio> audio);

    /// Frees the buffers that nobody else refers to any more.
    void collect();

    /// The buffer that a LoopView names, or null when it has been freed since.
    std::shared_ptr<const LoopAudio> find(std::uint64_t audioId) const;

    /// Readies one silent buffer for a loop made on the audio thread, unless one is ready. False when memory ran out.
    bool prepareSpare(std::uint32_t frames);

    /// Audio thread, or inside the gate. Null when none is ready.
    std::shared_ptr<LoopAudio> takeSpare();

    /// No spare is ready, and the last try to ready one ran out of memory: waiting for it is in vain. Any thread.
    bool spareCannotBeMade() const { return !spareReady && spareFailed; }

private:
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<LoopAudio>> buffers;

    std::mutex preparing;
    std::shared_ptr<LoopAudio> spare; ///< The taker's while `spareReady`, else the preparer's.
    std::atomic<bool> spareReady{false};
    std::atomic<bool> spareFailed{false};
};

} // namespace vorn
