#pragma once

#include <cstdint>
#include <optional>

namespace vorn {

/// A loop's buffer and window, in frames. The caller keeps both channels alive and unmoved while the loop uses them.
struct VoiceConfiguration {
    double* bufferLeft = nullptr;
    double* bufferRight = nullptr;
    std::uint32_t bufferFrames = 0;
    std::uint32_t loopStartFrame = 0;
    std::uint32_t loopEndFrame = 0;
    double crossfadeSeconds = 0.0;
    bool bufferIsSilent = true; ///< When false, a growing window has to zero what it uncovers, on the audio thread.
};

/// Everything that a new loop starts with.
struct LoopConfiguration {
    double* bufferLeft = nullptr;
    double* bufferRight = nullptr;
    std::uint32_t bufferFrames = 0;
    double loopLengthSeconds = 0.0;
    double crossfadeSeconds = 0.01;
    double mainInputGainLeft = 1.0;
    double mainInputGainRight = 1.0;
    double inputWriteGain = 1.0;
    double bufferKeepGain = 1.0;
    double loopStartSeconds = 0.0;
    double noteAttackSeconds = 0.005;
    double noteDecaySeconds = 0.05;
    double noteSustainLevel = 1.0;
    double noteReleaseSeconds = 0.1;
    std::uint8_t noteMode = 1; ///< 1 starts a note at the playhead.
    double noteStartPercent = 0.0;
    double noteResetEverySeconds = 0.0;
    double noteResetToPercent = 0.0;
    std::uint8_t tapeStopMode = 0;         ///< A TapeStopMode; anything else is off.
    double bufferKeepFilterCutoffHz = 0.0; ///< 0 bypasses the filter.
    bool bufferIsSilent = true;            ///< See VoiceConfiguration.
};

/// A change to some of a loop's parameters.
struct LoopParamsDelta {
    struct Pan {
        double pan = 0.0;
        double panSlewSeconds = 0.0;
    };

    struct Volume {
        double volumeDb = 0.0;
        double volumeSlewSeconds = 0.0;
    };

    struct Notes {
        double noteAttackSeconds = 0.005;
        double noteDecaySeconds = 0.05;
        double noteSustainLevel = 1.0;
        double noteReleaseSeconds = 0.1;
        std::uint8_t noteMode = 1; ///< 1 starts a note at the playhead.
        double noteStartPercent = 0.0;
        double noteResetEverySeconds = 0.0;
        double noteResetToPercent = 0.0;
    };

    std::optional<double> mainInputGainLeft{};
    std::optional<double> mainInputGainRight{};
    std::optional<double> inputWriteGain{};
    std::optional<double> bufferKeepGain{};
    std::optional<double> bufferKeepFilterCutoffHz{};
    std::optional<Pan> pan{};
    std::optional<Volume> volume{};
    std::optional<Notes> notes{};
    std::optional<std::uint8_t> tapeStopMode{}; ///< A TapeStopMode; anything else is off.
};

/// Audio that becomes the whole loop.
struct LoopAudioData {
    const double* left = nullptr;
    const double* right = nullptr;
    std::uint32_t frames = 0;
    double sourceSampleRate = 0.0; ///< 0 stands for the engine's.
};

/// A saved loop. It is whole when `frames` reaches `recordedEndFrame`; otherwise it must be compact: exactly the
/// recorded span, which then lands at the buffer's start and takes the window with it.
struct LoopDumpData {
    const double* left = nullptr;
    const double* right = nullptr;
    std::uint32_t frames = 0;
    std::uint32_t loopStartFrame = 0;
    std::uint32_t loopEndFrame = 0;
    std::uint32_t recordedStartFrame = 0;
    std::uint32_t recordedEndFrame = 0;
    std::uint32_t sampleRateHz = 0;
    std::uint32_t sourceSampleRateHz = 0; ///< 0 stands for sampleRateHz.

    /// The same dump with its bounds counted from its first frame; empty when it is neither whole nor compact.
    std::optional<LoopDumpData> asWhole() const;
};

} // namespace vorn
