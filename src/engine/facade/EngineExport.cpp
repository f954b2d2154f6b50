/*
 * Saves a loop to disk as two files: a 32-bit float stereo WAV of its whole buffer, and a JSON
 * description of where the window and the recorded span lie in it. The overload that takes a
 * handle looks up the layout and passes it to the other, which writes the WAV first and the JSON
 * only if that succeeded. Both writers check their arguments before opening the file, so a refused
 * argument leaves an existing file as it was, and both report write errors once the file is
 * closed.
 */
#include "engine/Engine.h"

#include "engine/LiveSamples.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <fstream>
#include <limits>

namespace vorn {
namespace {

static_assert(std::endian::native == std::endian::little, "WAV headers and samples are written as they lie in memory");

constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBytesPerFrame = kChannels * sizeof(float);
constexpr std::size_t kFramesPerWrite = 4096;
constexpr int kJsonIndent = 2;

// Written to disk as it lies, so the order and widths of the fields are the file format.
// formatBytes counts the 16 bytes from ieeeFloatFormat to bitsPerSample.
struct WavHeader {
    // The 44 bytes of the header less the 8 of riffTag and riffBytes.
    static constexpr std::uint32_t kBytesAfterRiffSize = 36;

    std::array<char, 4> riffTag{'R', 'I', 'F', 'F'};
    std::uint32_t riffBytes;
    std::array<char, 8> formatTag{'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    std::uint32_t formatBytes = 16;
    std::uint16_t ieeeFloatFormat = 3;
    std::uint16_t channels = kChannels;
    std::uint32_t sampleRateHz;
    std::uint32_t bytesPerSecond;
    std::uint16_t bytesPerFrame = kBytesPerFrame;
    std::uint16_t bitsPerSample = 32;
    std::array<char, 4> dataTag{'d', 'a', 't', 'a'};
    std::uint32_t dataBytes;
};
// Padding between the fields would shift everything after it in the file.
static_assert(sizeof(WavHeader) == 44);

std::uint32_t wholeHertz(double rate) {
    return static_cast<std::uint32_t>(std::llround(rate));
}

void writeBytes(std::ofstream& file, const void* bytes, std::size_t count) {
    file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

/// A full disk may show only when the last of the file is flushed.
Status closeChecked(std::ofstream& file) {
    file.close();
    // The stream keeps any earlier failure, so this one check also covers the writes before it.
    return file ? StatusCode::Ok : StatusCode::InvalidState;
}

} // namespace

Status Engine::exportLoopSnapshot(VoiceHandle handle, const std::string& wavPath,
                                  const std::string& metadataPath) const {
    if (const Status status = requireInitialized(); !status.ok())
        return status;
    if (wavPath.empty() || metadataPath.empty())
        return StatusCode::InvalidArgument;
    const auto layout = getLoopLayout(handle);
    return layout.ok() ? exportLoopSnapshot(layout.value, wavPath, metadataPath) : layout.status;
}

Status Engine::exportLoopSnapshot(const LoopLayout& layout, const std::string& wavPath,
                                  const std::string& metadataPath) {
    // Checked before the WAV is written, so that an empty metadata path leaves no lone WAV behind.
    if (metadataPath.empty())
        return StatusCode::InvalidArgument;
    if (layout.left == nullptr || layout.right == nullptr)
        return StatusCode::NullPointer;
    const Status status = writeStereoPcmWav(wavPath, {layout.left, layout.bufferFrames},
                                            {layout.right, layout.bufferFrames}, layout.sampleRate);
    if (!status.ok())
        return status;

    // The WAV starts at buffer frame 0, so these frame numbers index it directly.
    const ExportSnapshot bounds{.frames = layout.bufferFrames,
                                .loopStartFrame = layout.window.start,
                                .loopEndFrame = layout.window.end,
                                .recordedStartFrame = layout.recordedSpan.start,
                                .recordedEndFrame = layout.recordedSpan.end};
    // A buffer at 48000 Hz with a base playback rate of 0.5 gives a source rate of 24000 Hz.
    return writeLoopExportMetadataJson(metadataPath, bounds, layout.sampleRate,
                                       layout.sampleRate * layout.basePlaybackRate);
}

Status Engine::writeStereoPcmWav(const std::string& path, std::span<const double> left, std::span<const double> right,
                                 double sampleRateHz) {
    // Keeps both 32-bit sizes from overflowing: (4294967295 - 36) / 8 gives 536870907 frames, for
    // which riffBytes is 4294967292.
    constexpr std::size_t kMaxFrames =
        (std::numeric_limits<std::uint32_t>::max() - WavHeader::kBytesAfterRiffSize) / kBytesPerFrame;
    // The negated comparison refuses NaN as well as zero and negative rates.
    if (path.empty() || left.size() != right.size() || !(sampleRateHz > 0.0))
        return StatusCode::InvalidArgument;
    if (left.size() > kMaxFrames)
        return StatusCode::CapacityExceeded;
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return StatusCode::InvalidArgument;

    const auto dataBytes = static_cast<std::uint32_t>(left.size() * kBytesPerFrame);
    const WavHeader header{.riffBytes = dataBytes + WavHeader::kBytesAfterRiffSize,
                           .sampleRateHz = wholeHertz(sampleRateHz),
                           .bytesPerSecond = wholeHertz(sampleRateHz) * kBytesPerFrame,
                           .dataBytes = dataBytes};
    writeBytes(file, &header, sizeof header);

    std::array<float, kFramesPerWrite * kChannels> interleaved;
    // 10000 frames go out as 4096, 4096 and 1808. A failed write ends the loop and closeChecked()
    // reports it; empty channels leave a file with the header alone.
    for (std::size_t start = 0; start < left.size() && file; start += kFramesPerWrite) {
        const std::size_t frames = std::min(kFramesPerWrite, left.size() - start);
        // Left samples take the even elements and right samples the odd ones.
        copyLiveSamples(&left[start], &interleaved[0], frames, kChannels);
        copyLiveSamples(&right[start], &interleaved[1], frames, kChannels);
        writeBytes(file, interleaved.data(), frames * kBytesPerFrame);
    }
    return closeChecked(file);
}

Status Engine::writeLoopExportMetadataJson(const std::string& path, const ExportSnapshot& snapshot, double sampleRateHz,
                                           double sourceSampleRateHz) {
    if (path.empty() || !(sampleRateHz > 0.0) || !(sourceSampleRateHz > 0.0))
        return StatusCode::InvalidArgument;
    std::ofstream file(path);
    if (!file)
        return StatusCode::InvalidArgument;

    // Seconds are divided by the exact rate, while the rates themselves are written as whole
    // hertz. With 1000 to 9000 recorded and a window of 3000 to 8000, the pre-roll is 2000 frames
    // and the post-roll 1000.
    const nlohmann::json document{
        {"loopStartFrame", snapshot.loopStartFrame},
        {"loopEndFrame", snapshot.loopEndFrame},
        {"loopStartSeconds", snapshot.loopStartFrame / sampleRateHz},
        {"loopEndSeconds", snapshot.loopEndFrame / sampleRateHz},
        {"recordedStartFrame", snapshot.recordedStartFrame},
        {"recordedEndFrame", snapshot.recordedEndFrame},
        {"preRollFrames", FrameSpan{snapshot.recordedStartFrame, snapshot.loopStartFrame}.length()},
        {"postRollFrames", FrameSpan{snapshot.loopEndFrame, snapshot.recordedEndFrame}.length()},
        {"sampleRateHz", wholeHertz(sampleRateHz)},
        {"sourceSampleRateHz", wholeHertz(sourceSampleRateHz)},
    };
    file << document.dump(kJsonIndent) << '\n';
    return closeChecked(file);
}

} // namespace vorn
