#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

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

/// The zip of `entries` in their order. False when the stream fails, or the zip would pass the 4 GB that its offsets
/// can reach. `whileWriting` is called between entries.
bool writeDeflatedZip(juce::OutputStream& stream, std::span<const DeflatedEntry> entries,
                      const std::function<void()>& whileWriting = {});

} // namespace vorn
