/*
 * Checks what a WAV file becomes when it is imported over a loop: a window that begins 10 seconds
 * into a longer buffer, which at the engine's 48000 frames a second is frame 480000. The files are
 * built in memory, some with header bytes overwritten. An import gives the handle of the loop that
 * holds the audio, or none and a reason in the error text.
 */
#include "state/StateTestSupport.h"
#include "support/TemporaryDirectory.h"

namespace vorn::test {
namespace {

using AudioImport = ProcessorTest;

TEST_F(AudioImport, MakesTheFileTheWindowOfAPaddedLoopThatPlaysAtItsOwnPitch) {
    const VoiceHandle target = addPlayingTone(100.0);
    rig->mailbox().setActiveLoop(target);
    Signal samples = tone(440.0, 48000, 0.25, 44100.0);
    samples[100] = NAN;
    juce::String error;
    const ImportLoopParams params{.pan = -0.5, .loopLengthSeconds = 3.0};
    const VoiceHandle loop = importWav(rig, wavFileOf(samples, 44100.0, 2), target, error, &params).value();

    EXPECT_EQ(rig.view(loop).loopNumber, 2);
    EXPECT_EQ(rig->mailbox().published()->activeLoop, loop);
    // The 48000 frames are kept as they are and count as 1 second, although the file is at 44.1
    // kHz. With 10 seconds of padding on either side that makes 21, and the 3 seconds asked for in
    // the params do not lengthen the window.
    EXPECT_EQ(rig.view(loop).snapshot.bufferSeconds, 21.0);
    expectWindow(loop, 10.0, 1.0);
    EXPECT_EQ(rig.params(loop).pan, -0.5);
    EXPECT_EQ(rig.audio(loop)->right()[480050], -rig.audio(loop)->left()[480050]);
    EXPECT_NEAR(dominantFrequency(rig.render(0.8).left), 440.0, 0.5);
}

TEST_F(AudioImport, AFileOfTheSameLengthKeepsTheLoopAndItsParameters) {
    juce::String error;
    const VoiceHandle loop = importWav(rig, wavFileOf(tone(440.0, 4800), 48000.0), rig.loop(1), error).value();
    rig.set(loop, Id::Volume, -3.0);
    // Half the file's length, so that the window of 0.1 seconds below shows that the import set it
    // afresh while the volume stayed.
    rig.set(loop, Id::LoopLength, 0.05);
    EXPECT_EQ(importWav(rig, wavFileOf(tone(880.0, 4800), 48000.0), loop, error), loop);
    EXPECT_EQ(rig.params(loop).volumeDb, -3.0);
    expectWindow(loop, 10.0, 0.1);
    EXPECT_NEAR(amplitudeAt(slice(rig.audio(loop)->right(), 480000, 484800), 880.0), 1.0, 1e-6);
}

TEST_F(AudioImport, AHeaderThatClaimsGigabytesGetsOnlyWhatIsThere) {
    std::string wav = wavFileOf(tone(440.0, 4800), 48000.0);
    // The four bytes after the name are the chunk's length, lowest byte first: 0xFFFFFFF0, nearly
    // 4 GB, for 4800 frames.
    wav.replace(wav.find("data") + 4, 4, "\xF0\xFF\xFF\xFF");
    juce::String error;
    EXPECT_NEAR(rig.params(importWav(rig, wav, rig.loop(1), error).value()).loopLengthSeconds, 0.1, 0.001);
}

TEST_F(AudioImport, AFileThatIsCutShortInItsLabelsGivesAllOfItsAudio) {
    // The size of 16 is given because the literal contains null bytes. The chunk claims 256 bytes
    // and has 8.
    std::string wav = wavFileOf(tone(440.0, 4800), 48000.0) + std::string("LIST\0\1\0\0adtllabl", 16);
    // Raises the length of the whole RIFF as well, so that the added chunk lies within it.
    wav.replace(4, 4, "\xF0\xFF\xFF\x0F");
    const TemporaryDirectory folder;
    const juce::File file((folder / "cut.wav").string());
    file.replaceWithData(wav.data(), wav.size());

    juce::String error;
    for (const auto& reader : {openAudioInMemory(wav), openAudioFile(file)}) {
        const VoiceHandle loop = importAudioReaderToLoop(rig->loops(), *reader, rig.loop(1), nullptr, error).value();
        EXPECT_NEAR(amplitudeAt(slice(rig.audio(loop)->left(), 480000, 484800), 440.0), 1.0, 1e-6);
    }
}

TEST_F(AudioImport, RefusesFramesAndSamplesOfASizeThatCannotBeDecoded) {
    constexpr std::size_t kChannelsOffset = 10;
    constexpr std::size_t kBitsOffset = 22;
    // The values are two bytes, lowest first: 2000 channels, then 12 bits, whose second byte is
    // the null that ends the literal.
    for (const auto& [offset, value] : {std::pair{kChannelsOffset, "\xD0\x07"}, {kBitsOffset, "\x0C"}}) {
        std::string wav = wavFileOf(tone(440.0, 4800), 48000.0);
        wav.replace(wav.find("fmt ") + offset, 2, value, 2);
        juce::String error;
        EXPECT_FALSE(importWav(rig, wav, rig.loop(1), error));
        EXPECT_EQ(error, "Failed to decode audio file");
    }
}

TEST_F(AudioImport, OnePassOverAFileOfAHighRateCoversAllOfIt) {
    juce::String error;
    const VoiceHandle loop = importWav(rig, wavFileOf(tone(440.0, 76800), 192000.0), rig.loop(1), error).value();
    rig.set(loop, Id::RecordMode, 1.0);
    rig.set(loop, Id::FadeTime, 0.0);
    rig.set(loop, Id::Rate, 2.0); // No head goes faster than four frames at a time.
    pressRecord(loop);
    // At 192 kHz the file's base rate is 4, and doubled it would be 8, but the head stays at 4. So
    // 76800 frames take 19200 engine frames, or 0.4 seconds: still recording at 0.38, done by
    // 0.44.
    rig.render(0.38);
    EXPECT_TRUE(isRecording(loop));
    rig.render(0.06);
    EXPECT_FALSE(isRecording(loop));
}

TEST_F(AudioImport, AFailureSaysWhyAndChangesNothing) {
    struct BrokenReader : juce::AudioFormatReader {
        explicit BrokenReader(juce::int64 frames) : AudioFormatReader(nullptr, "Broken") { lengthInSamples = frames; }
        bool readSamples(int* const*, int, int, juce::int64, int) override { return false; }
    };
    const VoiceHandle loop = addPlayingTone(440.0);
    juce::String error;
    // No frames at all, one more than a 32-bit int can hold, and a length that is fine but whose
    // read fails.
    for (const auto& [frames, reason] : {std::pair{0LL, "Audio file length is out of supported range"},
                                         {1LL << 31, "Audio file length is out of supported range"},
                                         {1000LL, "Failed to decode audio file"}}) {
        BrokenReader reader(frames);
        EXPECT_FALSE(importAudioReaderToLoop(rig->loops(), reader, loop, nullptr, error));
        EXPECT_EQ(error, reason);
    }
    EXPECT_FALSE(importWav(rig, wavFileOf(tone(440.0, 100), 48000.0), {7, 7}, error));
    EXPECT_EQ(error, "Selected loop is no longer active");
    EXPECT_NEAR(dominantFrequency(rig.render(0.5).left), 440.0, 1.0);
}

} // namespace
} // namespace vorn::test
