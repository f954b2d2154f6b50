#pragma once

#include "engine/LoopSettings.h"
#include "processor/EngineFormat.h"
#include "processor/control/LoopControls.h"
#include "processor/loops/LoopAudio.h"

#include <memory>
#include <optional>

namespace vorn {

/// A default window has this much buffer on either side, for post-roll and for moving it.
inline constexpr double kLoopPaddingSeconds = 10.0;
inline constexpr auto kDefaultLoopBufferFrames =
    static_cast<std::uint32_t>((kDefaultLoopLengthSeconds + 2.0 * kLoopPaddingSeconds) * kEngineSampleRate);
/// The longest window that a default loop can take where its window starts.
inline constexpr auto kDefaultLoopRoomFrames =
    kDefaultLoopBufferFrames - static_cast<std::uint32_t>(kLoopPaddingSeconds * kEngineSampleRate);

/// A loop to be made, with all the slow work already done.
struct NewLoop {
    std::shared_ptr<LoopAudio> audio;
    std::optional<int> loopNumber{};       ///< Else the lowest that is free.
    std::optional<double> lengthSeconds{}; ///< Else 60 s. Start and length are limited to the buffer.
    std::optional<double> startSeconds{};
    /// The window, span and rates of `audio`, which is silent without one. The pointers and `frames` are not read.
    std::optional<LoopDumpData> dump{};
    /// In place of the new-loop defaults. Their window replaces the one above, where it fits the buffer.
    std::optional<ImportLoopParams> params{};
    /// `audio` is silent though it has a dump: the loop takes the window and the rates, and has no recorded span.
    bool isEmpty = false;
};

/// A new loop's handle, or why there is none.
struct LoopCreation {
    enum class Failure { None, NoFreeLoopNumber, InvalidLoopNumber, LoopNumberInUse, Engine, Dump, Params };

    std::optional<VoiceHandle> handle{};
    Failure failure = Failure::None;
    Status engineStatus{};
    LoopCommandReport paramsReport{};

    /// "no-free-loop-number" and the like. Allocates, so not inside the gate.
    juce::String reason() const;
};

/// "invalid_argument" and the like.
const char* statusName(StatusCode code);

} // namespace vorn
