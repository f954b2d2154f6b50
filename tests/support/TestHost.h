#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <random>

namespace vorn::test {

struct HostSettings {
    double sampleRate = 48000.0;
    int blockFrames = 512;
    /// Blocks are of any length from 1 to `blockFrames`, the same ones on every run.
    bool randomBlocks = false;
    int channels = 2;
};

/// A VST3 host with one instance of the built bundle, prepared and ready to play. It throws when that cannot be had.
/// Use it on the message thread.
class TestHost final : private juce::AudioPlayHead {
public:
    explicit TestHost(const HostSettings& settings = {});
    ~TestHost() override;

    juce::AudioPluginInstance& plugin() { return *instance; }

    /// The parameter that a host shows under this name.
    juce::AudioProcessorParameter& parameter(const juce::String& name);

    /// Automates a parameter from the next block on. The value is in the parameter's own unit.
    void automate(const juce::String& name, double value);

    void setTransportPlaying(bool playing) { transport.setIsPlaying(playing); }

    /// Plays audio through the plug-in, block by block. MIDI positions count from the start of the audio.
    juce::AudioBuffer<float> render(juce::AudioBuffer<float> audio, const juce::MidiBuffer& midi = {});
    juce::AudioBuffer<float> renderSilence(double seconds, const juce::MidiBuffer& midi = {});

    /// What a host keeps in its project.
    juce::MemoryBlock saveState();
    void restoreState(const juce::MemoryBlock& state);

    /// Restores what the processor itself has saved, which a host would have wrapped in a container of its own.
    void restoreProcessorState(const juce::MemoryBlock& chunk);

private:
    juce::Optional<PositionInfo> getPosition() const override { return transport; }
    int nextBlockFrames();

    HostSettings settings;
    std::minstd_rand random;
    PositionInfo transport;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

} // namespace vorn::test
