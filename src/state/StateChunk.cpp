/*
 * Writes loops and three JSON texts into one block of bytes and reads them back. Writer and reader
 * each remember a failure, so the code runs straight through and checks at the few places where a
 * bad value would do harm. Decoding copies nothing large: texts and samples are views into the
 * given bytes, which must stay alive until `decodeAudio` has made real audio of them. Bounds are
 * made to fit on reading, so later code can index by them.
 */
#include "state/StateChunk.h"

#include "support/SampleAccess.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace vorn {
namespace {

static_assert(std::endian::native == std::endian::little, "Numbers are stored as they lie in memory");

constexpr std::uint32_t kOldestVersion = 2;
constexpr std::uint32_t kVersionWithLoopNumbers = 3;
constexpr std::uint32_t kVersionWithAssignments = 4;
constexpr std::uint32_t kCurrentVersion = 4;

using Frame = std::array<float, 2>;

// The order is part of the format. Writing and reading both walk this list, so they agree, but
// moving an entry would misread chunks that were stored before.
constexpr std::uint32_t LoopDumpData::*kBoundsInOrder[] = {
    &LoopDumpData::frames,          &LoopDumpData::sampleRateHz, &LoopDumpData::sourceSampleRateHz,
    &LoopDumpData::loopStartFrame,  &LoopDumpData::loopEndFrame, &LoopDumpData::recordedStartFrame,
    &LoopDumpData::recordedEndFrame};
// Seven bounds and the loop number at 4 bytes each, and 1 byte for the play flag: 33.
constexpr std::size_t kLoopHeaderBytes = (std::size(kBoundsInOrder) + 1) * sizeof(std::uint32_t) + 1;

/// Once a write has failed, no later one is tried, so that one check serves all.
class StateChunkWriter {
public:
    explicit StateChunkWriter(juce::OutputStream& destination) : stream(destination) {}

    bool ok() const { return !failed; }

    void writeBytes(const void* bytes, std::size_t count) { failed = failed || !stream.write(bytes, count); }

    template <typename Value>
    void write(const Value& value) {
        // Stores exactly the bytes of `Value`, so callers cast to the width that the format has.
        writeBytes(&value, sizeof value);
    }

    void writeBytesWithSize(std::string_view bytes) {
        write(static_cast<std::uint32_t>(bytes.size()));
        writeBytes(bytes.data(), bytes.size());
    }

private:
    juce::OutputStream& stream;
    bool failed = false;
};

/// Once a read has failed, every later one gives nothing, so that one check serves several.
class StateChunkReader {
public:
    explicit StateChunkReader(std::string_view bytes) : rest(bytes) {}

    bool ok() const { return !failed; }

    std::string_view readBytes(std::size_t count) {
        // Stays set once set. A count beyond the rest yields an empty view instead of a shortened
        // one.
        failed |= count > rest.size();
        const std::string_view bytes = rest.substr(0, failed ? 0 : count);
        rest.remove_prefix(bytes.size());
        return bytes;
    }

    std::uint32_t readU32() {
        const std::string_view bytes = readBytes(sizeof(std::uint32_t));
        // After a failure the view is empty and must not be read. Texts of any length come before
        // the numbers, so they may lie unaligned.
        return failed ? 0 : juce::readUnaligned<std::uint32_t>(bytes.data());
    }

    std::string_view readUtf8String() { return readBytes(readU32()); }

private:
    std::string_view rest;
    bool failed = false;
};

void writeSamples(StateChunkWriter& writer, const LoopAudio& audio) {
    // Keeps the extra memory at 128 KiB however long the loop is. 40000 frames go out as 16384,
    // 16384 and 7232.
    constexpr std::size_t kBatchFrames = 16384;
    std::vector<Frame> batch(kBatchFrames);
    for (std::size_t start = 0; start < audio.frames() && writer.ok(); start += kBatchFrames) {
        const std::size_t count = std::min(kBatchFrames, audio.frames() - start);
        const std::span left = audio.left().subspan(start);
        const std::span right = audio.right().subspan(start);
        for (std::size_t frame = 0; frame < count; ++frame)
            batch[frame] = {static_cast<float>(loadSample(left[frame])), static_cast<float>(loadSample(right[frame]))};
        writer.writeBytes(batch.data(), count * sizeof(Frame));
    }
}

void writeLoop(StateChunkWriter& writer, const LoopCapture& loop) {
    const LoopDumpData bounds = loop.dump();
    for (const auto field : kBoundsInOrder)
        writer.write(bounds.*field);
    writer.write(static_cast<std::uint32_t>(loop.loopNumber));
    writer.write(static_cast<std::uint8_t>(loop.snapshot.isPlaying));
    writeSamples(writer, *loop.audio);
}

std::array<std::string_view, 3> inOrder(const StateChunkTexts& texts) {
    return {texts.controlStateJson, texts.monomePatternsJson, texts.monomeLoopAssignmentsJson};
}

// Needs at least one frame, or `frames - 1` would wrap. Each line relies on the one before, so
// that no clamp has its limits reversed and both spans keep at least one frame. With 100 frames, a
// recorded span of 20 to 500 and a window of 5 to 10 become 20 to 100 and 20 to 21.
void fitToAudio(LoopDumpData& bounds) {
    bounds.recordedStartFrame = std::min(bounds.recordedStartFrame, bounds.frames - 1);
    bounds.recordedEndFrame = std::clamp(bounds.recordedEndFrame, bounds.recordedStartFrame + 1, bounds.frames);
    bounds.loopStartFrame = std::clamp(bounds.loopStartFrame, bounds.recordedStartFrame, bounds.recordedEndFrame - 1);
    bounds.loopEndFrame = std::clamp(bounds.loopEndFrame, bounds.loopStartFrame + 1, bounds.recordedEndFrame);
    bounds.sampleRateHz = std::max(bounds.sampleRateHz, 1u);
    bounds.sourceSampleRateHz = std::max(bounds.sourceSampleRateHz, 1u);
}

std::optional<StateChunkLoopV2> readLoop(StateChunkReader& reader, std::uint32_t version) {
    StateChunkLoopV2 loop;
    for (const auto field : kBoundsInOrder)
        loop.bounds.*field = reader.readU32();
    // Loops from version 2 keep the number 0.
    if (version >= kVersionWithLoopNumbers)
        loop.loopNumber = reader.readU32();
    const std::string_view playFlag = reader.readBytes(1);
    // Only a view, so a frame count larger than the data fails here without reserving any memory.
    loop.samples = reader.readBytes(loop.bounds.frames * sizeof(Frame));
    // `ok` must be asked first: after a failed read `playFlag` is empty and has no first byte.
    if (!reader.ok() || loop.bounds.frames == 0 || static_cast<std::uint8_t>(playFlag[0]) > 1)
        return std::nullopt;
    loop.isPlaying = playFlag[0] == 1;
    fitToAudio(loop.bounds);
    return loop;
}

} // namespace

