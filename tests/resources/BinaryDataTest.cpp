/*
 * Checks the resources built into the binary: each is found by its name and begins with the bytes
 * its file type calls for, and the flute recording, decoded straight from memory, can be looped
 * between two fixed points.
 */
#include "resources/BinaryData.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

TEST(BinaryData, FindsEachResourceByItsNameAndNothingElse) {
    for (int index = 0; index < BinaryData::namedResourceListSize; ++index) {
        const char* name = BinaryData::namedResourceList[index];
        const juce::String fileName = BinaryData::getNamedResourceOriginalFilename(name);
        EXPECT_EQ(fileName.removeCharacters("-").replace(".", "_"), name);

        int size = 0;
        const char* bytes = BinaryData::getNamedResource(name, size);
        ASSERT_GT(size, 4) << name;
        const char* signature = fileName.endsWith(".svg") ? "<svg" : fileName.endsWith(".wav") ? "RIFF" : "\0\1\0\0";
        // The length of 4 is passed explicitly because one signature starts with a NUL and would
        // otherwise be taken for an empty string.
        EXPECT_EQ(std::string_view(bytes, 4), std::string_view(signature, 4)) << name;
    }

    for (const char* unknown : {"Poppins-Regular.ttf", "", static_cast<const char*>(nullptr)}) {
        int size = 1;
        EXPECT_EQ(BinaryData::getNamedResource(unknown, size), nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST(BinaryData, TheFluteLoopsFromFifteenToTwentyFiveSecondsWithoutASeam) {
    const auto bytes = BinaryData::findByOriginalFilename("flute.wav");
    const std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(new juce::MemoryInputStream(bytes.data(), bytes.size(), false), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, 48000.0);
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_EQ(reader->lengthInSamples, 1423755);

    constexpr int kSecond = 48000;
    juce::AudioBuffer<float> start(2, kSecond), end(2, kSecond);
    // Each window is the second centred on a loop point: 14.5 to 15.5 s here, 24.5 to 25.5 s
    // below. If the two match sample for sample, a jump from 25 s back to 15 s lands on the same
    // waveform.
    reader->read(&start, 0, kSecond, 15 * kSecond - kSecond / 2, true, true);
    reader->read(&end, 0, kSecond, 25 * kSecond - kSecond / 2, true, true);
    for (int channel : {0, 1}) {
        // Two silent passages would match as well, so the passage must have some level.
        EXPECT_GT(start.getMagnitude(channel, 0, kSecond), 0.1f);
        end.addFrom(channel, 0, start, channel, 0, kSecond, -1.0f);
        EXPECT_LT(end.getMagnitude(channel, 0, kSecond), 0.001f);
    }
}
