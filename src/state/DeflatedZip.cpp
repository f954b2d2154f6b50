/*
 * Deflates slices of a file independently and strings them into a zip whose headers are patched
 * afterwards. A caller takes pieces from deflatePiece(), merges their checksums with
 * joinedChecksum() and hands the data in file order to a ZipWriter, which needs beginEntry(),
 * appendDeflated() and endEntry() in turn for an entry, and finish() last. Pieces share no state,
 * while the writer keeps its entries and offsets between calls. readStatedChecksums() goes the
 * other way and reads the directory of an existing zip.
 */
#include "state/DeflatedZip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace vorn {
namespace {

constexpr int kCompressionLevel = 9;
// Negative window bits make zlib leave out its own header and trailer, since a zip entry holds
// bare deflate data and keeps its checksum in the zip's headers.
constexpr int kRawDeflateWindowBits = -MAX_WBITS;
constexpr int kMemoryLevel = 8;
constexpr std::int64_t kDictionaryBytes = 1 << 15;
constexpr std::size_t kFlushMarkerBytes = 16;
// 4294967295, the largest offset or size that the 32-bit header fields can state.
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
    // getMonth() counts from 0 while a zip counts from 1, and years count from 1980: 5 March 2024
    // gives 5 + (3 << 5) + (44 << 9) = 22629.
    return static_cast<std::uint16_t>(time.getDayOfMonth() + ((time.getMonth() + 1) << 5) +
                                      ((time.getYear() - 1980) << 9));
}

std::uint16_t nameBytes(const ZipEntry& entry) {
    return static_cast<std::uint16_t>(entry.name.getNumBytesAsUTF8());
}

// The 26 bytes that a local header and a directory entry have in common, in the same order. A
// local header first gets a zero checksum and zero sizes here, which endEntry() overwrites in
// place; the directory gets the final values. The closing zero is the length of the extra field.
bool writeFlagsAndSizes(juce::OutputStream& stream, const ZipEntry& entry) {
    return stream.writeShort(kVersionNeeded) && stream.writeShort(static_cast<short>(kUtf8NamesFlag)) &&
           stream.writeShort(kDeflated) && stream.writeShort(static_cast<short>(dosTime(entry.written))) &&
           stream.writeShort(static_cast<short>(dosDate(entry.written))) &&
           stream.writeInt(static_cast<int>(entry.crc)) && stream.writeInt(static_cast<int>(entry.compressedBytes)) &&
           stream.writeInt(static_cast<int>(entry.bytes)) && stream.writeShort(static_cast<short>(nameBytes(entry))) &&
           stream.writeShort(0);
}

bool writeName(juce::OutputStream& stream, const ZipEntry& entry) {
    return stream.write(entry.name.toRawUTF8(), nameBytes(entry));
}

bool writeDirectoryEntry(juce::OutputStream& stream, const ZipEntry& entry, std::uint32_t headerOffset) {
    return stream.writeInt(static_cast<int>(kDirectoryEntryTag)) && stream.writeShort(kVersion) &&
           writeFlagsAndSizes(stream, entry) && stream.writeShort(0) && stream.writeShort(0) && stream.writeShort(0) &&
           stream.writeInt(0) && stream.writeInt(static_cast<int>(headerOffset)) && writeName(stream, entry);
}

} // namespace

std::optional<DeflatedPiece> deflatePiece(const juce::File& source, std::int64_t start, std::int64_t length,
                                          bool isLast) {
    juce::FileInputStream input(source);
    Deflater deflater;
    // A start of 100000 primes 32768 bytes and reads from 67232; a start of 0 primes nothing, so
    // the first piece has no dictionary.
    const std::int64_t primed = std::min<std::int64_t>(start, kDictionaryBytes);
    if (input.failedToOpen() || !deflater.isOpen || start < 0 || length < 0 ||
        static_cast<std::uint64_t>(length) > kMaxZipBytes || !input.setPosition(start - primed))
        return std::nullopt;
    std::vector<unsigned char> in(static_cast<std::size_t>(primed + length));
    if (input.read(in.data(), static_cast<int>(in.size())) != static_cast<int>(in.size()))
        return std::nullopt;

    z_stream& stream = deflater.stream;
    // The dictionary lets matches reach back into the previous piece, whose bytes a decompressor
    // will still have in its window at this point. It yields no output and is left out of the
    // checksum.
    if (primed > 0 && deflateSetDictionary(&stream, in.data(), static_cast<uInt>(primed)) != Z_OK)
        return std::nullopt;
    DeflatedPiece piece;
    piece.bytes = static_cast<std::uint64_t>(length);
    piece.crc = static_cast<std::uint32_t>(crc32(0, in.data() + primed, static_cast<uInt>(length)));
    // Room for all of it at once, with a little over for the flush's marker.
    piece.data.resize(deflateBound(&stream, static_cast<uLong>(length)) + kFlushMarkerBytes);
    stream.next_in = in.data() + primed;
    stream.avail_in = static_cast<uInt>(length);
    // A sync flush ends on a byte boundary without marking a last block, so the next piece can be
    // appended directly; Z_FINISH writes the final block that ends the stream.
    const int flush = isLast ? Z_FINISH : Z_SYNC_FLUSH;
    do {
        if (stream.total_out == piece.data.size())
            piece.data.resize(piece.data.size() * 2);
        // Set anew on each turn, because a resize may move the buffer; total_out is how much of it
        // is filled.
        stream.next_out = piece.data.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(piece.data.size() - stream.total_out);
        const int status = deflate(&stream, flush);
        // Z_BUF_ERROR is let through, as it just says that no progress was possible; space left
        // over in the output is what ends the loop.
        if (status == Z_STREAM_ERROR)
            return std::nullopt;
    } while (stream.avail_out == 0);
    if (stream.avail_in != 0)
        return std::nullopt;
    piece.data.resize(stream.total_out);
    return piece;
}

