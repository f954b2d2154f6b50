#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

/// A zip file whose entries are deflated in pieces, so that many can be deflated at once.
namespace vorn {

/// What a zip's headers say of an entry.
struct ZipEntry {
    juce::String name;  ///< As stored, with "/" between folders.
    juce::Time written; ///< Of the file that was deflated.
    std::uint32_t crc = 0;
    std::uint32_t compressedBytes = 0;
    std::uint32_t bytes = 0;
};

/// A piece of an entry, deflated on its own.
struct DeflatedPiece {
    std::vector<unsigned char> data; ///< Raw deflate.
    std::uint32_t crc = 0;
    std::uint64_t bytes = 0; ///< Before deflating.
};

/// Deflates `length` bytes of the file `source` from `start` at level 9, as one piece of a raw deflate stream that
/// others continue: primed with the 32 KB before it, it ends on a byte boundary, and ends the stream when `isLast`. The
/// pieces of a file one after the other are its deflate stream, whatever their sizes. Empty when the file cannot be
/// read. Any thread.
std::optional<DeflatedPiece> deflatePiece(const juce::File& source, std::int64_t start, std::int64_t length,
                                          bool isLast);

/// The checksum of two pieces one after the other.
std::uint32_t joinedChecksum(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes);

/// The checksum that a zip's directory states for each entry, by name, as one entry's bytes are checked against it.
/// Empty when the file has no directory that can be read. Any thread.
std::map<juce::String, std::uint32_t> readStatedChecksums(const juce::File& zip);

/// The checksum of `bytes` that follow bytes whose checksum is `before`.
std::uint32_t continuedChecksum(std::uint32_t before, const void* bytes, std::size_t count);

/// Writes a zip into a stream that can seek, one entry after the other, each as its deflated data comes: the local
/// header first, its checksum and sizes filled in once the entry ends. The headers are those that JUCE's zip builder
/// writes. Every call returns false once the stream has failed, or the zip would pass the 4 GB that its offsets reach.
class ZipWriter {
public:
    explicit ZipWriter(juce::OutputStream& output);

    bool beginEntry(const juce::String& name, juce::Time written);
    bool appendDeflated(const void* data, std::size_t bytes);
    /// Of all the entry's bytes before deflating.
    bool endEntry(std::uint32_t crc, std::uint64_t bytes);
    /// The directory of the entries.
    bool finish();

private:
    std::uint64_t offset() const;

    juce::OutputStream& stream;
    const juce::int64 start;
    std::vector<ZipEntry> entries;
    std::vector<std::uint32_t> headerOffsets;
    std::uint64_t entryStart = 0;
};

} // namespace vorn
