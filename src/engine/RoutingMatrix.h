#pragma once

#include "engine/Status.h"
#include "engine/StereoBlock.h"
#include "engine/StereoGain.h"
#include "engine/VoiceHandle.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

/// Mixes what each loop records from the main input and from the other loops.
///
/// A loop reaches another as an unbroken stream, late by the longest block so far, so the order in which loops are
/// rendered does not matter and no feedback closes inside a block. Allocates only when constructed. Every call must be
/// serialised with `processBlock`.
class RoutingMatrix {
public:
    using StereoGain = vorn::StereoGain;

    static constexpr std::size_t kUpdateCapacity = 4096;

    RoutingMatrix(std::uint32_t voiceCount, std::uint32_t maxBlockFrames);

    std::uint32_t maxVoices() const { return static_cast<std::uint32_t>(mainInputGains.size()); }
    bool isValidVoice(VoiceId id) const { return id < maxVoices(); }
    bool selfRoutingEnabled() const { return selfRouting; }
    Status setSelfRoutingEnabled(bool enabled);

    /// Gains are clamped to 0..1.
    Status setMainInputGain(VoiceId id, double left, double right);
    Status setLoopRouteGain(VoiceId destination, VoiceId source, double left, double right);
    Result<StereoGain> getMainInputGain(VoiceId id) const;
    Result<StereoGain> getLoopRouteGain(VoiceId destination, VoiceId source) const;

    /// The gain jumps at that very frame, or at the next block's first if the time has passed.
    Status scheduleMainInputGainChange(VoiceId id, std::uint64_t sampleTime, double left, double right);
    Status scheduleLoopRouteGainChange(VoiceId destination, VoiceId source, std::uint64_t sampleTime, double left,
                                       double right);

    Status clearMainInputGains();
    Status clearLoopRouteGains();
    Status clearAllGains();
    Status clearScheduledUpdates();
    /// Zeroes the voice's main-input gain and the routes into it.
    Status clearInputsOf(VoiceId id);
    /// Leaves nothing of the voice for the next one in its slot: no gain, no scheduled change, no audio under way.
    Status removeVoice(VoiceId id);

    /// Mixes the record input of each of the given voices.
    Status processBlock(std::uint64_t blockStartSample, std::uint32_t frames, const double* inputLeft,
                        const double* inputRight, std::span<const VoiceId> activeIds);
    const StereoBlock& recordInput(VoiceId id) const { return recordInputs[id]; }
    /// Takes a voice's output for the block that `processBlock` has just mixed.
    void saveDelayedSource(VoiceId id, std::uint64_t blockStartSample, std::uint32_t frames, const double* left,
                           const double* right);

private:
    struct PendingUpdate {
        enum class Kind : std::uint8_t { MainInput, Route };

        Kind kind;
        VoiceId destination;
        VoiceId source;
        std::uint64_t sampleTime;
        StereoGain gain;
    };

    /// Some frames of the block, over which no gain changes.
    struct Stretch {
        std::uint64_t startSample;
        std::size_t offset;
        std::size_t frames;
    };

    std::size_t routeIndex(VoiceId destination, VoiceId source) const;
    bool isRouteAllowed(VoiceId destination, VoiceId source) const { return destination != source || selfRouting; }
    Status validate(const PendingUpdate& update) const;
    Status applyUpdate(const PendingUpdate& update);
    Status enqueueUpdate(const PendingUpdate& update);
    void applyUpdatesAtSampleTime(std::uint64_t sampleTime);
    void addRoutesInto(VoiceId destination, std::span<const VoiceId> sources, Stretch stretch);

    bool selfRouting = false;
    std::vector<StereoGain> mainInputGains;
    std::vector<StereoGain> routeGains;
    std::vector<PendingUpdate> updates; ///< In the order in which they apply.
    std::size_t appliedUpdates = 0;

    std::uint32_t blockCapacityFrames;
    std::uint32_t delayFrames = 0;
    std::vector<StereoBlock> recordInputs;
    std::vector<StereoBlock> sourceHistories; ///< Rings, indexed by the timeline.
};

} // namespace vorn
