#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

/// A zip file whose entries are deflated beforehand, each into a file of its own, so that many can be deflated at
/// once. The headers are those that JUCE's zip builder writes.
namespace vorn {

struct DeflatedEntry {
    juce::String name;  ///< As stored, with "/" between folders.
    juce::File data;    ///< The raw deflate stream.
    juce::Time written; ///< Of the file that was deflated.
    std::uint32_t crc = 0;
    std::uint32_t compressedBytes = 0;
    std::uint32_t bytes = 0;
};

/// Deflates the file `source` at level 9 into the file `data`. Empty when either cannot be read or written, or an
/// entry would pass 4 GB. Any thread, on files of its own.
std::optional<DeflatedEntry> deflateFile(const juce::File& source, const juce::File& data, const juce::String& name);

/// Writes a zip into a stream that can seek, one entry after the other, each as its deflated data comes: the local
/// header first, its checksum and sizes filled in once the entry ends. The headers are those that JUCE's zip builder
/// writes. Every call returns false once the stream has failed, or the zip would pass the 4 GB that its offsets reach.
class ZipWriter {
public:
    explicit ZipWriter(juce::OutputStream& output);

    bool beginEntry(const juce::String& name, juce::Time written);
    bool appendDeflated(const void* data, std::size_t bytes);
    /// The raw deflate stream that the file `data` holds, as written by deflateFile for `entry`.
    bool appendDeflatedFile(const DeflatedEntry& entry);
    /// Of all the entry's bytes before deflating.
    bool endEntry(std::uint32_t crc, std::uint64_t bytes);
    /// The directory of the entries.
    bool finish();

private:
    std::uint64_t offset() const;

    juce::OutputStream& stream;
    const juce::int64 start;
    std::vector<DeflatedEntry> entries;
    std::vector<std::uint32_t> headerOffsets;
    std::uint64_t entryStart = 0;
};

} // namespace vorn
