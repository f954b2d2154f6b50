#pragma once

#include "processor/Gate.h"

#include <memory>

namespace vorn {

/// What is taken of a loop inside the gate, so that its audio can be saved or copied outside it.
struct LoopCapture {
    VoiceHandle handle;
    int loopNumber = 0;
    std::shared_ptr<const LoopAudio> audio{}; ///< Stays readable even if the loop is deleted meanwhile.
    LoopLayout layout{};
    LoopSnapshot snapshot{};
    ImportLoopParams params{};

    static LoopCapture of(const Gate::Hold& hold, const LoopSlot& slot);

    /// Nothing has been recorded or loaded since the loop was made or cleared.
    bool isEmpty() const { return !layout.hasRecordedSpan && layout.contentSpan.isEmpty(); }

    /// The loop's bounds and rates, without the samples. The span is widened to hold the whole window.
    LoopDumpData dump() const;
};

} // namespace vorn
