#pragma once

#include "support/ProcessorRig.h"
#include "support/Signals.h"

#include <atomic>
#include <random>

namespace vorn::test {

/// A performance that is the same every time: one loop plays, hard left, and another records a take. Every other loop
/// is hard right, so whatever is done to those, the left channel and the take must not change.
class Stage {
public:
    /// The loops that are there from the start, by number.
    enum LoopNumber { kUntouched = 1, kTake, kGridLoop, kScriptLoop, kHostLoop };

    /// The host's notes come on this channel, and only the host's loop listens.
    static constexpr int kMidiChannel = 1;

    explicit Stage(double hostSampleRate);

    /// Audio thread. Blocks differ in length, and carry the input and the host's notes.
    void playBlock();
    int blocksPlayed() const { return blocks.load(std::memory_order_relaxed); }

    /// Both channels of the take, one after the other.
    Signal take();

    ProcessorRig rig;
    ProcessorRig::Output heard;

private:
    VoiceHandle addLoop(double seconds, double hz, double pan);

    const double sampleRate;
    std::minstd_rand random;
    // Relaxed, so that counting gives the thread sanitizer no ordering that the instrument does not have.
    std::atomic<int> blocks = 0;
};

} // namespace vorn::test
