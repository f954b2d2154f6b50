#include "state/DeflatedZip.h"

#include <zlib.h>

#include <limits>
#include <vector>

namespace vorn {
namespace {

constexpr int kCompressionLevel = 9;
constexpr int kRawDeflateWindowBits = -MAX_WBITS;
constexpr int kMemoryLevel = 8;
constexpr std::size_t kPieceBytes = 1 << 18;
constexpr std::uint64_t kMaxZipBytes = std::numeric_limits<std::uint32_t>::max();

constexpr std::uint32_t kLocalHeaderTag = 0x04034b50;
constexpr std::uint32_t kDirectoryEntryTag = 0x02014b50;
constexpr std::uint32_t kDirectoryEndTag = 0x06054b50;
constexpr std::uint16_t kVersion = 0x0014;
constexpr std::uint16_t kVersionNeeded = 10;
constexpr std::uint16_t kUtf8NamesFlag = 1 << 11;
constexpr std::uint16_t kDeflated = 8;

/// Frees the stream however deflating ends.
struct Deflater {
    Deflater() {
        isOpen = deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, kRawDeflateWindowBits, kMemoryLevel,
                              Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (isOpen)
            deflateEnd(&stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    z_stream stream{};
    bool isOpen = false;
};

std::uint16_t dosTime(juce::Time time) {
    return static_cast<std::uint16_t>(time.getSeconds() + (time.getMinutes() << 5) + (time.getHours() << 11));
}

std::uint16_t dosDate(juce::Time time) {
    return static_cast<std::uint16_t>(time.getDayOfMonth() + ((time.getMonth() + 1) << 5) +
                                      ((time.getYear() - 1980) << 9));
}

std::uint16_t nameBytes(const DeflatedEntry& entry) {
    return static_cast<std::uint16_t>(entry.name.getNumBytesAsUTF8());
}

bool writeFlagsAndSizes(juce::OutputStream& stream, const DeflatedEntry& entry) {
    return stream.writeShort(kVersionNeeded) && stream.writeShort(static_cast<short>(kUtf8NamesFlag)) &&
           stream.writeShort(kDeflated) && stream.writeShort(static_cast<short>(dosTime(entry.written))) &&
           stream.writeShort(static_cast<short>(dosDate(entry.written))) &&
           stream.writeInt(static_cast<int>(entry.crc)) && stream.writeInt(static_cast<int>(entry.compressedBytes)) &&
           stream.writeInt(static_cast<int>(entry.bytes)) && stream.writeShort(static_cast<short>(nameBytes(entry))) &&
           stream.writeShort(0);
}

bool writeName(juce::OutputStream& stream, const DeflatedEntry& entry) {
    return stream.write(entry.name.toRawUTF8(), nameBytes(entry));
}

bool writeDirectoryEntry(juce::OutputStream& stream, const DeflatedEntry& entry, std::uint32_t headerOffset) {
    return stream.writeInt(static_cast<int>(kDirectoryEntryTag)) && stream.writeShort(kVersion) &&
           writeFlagsAndSizes(stream, entry) && stream.writeShort(0) && stream.writeShort(0) && stream.writeShort(0) &&
           stream.writeInt(0) && stream.writeInt(static_cast<int>(headerOffset)) && writeName(stream, entry);
}

} // namespace

std::optional<DeflatedEntry> deflateFile(const juce::File& source, const juce::File& data, const juce::String& name) {
    juce::FileInputStream input(source);
    juce::FileOutputStream output(data);
    Deflater deflater;
    if (input.failedToOpen() || output.failedToOpen() || !output.truncate().wasOk() || !deflater.isOpen ||
        static_cast<std::uint64_t>(input.getTotalLength()) > kMaxZipBytes)
        return std::nullopt;

    DeflatedEntry entry{.name = name, .data = data, .written = source.getLastModificationTime()};
    std::vector<unsigned char> in(kPieceBytes), out(kPieceBytes);
    uLong crc = crc32(0, nullptr, 0);
    z_stream& stream = deflater.stream;
    for (int flush = Z_NO_FLUSH; flush != Z_FINISH;) {
        const int count = input.read(in.data(), static_cast<int>(in.size()));
        if (count < 0)
            return std::nullopt;
        crc = crc32(crc, in.data(), static_cast<uInt>(count));
        flush = input.isExhausted() ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(count);
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            if (deflate(&stream, flush) == Z_STREAM_ERROR)
                return std::nullopt;
            if (!output.write(out.data(), out.size() - stream.avail_out))
                return std::nullopt;
        } while (stream.avail_out == 0);
    }
    output.flush();
    if (output.getStatus().failed() || stream.total_in != static_cast<uLong>(input.getTotalLength()) ||
        stream.total_out > kMaxZipBytes || data.getSize() != static_cast<juce::int64>(stream.total_out))
        return std::nullopt;
    entry.crc = static_cast<std::uint32_t>(crc);
    entry.bytes = static_cast<std::uint32_t>(stream.total_in);
    entry.compressedBytes = static_cast<std::uint32_t>(stream.total_out);
    return entry;
}

ZipWriter::ZipWriter(juce::OutputStream& output) : stream(output), start(output.getPosition()) {}

std::uint64_t ZipWriter::offset() const {
    return static_cast<std::uint64_t>(stream.getPosition() - start);
}

bool ZipWriter::beginEntry(const juce::String& name, juce::Time written) {
    if (offset() > kMaxZipBytes)
        return false;
    headerOffsets.push_back(static_cast<std::uint32_t>(offset()));
    entries.push_back({.name = name, .data = {}, .written = written});
    const bool begun = stream.writeInt(static_cast<int>(kLocalHeaderTag)) &&
                       writeFlagsAndSizes(stream, entries.back()) && writeName(stream, entries.back());
    entryStart = offset();
    return begun;
}

bool ZipWriter::appendDeflated(const void* data, std::size_t bytes) {
    return stream.write(data, bytes) && offset() <= kMaxZipBytes;
}

bool ZipWriter::appendDeflatedFile(const DeflatedEntry& entry) {
    juce::FileInputStream data(entry.data);
    return !data.failedToOpen() && data.getTotalLength() == entry.compressedBytes &&
           stream.writeFromInputStream(data, -1) == entry.compressedBytes && offset() <= kMaxZipBytes;
}

bool ZipWriter::endEntry(std::uint32_t crc, std::uint64_t bytes) {
    const std::uint64_t end = offset();
    DeflatedEntry& entry = entries.back();
    if (end > kMaxZipBytes || bytes > kMaxZipBytes)
        return false;
    entry.crc = crc;
    entry.bytes = static_cast<std::uint32_t>(bytes);
    entry.compressedBytes = static_cast<std::uint32_t>(end - entryStart);
    constexpr int kChecksumOffset = 14;
    return stream.setPosition(start + headerOffsets.back() + kChecksumOffset) &&
           stream.writeInt(static_cast<int>(entry.crc)) && stream.writeInt(static_cast<int>(entry.compressedBytes)) &&
           stream.writeInt(static_cast<int>(entry.bytes)) && stream.setPosition(start + static_cast<juce::int64>(end));
}

bool ZipWriter::finish() {
    const std::uint64_t directoryStart = offset();
    for (std::size_t index = 0; index < entries.size(); ++index)
        if (!writeDirectoryEntry(stream, entries[index], headerOffsets[index]))
            return false;
    const std::uint64_t directoryEnd = offset();
    const auto entryCount = static_cast<short>(entries.size());
    return stream.writeInt(static_cast<int>(kDirectoryEndTag)) && stream.writeShort(0) && stream.writeShort(0) &&
           stream.writeShort(entryCount) && stream.writeShort(entryCount) &&
           stream.writeInt(static_cast<int>(directoryEnd - directoryStart)) &&
           stream.writeInt(static_cast<int>(directoryStart)) && stream.writeShort(0) && directoryEnd <= kMaxZipBytes;
}

} // namespace vorn
