#pragma once

#include "processor/Gate.h"
#include "processor/control/ControlMailbox.h"
#include "processor/control/LoopControls.h"
#include "processor/loops/LoopAudioStore.h"
#include "processor/loops/LoopCapture.h"
#include "processor/loops/NewLoop.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vorn {

/// Makes, fills and removes loops without costing the others a sample: buffers are prepared before the gate, swapped
/// inside it and freed after it. An operation that fails has changed nothing.
///
/// For any thread but the audio thread, and from outside the gate; those that end in "Locked" are the other way round.
class LoopSet {
public:
    /// Called inside the gate.
    class Listener {
    public:
        virtual ~Listener() = default;
        /// The loop can still take a note-off.
        virtual void loopWillBeRemoved(VoiceHandle loop) = 0;
        /// The whole performance is being replaced, and no loop exists just now.
        virtual void allLoopsRemoved() = 0;
        virtual void loopSetChanged() = 0;
    };

    LoopSet(Gate& gate, LoopSlots& slots, ControlMailbox& mailbox, LoopControls& controls, LoopAudioStore& store);

    /// Before the audio starts and after it has stopped.
    void setListener(Listener* newListener) { listener = newListener; }

    /// A 60 s window, 10 s into an 80 s buffer, under the lowest free number.
    std::optional<VoiceHandle> createLoop();
    std::optional<VoiceHandle> createLoopWithBufferFrames(std::uint32_t requiredFrames, juce::String* error = nullptr,
                                                          std::optional<double> lengthSeconds = {},
                                                          std::optional<double> startSeconds = {},
                                                          std::optional<int> loopNumber = {});

    /// The copy has the source's audio, parameters, position and transport, and no LFOs.
    std::optional<VoiceHandle> duplicateLoop(VoiceHandle source);
    bool deleteLoop(VoiceHandle loop);

    /// Silences the loop and forgets its recorded span; its window and parameters stay.
    Status clearLoopAudio(VoiceHandle loop);

    /// Puts `replacement`, which has a dump, in the place of a loop: under the same number, playing if that was, with
    /// every LFO off. Where the buffer's size stays the same, so do the handle and (unless given) the parameters.
    LoopCreation replaceLoop(VoiceHandle target, NewLoop replacement);

    /// Replaces every loop in one hold, and gives one result for each new one, in order. A loop whose number is taken
    /// gets the lowest free one. `finish` runs inside the same hold, to load control state and start the transport.
    using FinishReplacement = std::function<void(const Gate::Hold&, std::span<const LoopCreation>)>;
    std::vector<LoopCreation> replaceAllLoops(std::vector<NewLoop> loops, const FinishReplacement& finish = {});

    /// A default loop on the store's spare buffer, or why there is none.
    struct SpareLoop {
        std::optional<VoiceHandle> handle{};
        /// No spare was ready, and one may yet come: asking again shortly can succeed.
        bool spareComing = false;
    };
    /// Fails, changing nothing, when no spare is ready, the number is taken or the engine refuses.
    SpareLoop createLoopFromSpareLocked(int loopNumber);

    /// The buffer waits for the store's next `collect`.
    bool deleteLoopLocked(VoiceHandle loop);

    /// Gives a loop that was just loaded its control state at once, with no glide. It keeps the window that it has.
    void loadControlStateLocked(VoiceHandle loop, const RuntimeLoopControlState& state);

private:
    LoopCreation add(const Gate::Hold& hold, const NewLoop& loop);
    LoopCreation refill(const Gate::Hold& hold, LoopSlot& slot, const NewLoop& loop);
    void remove(const Gate::Hold& hold, VoiceHandle loop);
    void finishChange();
    ImportLoopParams newLoopDefaults() const;

    Gate& gate;
    LoopSlots& slots;
    ControlMailbox& mailbox;
    LoopControls& controls;
    LoopAudioStore& store;
    Listener* listener = nullptr;
};

} // namespace vorn
