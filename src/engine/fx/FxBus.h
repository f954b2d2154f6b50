#pragma once

#include "engine/LinearSmoother.h"
#include "engine/Status.h"
#include "engine/StereoBlock.h"
#include "engine/VoiceHandle.h"
#include "engine/fx/ReverbAdapter.h"
#include "engine/fx/ReverbShimmer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

enum class ReverbParameter : std::uint8_t {
    PredelayMs,
    InputAmountPercent,
    InputLowpassCutoffHz,
    InputHighpassCutoffHz,
    DampingHz,
    ModulatorFrequencyHz,
    ModulatorDepthMs,
    ShimmerAmountPercent,
};

/// The voices' sends, and the plate and the shimmer that bus 1 feeds. Buses 2 and 3 only hold a level.
///
/// A block is `beginBlock`, a `tapPostOutput` for each voice, then `mixReverbReturnIntoOutput`. A second after the
/// last send has closed the return fades out, and the reverb then costs nothing. Every call must be serialised with
/// the audio thread.
class FxBus {
public:
    static constexpr std::size_t kParameterCount = 8;

    struct SendGains {
        double bus1 = 0.0;
        double bus2 = 0.0;
        double bus3 = 0.0;
    };

    /// Allocates. Closes every send and returns the reverb's parameters and lags to their defaults.
    void prepare(double newSampleRate, std::size_t maxBlockFrames, std::size_t voiceCount);
    /// Silences the reverb; sends, parameters and lags stay.
    void reset();

    bool isValidVoiceId(VoiceId id) const { return id < sends.size(); }
    Status setSendBus1(VoiceId id, double gain);
    Status setSendBus2(VoiceId id, double gain);
    Status setSendBus3(VoiceId id, double gain);
    /// The targets.
    Result<SendGains> getSendBusGains(VoiceId id) const;
    /// For all voices; restarts the ramps under way.
    void setSendSlewTime(double seconds);
    /// Closes the voice's sends without a ramp, which the next voice in its slot would inherit.
    void removeVoice(VoiceId id);

    /// Clamps the value to the parameter's range. The reverb follows the lag once a block.
    Status setParameterTarget(ReverbParameter parameter, double value);
    Status setParameterLag(ReverbParameter parameter, double seconds);

    void beginBlock(std::size_t frames);
    Status tapPostOutput(VoiceId id, const double* left, const double* right, std::size_t frames);
    Status mixReverbReturnIntoOutput(double* left, double* right, std::size_t frames);
    bool isAwake() const { return awake; }

private:
    struct VoiceSends {
        LinearSmoother bus1;
        double bus2 = 0.0;
        double bus3 = 0.0;
        bool tapped = false;
    };

    template <typename Change>
    Status changeSends(VoiceId id, Change change);
    Status checkBlock(const double* left, const double* right, std::size_t frames);
    void ensureCapacity(std::size_t frames);
    LinearSmoother& smootherOf(ReverbParameter parameter) { return parameters[static_cast<std::size_t>(parameter)]; }
    void advanceUntappedSendBus1Voices();
    void applyReverbParametersForBlock();
    void updateEnvelopeTarget();
    void renderReturn();

    ReverbAdapter reverb;
    ReverbShimmer shimmer;
    double sampleRate = 0.0;
    double sendSlewSeconds = 0.0;
    std::vector<VoiceSends> sends;
    std::array<LinearSmoother, kParameterCount> parameters;

    std::uint32_t blockFrames = 0; ///< 0 until a block has begun.
    StereoBlock send;
    StereoBlock reverbReturn;
    StereoBlock shimmerReturn;

    bool sent = false; ///< Some send was open in this block, whether or not there was sound in it.
    bool awake = false;
    std::uint64_t silentFrames = 0;
    std::uint64_t tailFrames = 1;
    LinearSmoother envelope;
};

} // namespace vorn
