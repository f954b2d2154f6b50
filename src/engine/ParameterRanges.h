/*
 * Defines the allowed limits of parameters and the functions that force a value into them. The
 * clamps declared as references are clampTo bound at compile time to one range, and clampTo passes
 * that range to clampToRange. The record keep filter's cutoff has a function of its own, because
 * its bypass value of 0 lies outside its range. The functions are constexpr, so they also work in
 * constant expressions.
 */
#pragma once

#include <limits>

namespace vorn {

/// Both bounds are inclusive.
struct ParameterRange {
    double min;
    double max;
};

/// NaN passes through: callers that must refuse it test first.
constexpr double clampToRange(double value, ParameterRange range) {
    // Comparisons with NaN are false, so NaN fails both tests and is returned as it came.
    // Infinities are caught like other large numbers: with 0..1, +infinity gives 1 and -infinity
    // gives 0.
    if (value < range.min)
        return range.min;
    return value > range.max ? range.max : value;
}

// The range includes 0 and negative rates, so code that divides by a clamped rate still has to
// deal with 0.
inline constexpr ParameterRange kPlaybackRateRange{-4.0, 4.0};
inline constexpr ParameterRange kGainControlRange{0.0, 1.0};
inline constexpr ParameterRange kPostPanPositionRange{-1.0, 1.0};
inline constexpr ParameterRange kSendReverbRange{0.0, 1.0};
inline constexpr ParameterRange kSendBus1Range{0.0, 1.0};
inline constexpr ParameterRange kSendBus2Range{0.0, 1.0};
inline constexpr ParameterRange kSendBus3Range{0.0, 1.0};
inline constexpr ParameterRange kCrossfadeTimeSecondsRange{0.0, 10.0};
inline constexpr ParameterRange kPostRollDurationSecondsRange{0.0, 20.0};
inline constexpr ParameterRange kFilterCutoffHzRange{20.0, 18000.0};
inline constexpr ParameterRange kFilterResonanceRange{0.0, 1.0};
inline constexpr ParameterRange kPhaseQuantizationIntervalSecondsRange{0.0, 10.0};
inline constexpr ParameterRange kTapeBiasRange{-2.0, 2.0};
inline constexpr ParameterRange kTapePregainRange{0.0, 16.0};
inline constexpr ParameterRange kTapeBassFrequencyHzRange{32.70319566257483, 261.6255653005986}; // MIDI notes 24 to 60
inline constexpr ParameterRange kTapeBassBoostDbRange{0.0, 24.0};
inline constexpr ParameterRange kTapeBassQRange{0.25, 4.0};
inline constexpr ParameterRange kNoteAdsrSecondsRange{0.0, 20.0};
inline constexpr ParameterRange kNoteAdsrSustainRange{0.0, 1.0};
inline constexpr ParameterRange kNoteStartPercentRange{0.0, 100.0};
inline constexpr ParameterRange kNoteResetEverySecondsRange{0.0, 60.0};
inline constexpr ParameterRange kNoteResetToPercentRange{0.0, 100.0};
inline constexpr ParameterRange kRecordKeepFilterCutoffHzRange{20.0, 20000.0};

// The range is a reference template argument, so it must name an object with static storage
// duration. The constants above qualify; a local range would not compile.
template <const ParameterRange& range>
constexpr double clampTo(double value) {
    return clampToRange(value, range);
}

// These are references to functions and are called like them: clampPlaybackRate(-6.0) runs
// clampTo<kPlaybackRateRange> and gives -4.0.
inline constexpr auto& clampPlaybackRate = clampTo<kPlaybackRateRange>;
inline constexpr auto& clampGainControl = clampTo<kGainControlRange>;
inline constexpr auto& clampPostPanPosition = clampTo<kPostPanPositionRange>;
inline constexpr auto& clampSendReverb = clampTo<kSendReverbRange>;
inline constexpr auto& clampSendBus1 = clampTo<kSendBus1Range>;
inline constexpr auto& clampSendBus2 = clampTo<kSendBus2Range>;
inline constexpr auto& clampSendBus3 = clampTo<kSendBus3Range>;
inline constexpr auto& clampCrossfadeTimeSeconds = clampTo<kCrossfadeTimeSecondsRange>;
inline constexpr auto& clampPostRollDurationSeconds = clampTo<kPostRollDurationSecondsRange>;
inline constexpr auto& clampFilterCutoffHz = clampTo<kFilterCutoffHzRange>;
inline constexpr auto& clampFilterResonance = clampTo<kFilterResonanceRange>;
inline constexpr auto& clampPhaseQuantizationIntervalSeconds = clampTo<kPhaseQuantizationIntervalSecondsRange>;
inline constexpr auto& clampTapeBias = clampTo<kTapeBiasRange>;
inline constexpr auto& clampTapePregain = clampTo<kTapePregainRange>;
inline constexpr auto& clampTapeBassFrequencyHz = clampTo<kTapeBassFrequencyHzRange>;
inline constexpr auto& clampTapeBassBoostDb = clampTo<kTapeBassBoostDbRange>;
inline constexpr auto& clampTapeBassQ = clampTo<kTapeBassQRange>;
inline constexpr auto& clampNoteAdsrSeconds = clampTo<kNoteAdsrSecondsRange>;
inline constexpr auto& clampNoteAdsrSustain = clampTo<kNoteAdsrSustainRange>;
inline constexpr auto& clampNoteStartPercent = clampTo<kNoteStartPercentRange>;
inline constexpr auto& clampNoteResetEverySeconds = clampTo<kNoteResetEverySecondsRange>;
inline constexpr auto& clampNoteResetToPercent = clampTo<kNoteResetToPercentRange>;

constexpr bool isRecordKeepFilterBypassed(double hz) {
    // The test is negated so that NaN counts as bypassed, together with 0, negative values and
    // +infinity. Writing it as hz <= 0.0 would let NaN through to the clamp.
    return !(hz > 0.0 && hz < std::numeric_limits<double>::infinity());
}

/// Gives 0 for a cutoff that bypasses the filter.
constexpr double clampRecordKeepFilterCutoffHz(double hz) {
    // The bypass test has to come first, or 0 would be raised to 20 and turn the filter on. So 0
    // and -5 give 0, 5 gives 20 and 30000 gives 20000.
    return isRecordKeepFilterBypassed(hz) ? 0.0 : clampToRange(hz, kRecordKeepFilterCutoffHzRange);
}

} // namespace vorn
