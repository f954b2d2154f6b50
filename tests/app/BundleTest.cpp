/*
 * Checks the built bundle as a host meets it: the library's symbols, the identity it reports, the
 * bus layouts it takes and the sound it passes on. The audio tests compare the output with the
 * input moved later by the latency that the plug-in reports, so a wrong latency fails them just as
 * wrong samples do.
 */
#include "support/Subprocess.h"
#include "support/TestHost.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

using namespace vorn::test;
using Channels = juce::AudioChannelSet;

TEST(Bundle, ExportsItsEntryPointsAndNothingElse) {
    const auto symbols = runProgram({"nm", "--dynamic", "--defined-only", "--format=just-symbols", VORN_LIBRARY});
    // nm sorts by name, so comparing the whole text finds a missing symbol as well as an extra
    // one.
    EXPECT_EQ(symbols.output, "GetPluginFactory\nModuleEntry\nModuleExit\n");
}

TEST(Bundle, ShowsAHostItsIdentity) {
    TestHost host;
    const auto description = host.plugin().getPluginDescription();
    EXPECT_EQ(description.name, "VORN");
    EXPECT_EQ(description.manufacturerName, "VANTOR");
    EXPECT_EQ(description.category, "Fx");
    EXPECT_EQ(description.version, "1.0.0");
    EXPECT_TRUE(host.plugin().acceptsMidi());
    EXPECT_FALSE(host.plugin().producesMidi());
    EXPECT_EQ(host.plugin().getTailLengthSeconds(), 0.0);

    // Saved projects find the plug-in by its class id, which ends in the manufacturer's code and the plug-in's.
    const auto manifest = juce::File(VORN_BUNDLE).getChildFile("Contents/Resources/moduleinfo.json");
    EXPECT_TRUE(manifest.loadFileAsString().contains("ABCDEF019182FAEB564E5452564F524E"));
}

TEST(Bundle, TakesMonoOrStereoWithTheSameOnBothSides) {
    TestHost host;
    auto& plugin = host.plugin();
    plugin.releaseResources();
    EXPECT_EQ(plugin.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(plugin.getBus(false, 0)->getName(), "Output");

    // Of the nine pairs, only mono to mono and stereo to stereo may be accepted. Four channels on
    // both sides are alike too, which is why the size is checked as well.
    const Channels sets[] = {Channels::mono(), Channels::stereo(), Channels::quadraphonic()};
    for (const auto& input : sets)
        for (const auto& output : sets)
            EXPECT_EQ(plugin.checkBusesLayoutSupported({{input}, {output}}), input == output && input.size() <= 2)
                << input.size() << " in, " << output.size() << " out";
}

TEST(Bundle, PassesItsInputAtAnyRateAndBlockLength) {
    const HostSettings cases[] = {{.sampleRate = 48000.0, .blockFrames = 64},
                                  {.sampleRate = 48000.0, .blockFrames = 4096, .randomBlocks = true},
                                  {.sampleRate = 44100.0, .blockFrames = 512},
                                  {.sampleRate = 44100.0, .blockFrames = 300, .randomBlocks = true, .channels = 1},
                                  {.sampleRate = 96000.0, .blockFrames = 4096},
                                  {.sampleRate = 96000.0, .blockFrames = 40, .randomBlocks = true}};
    // The input level and the dry level both start at -6 dB.
    const float gain = juce::Decibels::decibelsToGain(-12.0f);

    for (const auto& settings : cases) {
        const int frames = static_cast<int>(settings.sampleRate / 2);
        juce::AudioBuffer<float> input(settings.channels, frames);
        // Each channel has its own pitch, 110 and 220 Hz, so that swapped or mixed channels do not
        // go unnoticed.
        for (int channel = 0; channel < settings.channels; ++channel)
            for (int frame = 0; frame < frames; ++frame)
                input.setSample(channel, frame,
                                static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * 110.0 * (channel + 1) *
                                                                   frame / settings.sampleRate)));

        TestHost host(settings);
        auto output = host.render(input);
        // Only the second half is judged, when the start of the sound is over. The latency must
        // not exceed `settled`, or the input would be read from before its first frame.
        const int settled = frames / 2, latency = host.plugin().getLatencySamples();
        for (int channel = 0; channel < settings.channels; ++channel) {
            // Takes the delayed and scaled input away from the output, so that only the error is
            // left. The limit of 0.002 is about 3 percent of the expected level.
            output.addFrom(channel, settled, input, channel, settled - latency, frames - settled, -gain);
            EXPECT_LT(output.getMagnitude(channel, settled, frames - settled), 0.002f)
                << settings.sampleRate << " Hz, blocks of " << settings.blockFrames << ", channel " << channel;
        }
    }
}

TEST(Bundle, GivesItsInputBackAsLateAsItsLatencyWhileTheHostBypassesIt) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        TestHost host({.sampleRate = rate, .blockFrames = 256});
        host.parameter("Bypass").setValue(1.0f);
        const int frames = static_cast<int>(rate / 4);
        juce::AudioBuffer<float> input(2, frames);
        // Noise matches itself at no other delay, where a sine would match again a period later.
        // The fixed seed makes each run the same.
        juce::Random random(1);
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = 0; frame < frames; ++frame)
                input.setSample(channel, frame, random.nextFloat() - 0.5f);

        const auto output = host.render(input);
        const int latency = host.plugin().getLatencySamples();
        // Compares two truths: the latency must be zero at 48000 Hz and must not be zero at the
        // other rates.
        EXPECT_EQ(latency == 0, rate == 48000.0) << rate;
        // Samples must match exactly, and counting them gives one failure for each rate instead of
        // thousands. The comparison starts after 20 ms, at frame 882 for 44100 Hz. The latency
        // must be no longer than that, or `frame - latency` would fall below zero.
        int wrongFrames = 0;
        // The first block fades over from the processed output.
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = static_cast<int>(rate / 50); frame < frames; ++frame)
                wrongFrames += output.getSample(channel, frame) != input.getSample(channel, frame - latency);
        EXPECT_EQ(wrongFrames, 0) << rate;
    }
}