std::map<juce::String, std::uint32_t> readStatedChecksums(const juce::File& zip) {
    // The directory's end: 22 bytes, then a comment of up to 64 KB.
    constexpr int kEndBytes = 22;
    constexpr int kLongestComment = 0xffff;
    constexpr int kDirectoryEntryBytes = 46;
    juce::FileInputStream input(zip);
    const juce::int64 size = input.getTotalLength();
    if (input.failedToOpen() || size < kEndBytes)
        return {};
    const juce::int64 tailStart = std::max<juce::int64>(0, size - kEndBytes - kLongestComment);
    juce::MemoryBlock tail;
    if (!input.setPosition(tailStart) || input.readIntoMemoryBlock(tail) != static_cast<std::size_t>(size - tailStart))
        return {};
    const auto* bytes = static_cast<const unsigned char*>(tail.getData());
    // Searched from the back, because a comment of unknown length may follow the record. The first
    // tag met decides: if the directory it points to cannot be read, the result is empty and the
    // search does not go on.
    for (auto end = static_cast<std::ptrdiff_t>(tail.getSize()) - kEndBytes; end >= 0; --end) {
        if (juce::ByteOrder::littleEndianInt(bytes + end) != kDirectoryEndTag)
            continue;
        // Offset 10 of the record holds the number of entries, and offset 16 the place where the
        // directory starts.
        const int count = juce::ByteOrder::littleEndianShort(bytes + end + 10);
        std::map<juce::String, std::uint32_t> checksums;
        if (!input.setPosition(juce::ByteOrder::littleEndianInt(bytes + end + 16)))
            return {};
        for (int entry = 0; entry < count; ++entry) {
            unsigned char header[kDirectoryEntryBytes];
            if (input.read(header, kDirectoryEntryBytes) != kDirectoryEntryBytes ||
                juce::ByteOrder::littleEndianInt(header) != kDirectoryEntryTag)
                return {};
            const int nameBytes = juce::ByteOrder::littleEndianShort(header + 28);
            // The extra field and the comment follow the name, and must be skipped together to
            // land on the next entry's tag.
            const int extraBytes =
                juce::ByteOrder::littleEndianShort(header + 30) + juce::ByteOrder::littleEndianShort(header + 32);
            juce::MemoryBlock name;
            if (input.readIntoMemoryBlock(name, nameBytes) != static_cast<std::size_t>(nameBytes) ||
                !input.setPosition(input.getPosition() + extraBytes))
                return {};
            checksums[name.toString()] = juce::ByteOrder::littleEndianInt(header + 16);
        }
        return checksums;
    }
    return {};
}

std::uint32_t continuedChecksum(std::uint32_t before, const void* bytes, std::size_t count) {
    return static_cast<std::uint32_t>(crc32_z(before, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(count)));
}

std::uint32_t joinedChecksum(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes) {
    // zlib needs just the length of the second run, not its bytes, so checksums made in parallel
    // can be joined afterwards, in file order.
    return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondBytes)));
}

ZipWriter::ZipWriter(juce::OutputStream& output) : stream(output), start(output.getPosition()) {}

std::uint64_t ZipWriter::offset() const {
    // Counted from where the output stood at construction, so the zip may begin partway into a
    // stream.
    return static_cast<std::uint64_t>(stream.getPosition() - start);
}

bool ZipWriter::beginEntry(const juce::String& name, juce::Time written) {
    if (offset() > kMaxZipBytes)
        return false;
    headerOffsets.push_back(static_cast<std::uint32_t>(offset()));
    entries.push_back({.name = name, .written = written});
    const bool begun = stream.writeInt(static_cast<int>(kLocalHeaderTag)) &&
                       writeFlagsAndSizes(stream, entries.back()) && writeName(stream, entries.back());
    // Taken after the header and name, so that endEntry() counts deflated data alone.
    entryStart = offset();
    return begun;
}

bool ZipWriter::appendDeflated(const void* data, std::size_t bytes) {
    return stream.write(data, bytes) && offset() <= kMaxZipBytes;
}

bool ZipWriter::endEntry(std::uint32_t crc, std::uint64_t bytes) {
    const std::uint64_t end = offset();
    ZipEntry& entry = entries.back();
    if (end > kMaxZipBytes || bytes > kMaxZipBytes)
        return false;
    entry.crc = crc;
    entry.bytes = static_cast<std::uint32_t>(bytes);
    entry.compressedBytes = static_cast<std::uint32_t>(end - entryStart);
    // The checksum and sizes sit behind the tag (4 bytes) and the version, flags, method, time and
    // date (2 each): 4 + 5 * 2 = 14.
    constexpr int kChecksumOffset = 14;
    // The last seek returns to the end of the data; without it the next header would overwrite
    // this entry.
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
    // Comes to 22 bytes with a zero comment length, the least that readStatedChecksums() accepts.
    // The count appears twice, for this disk and for the whole zip.
    return stream.writeInt(static_cast<int>(kDirectoryEndTag)) && stream.writeShort(0) && stream.writeShort(0) &&
           stream.writeShort(entryCount) && stream.writeShort(entryCount) &&
           stream.writeInt(static_cast<int>(directoryEnd - directoryStart)) &&
           stream.writeInt(static_cast<int>(directoryStart)) && stream.writeShort(0) && directoryEnd <= kMaxZipBytes;
}

} // namespace vorn
