/*
 * Sums the voices' bus 1 sends into one stereo block, runs it through the reverb and, when wanted,
 * the shimmer, and adds the result to the output under a fading envelope. Taps record in `sent`
 * whether a send was open; the mix step uses that to open the envelope or to count silence towards
 * closing it, and `awake` decides whether anything is rendered. Send and parameter ramps advance
 * even while the return sleeps, so they keep time with the audio. prepare must run first, since it
 * creates the send slots and sizes the buffers.
 */
#include "engine/fx/FxBus.h"

#include "engine/ParameterRanges.h"
#include "engine/fx/ScopedFlushDenormals.h"
#include "engine/voice/SampleRate.h"

#include <cmath>

namespace vorn {
namespace {

constexpr double kTailSeconds = 1.0;
constexpr double kEnvelopeSeconds = 0.05;
constexpr double kDefaultLagSeconds = 0.1;

struct ParameterSpec {
    ParameterRange range;
    double initial;
    // Null for a parameter that the reverb does not take; renderReturn reads the shimmer's amount
    // from its smoother instead.
    void (ReverbAdapter::*apply)(double);
};

// Indexed by the value of ReverbParameter, so the rows must keep the order of that enum.
constexpr std::array<ParameterSpec, FxBus::kParameterCount> kParameterSpecs{{
    {{0.0, 300.0}, 150.0, &ReverbAdapter::setPredelayMs},
    {{0.0, 100.0}, 100.0, &ReverbAdapter::setInputAmountPercent},
    {{1.0, 20000.0}, 10000.0, &ReverbAdapter::setInputLowpassCutoffHz},
    {{1.0, 1000.0}, 100.0, &ReverbAdapter::setInputHighpassCutoffHz},
    {{10.0, 20000.0}, 5500.0, &ReverbAdapter::setDampingHz},
    {{0.01, 4.0}, 1.0, &ReverbAdapter::setModulatorFrequencyHz},
    {{0.0, 10.0}, 0.5, &ReverbAdapter::setModulatorDepthMs},
    {{0.0, 200.0}, 0.0, nullptr}, // the shimmer's amount
}};

} // namespace

// The sample rate is set before any ramp length, which depends on it. The slew time outlives the
// call: assign makes fresh sends, and setSendSlewTime then gives them the stored time again.
void FxBus::prepare(double newSampleRate, std::size_t maxBlockFrames, std::size_t voiceCount) {
    sampleRate = usableSampleRate(newSampleRate);
    reverb.prepare(sampleRate, maxBlockFrames);
    shimmer.prepare(sampleRate);
    ensureCapacity(maxBlockFrames);

    sends.assign(voiceCount, {});
    setSendSlewTime(sendSlewSeconds);
    for (std::size_t index = 0; index < kParameterCount; ++index) {
        parameters[index].jumpTo(kParameterSpecs[index].initial);
        parameters[index].setRampSeconds(kDefaultLagSeconds, sampleRate);
    }
    tailFrames = static_cast<std::uint64_t>(kTailSeconds * sampleRate);
    // Cuts the fade to a whole number of frames: at 22050 Hz, 1102.5 becomes 1102.
    envelope.setRampSeconds(std::trunc(kEnvelopeSeconds * sampleRate) / sampleRate, sampleRate);
    reset();
}

void FxBus::reset() {
    reverb.reset();
    shimmer.reset();
    // A count of 0 lets the next tap or mix begin a block by itself, through checkBlock.
    blockFrames = 0;
    sent = awake = false;
    silentFrames = 0;
    envelope.jumpTo(0.0);
}

// Checks the id once for its callers, so a change always receives an existing slot.
template <typename Change>
Status FxBus::changeSends(VoiceId id, Change change) {
    if (!isValidVoiceId(id))
        return StatusCode::InvalidVoiceId;
    change(sends[id]);
    return StatusCode::Ok;
}

Status FxBus::setSendBus1(VoiceId id, double gain) {
    return changeSends(id, [gain](VoiceSends& voice) { voice.bus1.setTarget(clampSendBus1(gain)); });
}

Status FxBus::setSendBus2(VoiceId id, double gain) {
    return changeSends(id, [gain](VoiceSends& voice) { voice.bus2 = clampSendBus2(gain); });
}

Status FxBus::setSendBus3(VoiceId id, double gain) {
    return changeSends(id, [gain](VoiceSends& voice) { voice.bus3 = clampSendBus3(gain); });
}

// An unknown id is ignored, as the status is dropped.
void FxBus::removeVoice(VoiceId id) {
    changeSends(id, [](VoiceSends& voice) {
        voice.bus1.jumpTo(0.0);
        voice.bus2 = voice.bus3 = 0.0;
    });
}

Result<FxBus::SendGains> FxBus::getSendBusGains(VoiceId id) const {
    if (!isValidVoiceId(id))
        return {StatusCode::InvalidVoiceId};
    return {StatusCode::Ok, {sends[id].bus1.target(), sends[id].bus2, sends[id].bus3}};
}

// Before prepare there are no sends to change, so the time is only stored for it to apply.
void FxBus::setSendSlewTime(double seconds) {
    sendSlewSeconds = seconds;
    for (VoiceSends& voice : sends)
        voice.bus1.setRampSeconds(seconds, sampleRate);
}

Status FxBus::setParameterTarget(ReverbParameter parameter, double value) {
    // NaN has no place in a range and is refused; infinities and other values outside it are
    // clamped, so a predelay of 400 becomes 300.
    if (std::isnan(value))
        return StatusCode::InvalidArgument;
    smootherOf(parameter).setTarget(clampToRange(value, kParameterSpecs[static_cast<std::size_t>(parameter)].range));
    return StatusCode::Ok;
}

Status FxBus::setParameterLag(ReverbParameter parameter, double seconds) {
    if (!(seconds >= 0.0))
        return StatusCode::InvalidArgument;
    smootherOf(parameter).setRampSeconds(seconds, sampleRate);
    return StatusCode::Ok;
}

void FxBus::beginBlock(std::size_t frames) {
    ensureCapacity(frames);
    blockFrames = static_cast<std::uint32_t>(frames);
    send.clear(frames);
    sent = false;
    for (VoiceSends& voice : sends)
        voice.tapped = false;
}

Status FxBus::tapPostOutput(VoiceId id, const double* left, const double* right, std::size_t frames) {
    if (!isValidVoiceId(id))
        return StatusCode::InvalidVoiceId;
    if (const Status status = checkBlock(left, right, frames); !status.ok())
        return status;

    // Marks the ramp as advanced by this tap, so that the mix step does not skip it a second time.
    sends[id].tapped = true;
    LinearSmoother& gain = sends[id].bus1;
    std::size_t frame = 0;
    // Goes frame by frame only while the gain moves, then adds the rest at the constant target.
    // With 100 frames of ramp left in a block of 512, the other 412 take the bulk path, or are
    // left out if the target is 0.
    for (; frame < frames && gain.isRamping(); ++frame) {
        sent |= gain.nextSample() != 0.0;
        send.left[frame] += left[frame] * gain.current();
        send.right[frame] += right[frame] * gain.current();
    }
    if (frame < frames && gain.target() != 0.0) {
        sent = true;
        addScaled(left + frame, gain.target(), &send.left[frame], frames - frame);
        addScaled(right + frame, gain.target(), &send.right[frame], frames - frame);
    }
    return StatusCode::Ok;
}

Status FxBus::mixReverbReturnIntoOutput(double* left, double* right, std::size_t frames) {
    if (const Status status = checkBlock(left, right, frames); !status.ok())
        return status;
    // These three steps come before the early return: the ramps must move on while the return is
    // asleep, and a send opened in this block must be able to wake it.
    advanceUntappedSendBus1Voices();
    applyReverbParametersForBlock();
    updateEnvelopeTarget();
    if (!awake)
        return StatusCode::Ok;

    renderReturn();
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double gain = envelope.nextSample();
        left[frame] += reverbReturn.left[frame] * gain;
        right[frame] += reverbReturn.right[frame] * gain;
    }
    // Stays awake through a fade-out and goes to sleep once the envelope has come to rest at 0.
    awake = envelope.isRamping() || envelope.target() > 0.0;
    return StatusCode::Ok;
}

