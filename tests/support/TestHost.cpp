/*
 * Loads the built bundle through JUCE's VST3 hosting and drives it as a host would, passing audio
 * in blocks and acting as its play head. `render` does the work: it cuts the audio up, hands each
 * block its own MIDI, and moves the shared transport on between blocks.
 */
#include "support/TestHost.h"

#include <algorithm>
#include <stdexcept>

namespace vorn::test {
namespace {

std::unique_ptr<juce::AudioPluginInstance> loadBundle(const HostSettings& settings) {
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, VORN_BUNDLE);
    if (found.size() != 1)
        throw std::runtime_error(VORN_BUNDLE " does not hold one plug-in");

    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], settings.sampleRate, settings.blockFrames, error);
    if (!instance)
        throw std::runtime_error(VORN_BUNDLE " does not load: " + error.toStdString());
    return instance;
}

} // namespace

TestHost::TestHost(const HostSettings& chosen) : settings(chosen), instance(loadBundle(chosen)) {
    const auto channels = juce::AudioChannelSet::canonicalChannelSet(settings.channels);
    // The layout has to be settled before `prepareToPlay`, which readies the plug-in for it.
    if (!instance->setBusesLayout({{channels}, {channels}}))
        throw std::runtime_error("the plug-in refuses " + channels.getDescription().toStdString());

    transport.setTimeInSamples(0);
    instance->setPlayHead(this);
    instance->prepareToPlay(settings.sampleRate, settings.blockFrames);
}

TestHost::~TestHost() {
    instance->releaseResources();
}

juce::AudioProcessorParameter& TestHost::parameter(const juce::String& name) {
    constexpr int kLongestName = 128;
    for (auto* candidate : instance->getParameters())
        if (candidate->getName(kLongestName) == name)
            return *candidate;
    throw std::runtime_error("the plug-in has no parameter " + name.toStdString());
}

void TestHost::automate(const juce::String& name, double value) {
    // A host does not know a parameter's range, but the plug-in will read a value for it.
    auto& automated = parameter(name);
    // `getValueForText` turns the text into the 0 to 1 value that `setValue` takes.
    automated.setValue(automated.getValueForText(juce::String(value)));
}

juce::AudioBuffer<float> TestHost::render(juce::AudioBuffer<float> audio, const juce::MidiBuffer& midi) {
    for (int done = 0; done < audio.getNumSamples();) {
        const int frames = std::min(nextBlockFrames(), audio.getNumSamples() - done);
        // Refers to the samples in `audio` without copying them, so the plug-in's output replaces
        // its input there. With blocks of 512, 1000 samples go as 512 and 488.
        juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), audio.getNumChannels(), done, frames);
        juce::MidiBuffer events;
        // Positions are shifted to count from the start of the block: in the one that begins at
        // 512, an event at 700 arrives at 188.
        events.addEvents(midi, done, frames, -done);
        instance->processBlock(block, events);

        done += frames;
        // A stopped transport keeps its position while audio still flows.
        if (transport.getIsPlaying())
            transport.setTimeInSamples(*transport.getTimeInSamples() + frames);
    }
    return audio;
}

juce::AudioBuffer<float> TestHost::renderSilence(double seconds, const juce::MidiBuffer& midi) {
    juce::AudioBuffer<float> silence(settings.channels, juce::roundToInt(seconds * settings.sampleRate));
    silence.clear();
    return render(std::move(silence), midi);
}

juce::MemoryBlock TestHost::saveState() {
    juce::MemoryBlock state;
    instance->getStateInformation(state);
    return state;
}

void TestHost::restoreState(const juce::MemoryBlock& state) {
    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

void TestHost::restoreProcessorState(const juce::MemoryBlock& chunk) {
    // JUCE's VST3 hosting reads its state as this XML, with the processor's bytes in Base64 under
    // "IComponent".
    juce::XmlElement container("VST3PluginState");
    container.createNewChildElement("IComponent")->addTextElement(chunk.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(container, state);
    restoreState(state);
}

int TestHost::nextBlockFrames() {
    // A new length is drawn for each block, and `render` shortens the last to fit.
    return settings.randomBlocks ? std::uniform_int_distribution(1, settings.blockFrames)(random)
                                 : settings.blockFrames;
}

} // namespace vorn::test
