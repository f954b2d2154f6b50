#pragma once

#include "processor/VORNProcessor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vorn::test {

/// A processor, and a host that plays it block by block. Its wall clock moves with the audio and only then, unless a
/// test moves it, so that every run is the same.
class ProcessorRig {
public:
    /// A sample for each frame since the rig was made; both channels get it.
    using Source = std::function<double(std::int64_t frame)>;

    struct Output {
        std::vector<double> left;
        std::vector<double> right;
    };

    explicit ProcessorRig(double hostSampleRate = kEngineSampleRate, int hostBlockFrames = 128,
                          juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3);

    VORNProcessor& processor() { return *instance; }
    VORNProcessor* operator->() { return instance.get(); }

    /// Silence goes in unless there is a source. The MIDI's positions count from the start of this call.
    Output render(double seconds, const Source& input = {}, const juce::MidiBuffer& midi = {});

    /// One block, without allocating. The result is valid until the next.
    const juce::AudioBuffer<float>& renderBlock(int frames, const Source& input = {});

    /// As a host's bypass switch does: the blocks from now on go to the processor's bypassed callback, or back.
    void setBypassed(bool bypassed) { hostBypasses = bypassed; }

    double nowSeconds() const { return clockSeconds; }
    void advanceClock(double seconds) { clockSeconds += seconds; }

    /// Input and wet at 0 dB and no dry signal: the output is the loops alone.
    void hearOnlyLoops();

    /// A new loop whose whole buffer is `seconds` of `source`, as if it had been recorded. It is stopped.
    VoiceHandle addLoopOf(double seconds, const Source& source);

    /// The loop of that number, which must exist.
    VoiceHandle loop(int loopNumber = 1);
    LoopView view(VoiceHandle loop);
    ImportLoopParams params(VoiceHandle loop);
    std::shared_ptr<const LoopAudio> audio(VoiceHandle loop);

    void set(VoiceHandle loop, control::ParameterId id, double value);
    void setGlobal(control::ParameterId id, double value);
    void play(VoiceHandle loop);

    juce::MemoryBlock saveState();

private:
    double sampleRate;
    int blockFrames;
    std::int64_t framesRendered = 0;
    bool hostBypasses = false;
    std::atomic<double> clockSeconds{1000.0};
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer blockMidi;
    std::unique_ptr<VORNProcessor> instance;
};

ProcessorRig::Source sineSource(double hz, double amplitude = 0.25, double sampleRate = kEngineSampleRate);

} // namespace vorn::test
