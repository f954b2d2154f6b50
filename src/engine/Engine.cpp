/*
 * Forms the outer face of the audio engine: it checks arguments, then passes each call to the core
 * that holds the voices, levels, effects and scheduler. The core exists only after a successful
 * initialize; until then, calls that need it report InvalidState, or zero where they return a
 * plain number. Audio comes in as separate or interleaved channels, and both forms end in the same
 * render call. Setters hand back the status they get from the core.
 */
#include "engine/Engine.h"

#include "engine/facade/EngineCore.h"

#include <exception>

namespace vorn {
namespace {

constexpr Status kNotInitialized = StatusCode::InvalidState;

// Null buffers are reported before an excessive frame count. A block of exactly maxBlockFrames
// still passes.
template <typename... Pointers>
Status checkBlock(const EngineCore& core, std::uint32_t frames, Pointers... buffers) {
    // Folds over however many buffers are given, so both the four-pointer and the two-pointer form
    // share this check.
    if (((buffers == nullptr) || ...))
        return StatusCode::NullPointer;
    return frames <= core.maxBlockFrames ? StatusCode::Ok : StatusCode::InvalidArgument;
}

// The member pointer picks which level to read, for example &EngineCore::input, so the three
// getters share one null check.
Result<double> levelDb(const EngineCore* core, GlobalLevel EngineCore::*level) {
    if (core == nullptr)
        return {kNotInitialized};
    return {StatusCode::Ok, (core->*level).db()};
}

Status setReverb(EngineCore* core, ReverbParameter parameter, double value) {
    return core ? core->fxBus.setParameterTarget(parameter, value) : kNotInitialized;
}

Status setReverbLag(EngineCore* core, ReverbParameter parameter, double seconds) {
    return core ? core->fxBus.setParameterLag(parameter, seconds) : kNotInitialized;
}

} // namespace

Engine::Engine() = default;
// Deleting the core needs the full definition of EngineCore, which is included here.
Engine::~Engine() = default;

Status Engine::initialize(const Configuration& configuration) {
    // The comparison is written in the negative so that NaN, which fails every comparison, is
    // rejected too; isfinite adds infinity.
    if (!(configuration.sampleRate > 0.0 && std::isfinite(configuration.sampleRate)) || configuration.maxVoices == 0 ||
        configuration.maxBlockFrames == 0)
        return StatusCode::InvalidArgument;
    try {
        // The new core is complete before it replaces an old one. If its construction throws, the
        // engine keeps the core it had, or stays uninitialised if it had none.
        core = std::make_unique<EngineCore>(configuration);
    } catch (const std::exception&) {
        // Any standard exception from the construction gets this status, not just a failed
        // allocation.
        return StatusCode::CapacityExceeded;
    }
    return StatusCode::Ok;
}

Status Engine::requireInitialized() const {
    return core ? StatusCode::Ok : kNotInitialized;
}

double Engine::sampleRate() const {
    return core ? core->sampleRate : 0.0;
}

std::uint64_t Engine::timelineSample() const {
    return core ? core->now() : 0;
}

Status Engine::checkHandle(VoiceHandle handle) const {
    return core ? core->registry.validateHandle(handle) : kNotInitialized;
}

// The first handle's error wins, and the second is then not checked.
Status Engine::checkHandles(VoiceHandle first, VoiceHandle second) const {
    const Status status = checkHandle(first);
    return status.ok() ? checkHandle(second) : status;
}

Status Engine::processBlock(const DeinterleavedProcessContext& context) {
    if (!core)
        return kNotInitialized;
    // An empty block succeeds before the buffers are looked at, so they may be null when there are
    // no frames.
    if (context.frames == 0)
        return StatusCode::Ok;
    const Status status = checkBlock(*core, context.frames, context.inputLeft, context.inputRight, context.outputLeft,
                                     context.outputRight);
    return status.ok() ? core->render(context) : status;
}

// Splits the input into the core's own two buffers, renders there in place, and joins the result
// again. The whole input is copied before any output is written, so both may be the same buffer.
Status Engine::processBlockInterleaved(const InterleavedProcessContext& context) {
    if (!core)
        return kNotInitialized;
    if (context.frames == 0)
        return StatusCode::Ok;
    // Must precede the copy, as it keeps the frame count within the configured block size.
    if (const Status status = checkBlock(*core, context.frames, context.input, context.output); !status.ok())
        return status;

    double* const left = core->deinterleaved.left.data();
    double* const right = core->deinterleaved.right.data();
    for (std::size_t frame = 0; frame < context.frames; ++frame) {
        // Left samples sit at even indices and right ones at odd: frame 2 is read from 4 and 5.
        // The buffers therefore hold twice as many samples as there are frames.
        left[frame] = context.input[2 * frame];
        right[frame] = context.input[2 * frame + 1];
    }
    // The same two buffers serve as input and output. If rendering fails, the caller's output is
    // left unwritten.
    if (const Status status = core->render({left, right, left, right, context.frames}); !status.ok())
        return status;
    for (std::size_t frame = 0; frame < context.frames; ++frame) {
        context.output[2 * frame] = left[frame];
        context.output[2 * frame + 1] = right[frame];
    }
    return StatusCode::Ok;
}

Status Engine::commandDispatchStatus() const {
    return core ? core->commandDispatchStatus : kNotInitialized;
}

Result<std::size_t> Engine::popEvents(EventRecord* out, std::size_t maxCount) {
    if (!core)
        return {kNotInitialized};
    // A null destination is accepted with a maxCount of 0, since nothing can be written then.
    if (out == nullptr && maxCount > 0)
        return {StatusCode::NullPointer};
    return {StatusCode::Ok, core->scheduler.popEvents(out, maxCount)};
}

Status Engine::setRecordChainEnabled(bool enabled) {
    if (!core)
        return kNotInitialized;
    // The flag lives in the engine rather than the core, so initialising again does not reset it.
    recordChainEnabled = enabled;
    return StatusCode::Ok;
}

Result<bool> Engine::getRecordChainEnabled() const {
    if (!core)
        return {kNotInitialized};
    return {StatusCode::Ok, recordChainEnabled};
}

// Needs no core, so this and the conversion below work before initialisation.
double Engine::clampGlobalDb(double decibels) {
    return GlobalLevel::clampDb(decibels);
}

double Engine::dbToAmplitude(double decibels) {
    return GlobalLevel::toAmplitude(decibels);
}

Status Engine::setInputDb(double decibels) {
    return core ? core->input.setDb(decibels) : kNotInitialized;
}

Status Engine::setInputDbLagTime(double seconds) {
    // The level is given the sample rate along with the time, unlike the reverb lags further down.
    return core ? core->input.setLagTime(seconds, core->sampleRate) : kNotInitialized;
}

Result<double> Engine::getInputDb() const {
    return levelDb(core.get(), &EngineCore::input);
}

Status Engine::setDryDb(double decibels) {
    return core ? core->dry.setDb(decibels) : kNotInitialized;
}

Status Engine::setDryDbLagTime(double seconds) {
    return core ? core->dry.setLagTime(seconds, core->sampleRate) : kNotInitialized;
}

Result<double> Engine::getDryDb() const {
    return levelDb(core.get(), &EngineCore::dry);
}

Status Engine::setWetDb(double decibels) {
    return core ? core->wet.setDb(decibels) : kNotInitialized;
}

Status Engine::setWetDbLagTime(double seconds) {
    return core ? core->wet.setLagTime(seconds, core->sampleRate) : kNotInitialized;
}

Result<double> Engine::getWetDb() const {
    return levelDb(core.get(), &EngineCore::wet);
}

// Each reverb parameter has a pair of setters, one for its target and one for its lag, and both
// must name the same ReverbParameter.
Status Engine::setReverbPredelayMs(double milliseconds) {
    return setReverb(core.get(), ReverbParameter::PredelayMs, milliseconds);
}

Status Engine::setReverbPredelayLagTime(double seconds) {
    return setReverbLag(core.get(), ReverbParameter::PredelayMs, seconds);
}

Status Engine::setReverbInputAmountPercent(double percent) {
    return setReverb(core.get(), ReverbParameter::InputAmountPercent, percent);
}

Status Engine::setReverbInputAmountLagTime(double seconds) {
    return setReverbLag(core.get(), ReverbParameter::InputAmountPercent, seconds);
}

Status Engine::setReverbInputLowpassCutoffHz(double hz) {
    return setReverb(core.get(), ReverbParameter::InputLowpassCutoffHz, hz);
}

Status Engine::setReverbInputLowpassLagTime(double seconds) {
    return setReverbLag(core.get(), ReverbParameter::InputLowpassCutoffHz, seconds);
}

Status Engine::setReverbInputHighpassCutoffHz(double hz) {
    return setReverb(core.get(), ReverbParameter::InputHighpassCutoffHz, hz);
}

Status Engine::setReverbInputHighpassLagTime(double seconds) {
    return setReverbLag(core.get(), ReverbParameter::InputHighpassCutoffHz, seconds);
}

Status Engine::setReverbDampingHz(double hz) {
    return setReverb(core.get(), ReverbParameter::DampingHz, hz);
}

Status Engine::setReverbDampingLagTime(double seconds) {
    return setReverbLag(core.get(), ReverbParameter::DampingHz, seconds);
}

Status Engine::setReverbModulatorFrequencyHz(double hz) {
    return setReverb(core.get(), ReverbParameter::ModulatorFrequencyHz, hz);
}

Status Engine::setReverbModulatorFrequencyLagTime(double seconds) {
    return setReverbLag(core.get(), ReverbParameter::ModulatorFrequencyHz, seconds);
}

Status Engine::setReverbModulatorDepthMs(double milliseconds) {
    return setReverb(core.get(), ReverbParameter::ModulatorDepthMs, milliseconds);
}

// Lag is in seconds here too, although the depth itself is in milliseconds.
Status Engine::setReverbModulatorDepthLagTime(double seconds) {
    return setReverbLag(core.get(), ReverbParameter::ModulatorDepthMs, seconds);
}

Status Engine::setReverbShimmerAmountPercent(double percent) {
    return setReverb(core.get(), ReverbParameter::ShimmerAmountPercent, percent);
}

Status Engine::setReverbShimmerAmountLagTime(double seconds) {
    return setReverbLag(core.get(), ReverbParameter::ShimmerAmountPercent, seconds);
}

} // namespace vorn
