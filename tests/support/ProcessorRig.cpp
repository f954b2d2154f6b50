/*
 * Plays the part of a host: it builds and prepares a processor, feeds it blocks of audio and MIDI,
 * and moves the clock that the processor reads. render cuts a duration into blocks and collects
 * what renderBlock returns, while renderBlock alone advances the frame count and the time. The
 * remaining methods reach into the processor: lookups read the gate's view, parameter edits go
 * through the mailbox, and play commands the engine directly.
 */
#include "support/ProcessorRig.h"

#include "processor/control/ParameterTable.h"

#include <numbers>
#include <stdexcept>

namespace vorn::test {
namespace {

// The buffer is allocated at this size up front, so blocks of up to 16384 frames need no further
// allocation.
constexpr int kLongestBlockFrames = 1 << 14;

} // namespace

ProcessorRig::ProcessorRig(double hostSampleRate, int hostBlockFrames, juce::AudioProcessor::WrapperType wrapper)
    : sampleRate(hostSampleRate), blockFrames(hostBlockFrames), buffer(2, kLongestBlockFrames) {
    // JUCE hands this type to the next processor constructed, so it is set just before and reset
    // just after; otherwise later instances would inherit it.
    juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
    // The callback holds a pointer to this rig. The instance is declared last and so destroyed
    // first, while the clock still exists.
    instance = std::make_unique<VORNProcessor>([this] { return nowSeconds(); });
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    instance->setRateAndBufferSizeDetails(sampleRate, blockFrames);
    instance->prepareToPlay(sampleRate, blockFrames);
}

ProcessorRig::Output ProcessorRig::render(double seconds, const Source& input, const juce::MidiBuffer& midi) {
    Output output;
    const auto total = static_cast<int>(std::lround(seconds * sampleRate));
    // At a block size of 128, 300 frames are played as 128, 128 and 44. A MIDI event at 130 falls
    // in the second block, where subtracting done puts it at 2.
    for (int done = 0; done < total; done += blockFrames) {
        const int frames = std::min(blockFrames, total - done);
        blockMidi.addEvents(midi, done, frames, -done);
        renderBlock(frames, input);
        output.left.insert(output.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + frames);
        output.right.insert(output.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + frames);
    }
    return output;
}

const juce::AudioBuffer<float>& ProcessorRig::renderBlock(int frames, const Source& input) {
    // The last argument keeps the existing allocation when the size changes, and the old contents
    // need not survive because every sample is written below.
    buffer.setSize(2, frames, false, false, true);
    float* const* channels = buffer.getArrayOfWritePointers();
    for (int frame = 0; frame < frames; ++frame)
        channels[0][frame] = channels[1][frame] = input ? static_cast<float>(input(framesRendered + frame)) : 0.0f;
    {
        // The lock is held only for the callback and released before the clock moves. During the
        // callback the processor therefore reads the time at which the block starts.
        const juce::ScopedLock lock(instance->getCallbackLock());
        if (hostBypasses)
            instance->processBlockBypassed(buffer, blockMidi);
        else
            instance->processBlock(buffer, blockMidi);
    }
    // Drops the events just played, along with any the processor left behind, so that none reach
    // the next block.
    blockMidi.clear();
    framesRendered += frames;
    advanceClock(frames / sampleRate);
    return buffer;
}

void ProcessorRig::hearOnlyLoops() {
    setGlobal(control::ParameterId::InputLevel, 0.0);
    setGlobal(control::ParameterId::WetLevel, 0.0);
    setGlobal(control::ParameterId::DryLevel, kSilenceDb);
}

// The length is counted at the engine's rate, whatever the host's rate is, and the source is read
// from frame 0 rather than from the frames rendered so far.
VoiceHandle ProcessorRig::addLoopOf(double seconds, const Source& source) {
    const auto frames = static_cast<std::uint32_t>(std::lround(seconds * kEngineSampleRate));
    auto filled = std::make_shared<LoopAudio>(frames);
    for (std::uint32_t frame = 0; frame < frames; ++frame)
        filled->left()[frame] = filled->right()[frame] = source(frame);
    const LoopDumpData whole{.loopEndFrame = frames,
                             .recordedEndFrame = frames,
                             .sampleRateHz = static_cast<std::uint32_t>(kEngineSampleRate)};
    LoopSet& loops = instance->loops();
    return loops
        .replaceLoop(loops.createLoopWithBufferFrames(frames).value(), {.audio = std::move(filled), .dump = whole})
        .handle.value();
}

VoiceHandle ProcessorRig::loop(int loopNumber) {
    return instance->gate().view()->loops.loopHandleForLoopNumber(loopNumber).value();
}

LoopView ProcessorRig::view(VoiceHandle loop) {
    // The view is kept in a local while found points into it, and the loop is copied out before it
    // is released.
    const auto performance = instance->gate().view();
    if (const LoopView* found = performance->loops.find(loop))
        return *found;
    throw std::out_of_range("no such loop");
}

ImportLoopParams ProcessorRig::params(VoiceHandle loop) {
    return instance->mailbox().getRuntimeLoopControlState(loop).value().params;
}

std::shared_ptr<const LoopAudio> ProcessorRig::audio(VoiceHandle loop) {
    return instance->audioStore().find(view(loop).audioId);
}

void ProcessorRig::set(VoiceHandle loop, control::ParameterId id, double value) {
    // Looked up before the edit begins; the callback captures it by reference, so it has to run
    // before the edit returns.
    const std::optional<int> source = routeSourceLoopNumber(instance->gate().view()->loops, loop, id);
    instance->mailbox().editLoopControlState(
        loop, [&](RuntimeLoopControlState& state) { setLoopParameterValue(state.params, id, value, source); });
}

void ProcessorRig::setGlobal(control::ParameterId id, double value) {
    instance->mailbox().editGlobalControlState(
        [&](RuntimeGlobalControlState& state) { globalParameterSpec(id).field.set(state.values, value); });
}

void ProcessorRig::play(VoiceHandle loop) {
    instance->gate().hold().engine().commandLoop(loop, Engine::LoopCommand::PlayOn);
}

juce::MemoryBlock ProcessorRig::saveState() {
    juce::MemoryBlock state;
    instance->getStateInformation(state);
    return state;
}

// The sample rate must be that of the consumer: the host's for render, the engine's for addLoopOf.
// A 1000 Hz source made for 48000 comes out as 2000 Hz in a 96000 Hz host.
ProcessorRig::Source sineSource(double hz, double amplitude, double sampleRate) {
    return [=](std::int64_t frame) {
        return amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(frame) / sampleRate);
    };
}

} // namespace vorn::test
