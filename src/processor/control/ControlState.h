#pragma once

#include "processor/control/Lfo.h"
#include "processor/loops/LoopList.h"

#include <array>
#include <numbers>
#include <optional>

namespace vorn {

/// A level at or below this is silence. It stands for minus infinity, which JSON cannot hold.
inline constexpr double kSilenceDb = -160.0;
inline constexpr double kMaxLoopVolumeDb = 12.0;
inline constexpr double kMinLoopLengthSeconds = 0.005;
inline constexpr double kDefaultLoopLengthSeconds = 60.0;
inline constexpr double kDefaultSlewSeconds = 0.05;
inline constexpr double kButterworthQ = std::numbers::sqrt2 / 2.0;
inline constexpr double kRecordThresholdOffDb = -120.0;

constexpr bool isSilenceDb(double db) {
    return db <= kSilenceDb + 1e-9;
}

constexpr bool isRecordThresholdOff(double db) {
    return db <= kRecordThresholdOffDb + 1e-6;
}

/// A threshold this low is below any input's noise, and is met by digital silence too: it waits for nothing.
inline constexpr double kLowestAudibleThresholdDb = -100.0;

constexpr bool waitsForInput(double thresholdDb) {
    return thresholdDb > kLowestAudibleThresholdDb;
}

/// Everything that can be set on one loop, with the defaults.
struct ImportLoopParams {
    double pan = 0.0;
    double volumeDb = 0.0;
    double inputWriteGain = 1.0;
    double bufferKeepGain = 1.0;
    double bufferKeepFilterCutoffHz = 0.0; ///< 0 bypasses the filter.
    double loopStartSeconds = 0.0;
    double loopLengthSeconds = kDefaultLoopLengthSeconds;
    double playbackRate = 1.0;
    double fadeTimeSeconds = 0.1;
    double sendBus1 = 0.0;
    double tapeBias = 0.0;
    double tapePregain = 0.0;                     ///< On top of unity.
    double tapeBassFrequency = 65.40639132514966; ///< Hz; the note C2.
    double tapeBassBoost = 0.0;                   ///< dB
    double tapeBassQ = kButterworthQ;
    int tapeStopMode = 0;
    double postLowpassFrequencyHz = 18000.0;
    double postLowpassQ = kButterworthQ;
    double postHighpassFrequencyHz = 10.0;
    double postHighpassQ = kButterworthQ;
    double noteAttackSeconds = 2.0;
    double noteDecaySeconds = 0.05;
    double noteSustainLevel = 1.0;
    double noteReleaseSeconds = 2.0;
    double noteStartPercent = 0.0;
    double resetEverySeconds = 0.0;
    double resetToPercent = 0.0;
    int midiChannelMode = 0; ///< 0 off, 1 any channel, 2 to 17 channel 1 to 16.
    int noteMode = 0;        ///< 0 a note starts at the playhead, 1 at the note start.
    int recordMode = 0;      ///< 0 continuous, 1 one pass.
    double inputLivePercent = 100.0;
    bool dawSyncEnabled = false;
    std::array<double, kMaxLoops> loopInputPercentByLoopNumber{}; ///< Loop number n at n - 1.

    bool operator==(const ImportLoopParams&) const = default;
};

inline constexpr int kMidiChannelModeAny = 1;

/// A fresh performance's first loop listens to any MIDI channel, and the others to none, so that a keyboard plays
/// something at once and no more than one loop.
inline ImportLoopParams newLoopParamsAt(std::size_t position) {
    return {.midiChannelMode = position == 0 ? kMidiChannelModeAny : 0};
}

/// A loop's parameters, and the times over which its pan and volume follow them.
struct LoopUiSnapshot {
    ImportLoopParams params;
    double panSlewSeconds = kDefaultSlewSeconds;
    double volumeSlewSeconds = kDefaultSlewSeconds;
};

struct RuntimeLoopControlState : LoopUiSnapshot {
    LfoSlots<control::kLoopParameterCount> lfos{};
};

/// With every LFO off.
inline RuntimeLoopControlState runtimeControlStateFromParams(const ImportLoopParams& params) {
    return {{params}};
}

enum class RateScaleMode : std::uint8_t { TenthsOfSemitone, MajorScale, MinorScale, MusicInterval };

/// Everything that can be set on the whole instrument, with the values that a new instance starts with.
struct RuntimeGlobalUiState {
    double inputDb = -6.0;
    double dryDb = -6.0;
    double wetDb = -6.0;
    int lengthQuantizeMode = 0; ///< 0 off, 1 to 6 from 1/32 of a bar to a whole one.
    int rateScaleMode = 0;      ///< A RateScaleMode.
    double lengthQuantizeBpm = 120.0;
    double reverbPredelayMs = 0.0;
    double reverbInputAmountPercent = 100.0;
    double reverbInputLowpassHz = 15000.0;
    double reverbInputHighpassHz = 40.0;
    double reverbDampingHz = 6000.0;
    double reverbModFrequencyHz = 0.3;
    double reverbModDepthMs = 4.0;
    double reverbShimmerPercent = 0.0;
    bool recordChainEnabled = false;
    bool autoTruncationEnabled = false;
    double recordThresholdDb = kRecordThresholdOffDb;

    bool operator==(const RuntimeGlobalUiState&) const = default;
};

struct RuntimeGlobalControlState {
    RuntimeGlobalUiState values;
    LfoSlots<control::kParameterCount> lfos{}; ///< Those of the loop parameters are never evaluated.
};

struct LoopControlEntry {
    VoiceHandle handle;
    int loopNumber = 0;
    RuntimeLoopControlState state;
};

/// All control state, as of one moment.
struct PublishedControlState {
    std::optional<VoiceHandle> activeLoop; ///< The loop that host automation edits.
    RuntimeGlobalControlState global;
    LoopList<LoopControlEntry> loops;
};

} // namespace vorn
