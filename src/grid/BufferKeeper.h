#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vorn {
class LoopAudioStore;
}

namespace vorn::monome {

/// Does the slow half of what the assign page does: readies the buffer for a new loop, and frees that of a deleted one.
/// It has a thread of its own, so that neither the audio nor the keys and LEDs wait for memory.
class BufferKeeper {
public:
    explicit BufferKeeper(LoopAudioStore& audioStore) : store(audioStore) {}

    /// Any thread but the audio thread. Returns at once; the first call starts the thread.
    void requestUpkeep();

private:
    void run(const std::stop_token& stop);
    bool awaitRequest(const std::stop_token& stop);

    LoopAudioStore& store;
    std::mutex mutex;
    std::condition_variable_any changed;
    bool requested = false;
    std::jthread thread;
};

} // namespace vorn::monome
