/*
 * Turns an open reader into the audio of an existing loop. It checks the length, allocates a
 * buffer with padding at both ends, decodes into its middle and only then hands the result to the
 * loop set. Since the set is not touched before that last step, an earlier failure costs no more
 * than the new buffer. Failures set `error` and return nothing; success leaves `error` alone.
 */
#include "state/AudioImport.h"

#include "state/AudioDecoding.h"

#include <limits>

namespace vorn {
namespace {

constexpr auto kPaddingFrames = static_cast<std::uint32_t>(kLoopPaddingSeconds * kEngineSampleRate);
constexpr std::int32_t kMaxStoredValue = std::numeric_limits<std::int32_t>::max();

std::uint32_t sourceSampleRateHz(const juce::AudioFormatReader& reader) {
    // A NaN rate fails both comparisons and so falls back to the engine's rate. The upper limit
    // keeps the cast below in range.
    const bool usable = reader.sampleRate >= 1.0 && reader.sampleRate <= kMaxStoredValue;
    return static_cast<std::uint32_t>(std::round(usable ? reader.sampleRate : kEngineSampleRate));
}

NewLoop paddedLoop(std::shared_ptr<LoopAudio> audio, const juce::AudioFormatReader& reader,
                   const ImportLoopParams* params) {
    // Read before `audio` is moved into the loop.
    const std::uint32_t frames = audio->frames();
    // With P frames of padding and a file of 1000 frames, the buffer has 2P + 1000, and the window
    // runs from P to P + 1000. The recorded range spans all of it, silence included.
    NewLoop loop{.audio = std::move(audio),
                 .dump = LoopDumpData{.loopStartFrame = kPaddingFrames,
                                      .loopEndFrame = frames - kPaddingFrames,
                                      .recordedStartFrame = 0,
                                      .recordedEndFrame = frames,
                                      .sampleRateHz = static_cast<std::uint32_t>(kEngineSampleRate),
                                      .sourceSampleRateHz = sourceSampleRateHz(reader)}};
    if (params) {
        loop.params = *params;
        loop.params->loopStartSeconds = kLoopPaddingSeconds;
        // Overrides the caller's window, so that it agrees with the frames in the dump. The length
        // is counted at the engine's rate: a file at half that rate gets half its own duration
        // here.
        loop.params->loopLengthSeconds = (frames - 2 * kPaddingFrames) / kEngineSampleRate;
    }
    return loop;
}

} // namespace

std::optional<VoiceHandle> importAudioReaderToLoop(LoopSet& loops, juce::AudioFormatReader& reader, VoiceHandle target,
                                                   const ImportLoopParams* params, juce::String& error) {
    const auto fail = [&](const juce::String& reason) {
        error = reason;
        return std::nullopt;
    };
    const juce::int64 frames = framesPresent(reader);
    // `frames` is never more than lengthInSamples, so this one upper limit also makes the cast to
    // 32 bits below exact.
    if (frames < 1 || reader.lengthInSamples > kMaxStoredValue)
        return fail("Audio file length is out of supported range");
    auto audio = allocateLoopAudio(static_cast<std::uint32_t>(frames) + 2 * kPaddingFrames);
    if (!audio)
        return fail("Imported audio is too long for padded allocation");
    // The span is as long as the file's frames. The padding is not written here, so its silence
    // has to come from the allocation.
    if (!decodeIntoLoopAudio(reader, *audio, {kPaddingFrames, audio->frames() - kPaddingFrames}))
        return fail("Failed to decode audio file");

    const LoopCreation creation = loops.replaceLoop(target, paddedLoop(std::move(audio), reader, params));
    if (creation.handle)
        return creation.handle;
    // Tested ahead of the general engine failure, so that a stale handle gets its own message
    // rather than a bare status code.
    if (creation.engineStatus == StatusCode::InvalidVoiceId)
        return fail("Selected loop is no longer active");
    if (creation.failure == LoopCreation::Failure::Dump)
        return fail("Engine rejected imported audio (status code " + juce::String(int(creation.engineStatus.code)) +
                    ")");
    return fail("Failed to recreate loop buffer for imported audio");
}

} // namespace vorn
