/*
 * Numbers the parameters from 0 without gaps, so that an id can index an array directly. Loop
 * parameters come first and instrument-wide ones follow from Preset on, so one comparison tells
 * the groups apart. Each input slot has an id of its own, and the helpers turn such an id back
 * into its slot.
 */
#pragma once

#include "processor/loops/LoopList.h"

#include <cstddef>
#include <cstdint>

namespace vorn::control {

/// Every value that the performer can set. The numbers are stored in files, as the indices of LFOs.
enum class ParameterId : std::uint32_t {
    Pan,
    Volume,
    RecordKeep,
    RecordNew,
    LoopLength,
    LoopStart,
    Rate,
    FadeTime,
    ReverbSend,
    TapeStop,
    TapeBias,
    TapeGain,
    BassFrequency,
    BassBoost,
    BassQ,
    PostLowpass,
    PostLowpassQ,
    PostHighpass,
    PostHighpassQ,
    NoteAttack,
    NoteDecay,
    NoteSustain,
    NoteRelease,
    NoteStart,
    DawSync,
    MidiChannel,
    NoteMode,
    RecordMode,
    FirstInputLoop,
    // Takes up kInputSlots ids in a row. The loop count of 47 asserted below leaves 15 of them: 28
    // to 42, with ResetEvery next at 43.
    LastInputLoop = FirstInputLoop + kInputSlots - 1,
    ResetEvery,
    ResetTo,
    RecordKeepFrequency,
    InputLive,

    Preset,
    QuantizeResolution,
    RecordChain,
    RecordThreshold,
    QuantizeBpm,
    InputLevel,
    DryLevel,
    WetLevel,
    ReverbPredelay,
    ReverbInput,
    ReverbInputLowpass,
    ReverbInputHighpass,
    ReverbDamping,
    ReverbModFrequency,
    ReverbModDepth,
    GlobalLfo,
    RateScale,
    RecordTruncation,
    ReverbShimmer,
};

constexpr std::size_t indexOf(ParameterId id) {
    return static_cast<std::size_t>(id);
}

/// The ids below this belong to a loop, the rest to the whole instrument.
inline constexpr std::size_t kLoopParameterCount = indexOf(ParameterId::Preset);
inline constexpr std::size_t kParameterCount = indexOf(ParameterId::ReverbShimmer) + 1;
static_assert(kLoopParameterCount == 47 && kParameterCount == 66);

constexpr bool isLoopParameter(ParameterId id) {
    return indexOf(id) < kLoopParameterCount;
}

constexpr bool isInputRoute(ParameterId id) {
    return id >= ParameterId::FirstInputLoop && id <= ParameterId::LastInputLoop;
}

// Needs an id for which isInputRoute holds, as a lower one would wrap round in the unsigned
// subtraction. Id 30 gives slot 2.
constexpr int inputSlotOf(ParameterId route) {
    return static_cast<int>(indexOf(route) - indexOf(ParameterId::FirstInputLoop));
}

} // namespace vorn::control