Status FxBus::checkBlock(const double* left, const double* right, std::size_t frames) {
    if (left == nullptr || right == nullptr)
        return StatusCode::NullPointer;
    // Begins only the first block after prepare or reset. Later blocks need their own beginBlock,
    // or the sends of the previous one would remain in the sum.
    if (blockFrames == 0)
        beginBlock(frames);
    return frames == blockFrames ? StatusCode::Ok : StatusCode::InvalidArgument;
}

void FxBus::ensureCapacity(std::size_t frames) {
    // Replaces the three buffers instead of extending them, so it must run before anything is
    // tapped into the block.
    if (send.size() < frames)
        send = reverbReturn = shimmerReturn = StereoBlock(frames);
}

// Keeps the ramps of voices that gave no audio on time, so a voice that returns finds its gain
// where it would have been.
void FxBus::advanceUntappedSendBus1Voices() {
    for (VoiceSends& voice : sends)
        if (!voice.tapped)
            voice.bus1.skip(blockFrames);
}

void FxBus::applyReverbParametersForBlock() {
    for (std::size_t index = 0; index < kParameterCount; ++index) {
        // The reverb gets the value reached at the end of the block, one step per block.
        parameters[index].skip(blockFrames);
        if (const auto apply = kParameterSpecs[index].apply)
            (reverb.*apply)(parameters[index].current());
    }
}

// Setting the target in every block restarts the ramp, which rounds off the end of each fade.
void FxBus::updateEnvelopeTarget() {
    // With 48000 tail frames and blocks of 512, the count reaches 48128 in the 94th silent block,
    // and the fade-out starts there.
    silentFrames = sent ? 0 : silentFrames + blockFrames;
    if (sent) {
        awake = true;
        envelope.setTarget(1.0);
    } else if (silentFrames >= tailFrames) {
        envelope.setTarget(0.0);
    }
}

void FxBus::renderReturn() {
    const ScopedFlushDenormals flushDenormals;
    double* const left = reverbReturn.left.data();
    double* const right = reverbReturn.right.data();
    reverb.processBlock(send.left.data(), send.right.data(), left, right, blockFrames);

    const LinearSmoother& shimmerPercent = smootherOf(ReverbParameter::ShimmerAmountPercent);
    // Both values must be near 0: a ramp up from 0 or down to 0 still needs the shimmer.
    if (shimmerPercent.current() <= LinearSmoother::kEpsilon && shimmerPercent.target() <= LinearSmoother::kEpsilon)
        return;
    // The shimmer hears the sends, not the plate's output, and takes its amount as a gain: 200
    // percent is 2.0.
    shimmer.processBlock(send.left.data(), send.right.data(), shimmerReturn.left.data(), shimmerReturn.right.data(),
                         blockFrames, shimmerPercent.current() / 100.0);
    addScaled(shimmerReturn.left.data(), 1.0, left, blockFrames);
    addScaled(shimmerReturn.right.data(), 1.0, right, blockFrames);
}

} // namespace vorn