// Expects `samples` to hold 8 bytes for each of `bounds.frames`, as `readLoop` leaves it.
std::shared_ptr<LoopAudio> StateChunkLoopV2::decodeAudio() const {
    auto audio = std::make_shared<LoopAudio>(bounds.frames);
    const std::span left = audio->left();
    const std::span right = audio->right();
    for (std::size_t frame = 0; frame < left.size(); ++frame) {
        const auto stored = juce::readUnaligned<Frame>(samples.data() + frame * sizeof(Frame));
        left[frame] = finiteOrZero(stored[0]);
        right[frame] = finiteOrZero(stored[1]);
    }
    return audio;
}

bool encodeStateChunkV2(const StateChunkTexts& texts, std::span<const LoopCapture> loops,
                        juce::OutputStream& destination) {
    StateChunkWriter writer(destination);
    writer.writeBytes(kStateChunkV2Magic.data(), kStateChunkV2Magic.size());
    writer.write(kCurrentVersion);
    for (const std::string_view text : inOrder(texts))
        writer.writeBytesWithSize(text);
    writer.write(static_cast<std::uint32_t>(loops.size()));
    for (const LoopCapture& loop : loops)
        writeLoop(writer, loop);
    return writer.ok();
}

bool encodeStateChunkV2(const StateChunkTexts& texts, std::span<const LoopCapture> loops,
                        juce::MemoryBlock& destination) {
    // Must match what is written byte for byte, because the stream below cannot grow its block.
    // Magic, version and loop count take 16 bytes; with empty texts and one loop of 100 frames the
    // sum is 16 + 12 + 33 + 800 = 861.
    std::size_t size = kStateChunkV2Magic.size() + 2 * sizeof(std::uint32_t);
    for (const std::string_view text : inOrder(texts))
        size += sizeof(std::uint32_t) + text.size();
    for (const LoopCapture& loop : loops)
        size += kLoopHeaderBytes + loop.audio->frames() * sizeof(Frame);
    if (size > std::numeric_limits<std::int32_t>::max())
        return false;

    // Lets go of the old contents first, so they are neither copied nor kept beside the new block.
    destination.reset();
    destination.setSize(size);
    juce::MemoryOutputStream stream(destination.getData(), size);
    return encodeStateChunkV2(texts, loops, stream);
}

std::optional<StateChunkV2> decodeStateChunkV2(std::string_view bytes) {
    StateChunkReader reader(bytes);
    if (reader.readBytes(kStateChunkV2Magic.size()) != kStateChunkV2Magic)
        return std::nullopt;
    // Gives 0 when the bytes end here, which the next check refuses as too old.
    const std::uint32_t version = reader.readU32();
    if (version < kOldestVersion || version > kCurrentVersion)
        return std::nullopt;

    StateChunkV2 chunk;
    chunk.controlStateJson = reader.readUtf8String();
    chunk.monomePatternsJson = reader.readUtf8String();
    if (version >= kVersionWithAssignments)
        chunk.monomeLoopAssignmentsJson = reader.readUtf8String();
    // The count is not used to reserve space: one that is too large ends at the first loop that
    // cannot be read.
    for (std::uint32_t remaining = reader.readU32(); remaining > 0; --remaining) {
        const std::optional<StateChunkLoopV2> loop = readLoop(reader, version);
        if (!loop)
            return std::nullopt;
        chunk.loops.push_back(*loop);
    }
    // Catches a text or loop count that was cut off, since a failed count reads as 0 loops. Bytes
    // after the last loop are ignored.
    return reader.ok() ? std::optional(std::move(chunk)) : std::nullopt;
}

} // namespace vorn
