/*
 * Walks the chunks of a WAV file once, on construction, and notes where each one begins that holds
 * neither the format nor the samples. A read that starts at such a place gets JUNK for the chunk's
 * name. Positions and lengths stay those of the source.
 */
#include "state/WavSoundStream.h"

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

constexpr int kNameBytes = 4;
constexpr int kFirstChunkPosition = 12;

std::string readName(juce::InputStream& stream) {
    std::string name(kNameBytes, '\0');
    stream.read(name.data(), kNameBytes);
    return name;
}

std::vector<juce::int64> findMetadataChunks(juce::InputStream& stream) {
    const std::string container = readName(stream);
    if (container != "RIFF" && container != "RF64")
        return {};

    std::vector<juce::int64> chunks;
    const juce::int64 fileBytes = stream.getTotalLength();
    juce::int64 longDataBytes = 0; // RF64 states the length of the samples in its first chunk.
    for (juce::int64 position = kFirstChunkPosition; position < fileBytes && stream.setPosition(position);) {
        const std::string name = readName(stream);
        juce::int64 bytes = static_cast<std::uint32_t>(stream.readInt());
        if (container == "RF64" && name == "ds64" && position == kFirstChunkPosition) {
            stream.skipNextBytes(sizeof(juce::int64));
            // The cap keeps a huge length from overflowing `position` below. Zero or a negative
            // one leaves the data chunk its own 32-bit length.
            longDataBytes = std::min(stream.readInt64(), fileBytes);
        } else if (name == "data") {
            bytes = longDataBytes > 0 ? longDataBytes : bytes;
        } else if (name != "fmt " && bytes > 0) {
            chunks.push_back(position);
        }
        // Chunks are padded to an even length: 5 bytes at position 12 put the next chunk at 12 + 8
        // + 5 + 1 = 26.
        position += 2 * kNameBytes + bytes + bytes % 2;
    }
    return chunks;
}

} // namespace

WavSoundStream::WavSoundStream(std::unique_ptr<juce::InputStream> file)
    : source(std::move(file)), hiddenChunks(findMetadataChunks(*source)) {
    // The scan has moved the source, and a decoder starts at the first byte.
    source->setPosition(0);
}

int WavSoundStream::read(void* destination, int maxBytes) {
    const juce::int64 position = source->getPosition();
    const int count = source->read(destination, maxBytes);
    if (count >= kNameBytes && std::ranges::binary_search(hiddenChunks, position))
        std::memcpy(destination, "JUNK", kNameBytes);
    return count;
}

} // namespace vorn
