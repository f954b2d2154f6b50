#include "state/AudioDecoding.h"

#include <algorithm>

namespace vorn {
namespace {

constexpr std::uint32_t kChunkFrames = 1 << 16;

} // namespace

std::unique_ptr<juce::AudioFormatReader> openAudioInMemory(std::string_view bytes) {
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader>(
        formats.createReaderFor(std::make_unique<juce::MemoryInputStream>(bytes.data(), bytes.size(), false)));
}

juce::int64 framesPresent(const juce::AudioFormatReader& reader) {
    const bool uncompressed = reader.getFormatName().startsWith("WAV") || reader.getFormatName().startsWith("AIFF");
    const juce::int64 bytesPerFrame = juce::int64{reader.numChannels} * (reader.bitsPerSample / 8);
    if (!uncompressed || reader.input == nullptr || bytesPerFrame == 0)
        return reader.lengthInSamples;
    return std::min(reader.lengthInSamples, reader.input->getTotalLength() / bytesPerFrame);
}

bool decodeIntoLoopAudio(juce::AudioFormatReader& reader, LoopAudio& audio, FrameSpan frames) {
    juce::AudioBuffer<float> chunk(reader.numChannels > 1 ? 2 : 1,
                                   static_cast<int>(std::min(frames.length(), kChunkFrames)));
    const float* left = chunk.getReadPointer(0);
    const float* right = chunk.getReadPointer(chunk.getNumChannels() - 1);
    for (std::uint32_t done = 0; done < frames.length(); done += kChunkFrames) {
        const auto count = static_cast<int>(std::min(kChunkFrames, frames.length() - done));
        if (!reader.read(chunk.getArrayOfWritePointers(), chunk.getNumChannels(), done, count))
            return false;
        std::transform(left, left + count, audio.left().begin() + frames.start + done, finiteOrZero);
        std::transform(right, right + count, audio.right().begin() + frames.start + done, finiteOrZero);
    }
    return true;
}

} // namespace vorn
