/*
 * Opens audio with JUCE's readers and copies it into the two channels of a loop. Both openers put
 * a WavSoundStream between the bytes and the format; the one for memory lets the formats probe the
 * content, the one for files goes by the extension. framesPresent tells how much there is to
 * decode, so a caller can size its buffer before decodeIntoLoopAudio fills it chunk by chunk.
 */
#include "state/AudioDecoding.h"

#include "state/WavSoundStream.h"

#include <algorithm>

namespace vorn {
namespace {

// Caps the scratch buffer at 2 channels x 65536 frames x 4 bytes = 512 KiB, however long the file
// is.
constexpr std::uint32_t kChunkFrames = 1 << 16;
constexpr unsigned kMaxChannels = 1024;

bool isUncompressed(const juce::AudioFormatReader& reader) {
    return reader.getFormatName().startsWith("WAV") || reader.getFormatName().startsWith("AIFF");
}

/// JUCE opens files that it cannot read. It never returns from a frame larger than its own buffer, and reports success
/// without writing anything for samples of an unusual size.
bool canDecode(const juce::AudioFormatReader& reader) {
    const unsigned bits = reader.bitsPerSample;
    // For uncompressed files this lets 8, 16, 24 and 32 bits through and refuses 12 or 64. Other
    // formats are not tested.
    return !isUncompressed(reader) || (reader.numChannels <= kMaxChannels && bits >= 8 && bits <= 32 && bits % 8 == 0);
}

} // namespace

std::unique_ptr<juce::AudioFormatReader> openAudioInMemory(std::string_view bytes) {
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto stream = std::make_unique<juce::MemoryInputStream>(bytes.data(), bytes.size(), false);
    return std::unique_ptr<juce::AudioFormatReader>(
        formats.createReaderFor(std::make_unique<WavSoundStream>(std::move(stream))));
}

std::unique_ptr<juce::AudioFormatReader> openAudioFile(const juce::File& file) {
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioFormat* format = formats.findFormatForFileExtension(file.getFileExtension());
    auto stream = file.createInputStream();
    if (!format || !stream)
        return nullptr;
    // `true` makes JUCE delete the stream when no reader comes of it; otherwise the reader owns
    // it. Either way the bare `new` does not leak.
    return std::unique_ptr<juce::AudioFormatReader>(
        format->createReaderFor(new WavSoundStream(std::move(stream)), true));
}

juce::int64 framesPresent(const juce::AudioFormatReader& reader) {
    const juce::int64 bytesPerFrame = juce::int64{reader.numChannels} * (reader.bitsPerSample / 8);
    // Samples of under 8 bits give 0 bytes per frame, which must not reach the division below.
    if (!isUncompressed(reader) || reader.input == nullptr || bytesPerFrame == 0)
        return reader.lengthInSamples;
    // In 24-bit stereo a frame takes 2 x 3 = 6 bytes, so a header that states 1000 frames over a
    // stream of 3000 bytes gives 500.
    return std::min(reader.lengthInSamples, reader.input->getTotalLength() / bytesPerFrame);
}

bool decodeIntoLoopAudio(juce::AudioFormatReader& reader, LoopAudio& audio, FrameSpan frames) {
    if (!canDecode(reader))
        return false;
    juce::AudioBuffer<float> chunk(reader.numChannels > 1 ? 2 : 1,
                                   static_cast<int>(std::min(frames.length(), kChunkFrames)));
    const float* left = chunk.getReadPointer(0);
    // With one channel this is channel 0 again, which is how a mono file reaches both sides.
    const float* right = chunk.getReadPointer(chunk.getNumChannels() - 1);
    // 150000 frames are read as 65536, 65536 and 18928.
    for (std::uint32_t done = 0; done < frames.length(); done += kChunkFrames) {
        const auto count = static_cast<int>(std::min(kChunkFrames, frames.length() - done));
        // Reads at `done` in the file, while the copy below lands at `frames.start + done`. A
        // failure here leaves the earlier chunks in `audio`, so the caller has to discard it.
        if (!reader.read(chunk.getArrayOfWritePointers(), chunk.getNumChannels(), done, count))
            return false;
        std::transform(left, left + count, audio.left().begin() + frames.start + done, finiteOrZero);
        std::transform(right, right + count, audio.right().begin() + frames.start + done, finiteOrZero);
    }
    return true;
}

} // namespace vorn
