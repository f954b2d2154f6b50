/*
 * Supplies state tests with a varied performance, WAV bytes held in memory, damaged input and the
 * checks to run afterwards. buildPerformance fills one rig, and expectSameLoops compares a second
 * rig with it, loop by loop. For damaged data, mutated makes the input, and
 * expectUnchangedOrPlayable judges the rig by whether the load was accepted.
 */
#pragma once

#include "grid/GridSurface.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/control/ParameterTable.h"
#include "state/AudioDecoding.h"
#include "state/AudioImport.h"

#include <random>

namespace vorn::test {

/// A 32-bit float WAV file, in which a second channel is the first inverted.
inline std::string wavFileOf(SignalView samples, double sampleRate, int channels = 1) {
    juce::AudioBuffer<float> buffer(channels, static_cast<int>(samples.size()));
    for (int channel = 0; channel < channels; ++channel)
        std::ranges::transform(samples, buffer.getWritePointer(channel),
                               [&](double sample) { return static_cast<float>(channel == 0 ? sample : -sample); });
    juce::MemoryBlock bytes;
    // The writer owns the stream and completes the WAV header when it is destroyed. As a temporary
    // it dies at the end of this statement, so the bytes are complete before they are copied into
    // the result. Keeping it in a named variable would delay that past the return expression.
    std::unique_ptr<juce::AudioFormatWriter>(
        juce::WavAudioFormat().createWriterFor(new juce::MemoryOutputStream(bytes, false), sampleRate,
                                               static_cast<unsigned>(channels), 32, {}, 0))
        ->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
    return {bytes.begin(), bytes.end()};
}

inline std::optional<VoiceHandle> importWav(ProcessorRig& rig, const std::string& wav, VoiceHandle target,
                                            juce::String& error, const ImportLoopParams* params = nullptr) {
    // The bytes must open as audio, because the reader is dereferenced at once.
    return importAudioReaderToLoop(rig->loops(), *openAudioInMemory(wav), target, params, error);
}

/// Loops 2 to 6: a forward and a backward take with post-roll, a muted one with a moved window, a 44.1 kHz file, and an
/// empty one; with routes, LFOs and a grid pattern.
inline void buildPerformance(ProcessorRig& rig) {
    for (const double rate : {1.0, -0.75, 1.0}) {
        const VoiceHandle loop = rig->loops().createLoopWithBufferFrames(48000, nullptr, 0.4, 0.3).value();
        rig.set(loop, Id::Rate, rate);
        rig.set(loop, Id::FirstInputLoop, 25.0);
        rig->gate().hold().recording().startRecordingForLoop(loop);
        // The pitch follows the rate: 300 + 100 * 1.0 gives 400 Hz for the forward takes, and 300
        // - 75 gives 225 Hz for the backward one, so their audio can be told apart.
        rig.render(0.6, sineSource(300.0 + 100.0 * rate));
        rig->gate().hold().recording().stopRecordingForLoopFromUser(loop);
        // The input goes on after the stop at another pitch, so that whatever is captured past the
        // take differs from the take itself.
        rig.render(0.6, sineSource(500.0));
    }
    rig.set(rig.loop(4), Id::LoopLength, 0.2);
    rig.set(rig.loop(4), Id::LoopStart, 0.45);
    // Minus infinity is silence in decibels. JSON has no number for it, so it is a harder value to
    // carry through text than a finite volume.
    rig.set(rig.loop(4), Id::Volume, -std::numeric_limits<double>::infinity());
    rig->gate().hold().engine().commandLoop(rig.loop(3), Engine::LoopCommand::PlayOff);

    juce::String error;
    // The file has 4410 samples, 0.1 s at its own rate, while the target loop is created with only
    // 100 frames, too few to hold it.
    importWav(rig, wavFileOf(tone(440.0, 4410, 0.25, 44100.0), 44100.0),
              rig->loops().createLoopWithBufferFrames(100).value(), error);
    rig->loops().createLoopWithBufferFrames(48000, nullptr, 0.25, 0.125);
    // Loop 1 goes only after the others exist. The remaining numbers then start at 2, so a loop's
    // number cannot be mistaken for its position in the list.
    rig->loops().deleteLoop(rig.loop(1));

    rig->mailbox().editLoopControlState(rig.loop(2), [](RuntimeLoopControlState& state) {
        state.lfos[Id::NoteStart] = {true, true, 40.0, 40.0, 3.5, 0.25};
        state.lfos[Id::Pan] = {false, true, -0.5, 0.25, 20.0, 1.5};
    });
    rig->mailbox().editGlobalControlState([](RuntimeGlobalControlState& global) {
        global.values.reverbShimmerPercent = 120.0;
        global.values.lengthQuantizeMode = 3;
        global.lfos[Id::WetLevel] = {false, true, -12.0, 0.0, 8.0, 0.5};
    });
    rig->grid().loadMonomePatternArchiveState(
        juce::JSON::parse(R"({"1":{"durationSeconds":2.0,"events":[{"timeSeconds":0.5,"type":0,"midiNote":60}]}})"));
    rig->grid().loadMonomeLoopAssignmentsArchiveState(juce::JSON::parse(R"({"1":5})"));
    rig->mailbox().setActiveLoop(rig.loop(3));
    // Audio runs once more after the edits, so the state handed to the test has been rendered and
    // not merely set.
    rig.render(0.1);
}

/// Numbers, audio to single precision, windows, rates, parameters and play states.
inline void expectSameLoops(ProcessorRig& restored, ProcessorRig& saved) {
    // The walk below follows the saved loops only, so without equal counts a surplus restored loop
    // would go unnoticed. A failure here returns from this function, but the calling test carries
    // on.
    ASSERT_EQ(restored->getLoopHandles().size(), saved->getLoopHandles().size());
    for (const VoiceHandle original : saved->getLoopHandles()) {
        const LoopView before = saved.view(original);
        SCOPED_TRACE(before.loopNumber);
        // Loops are paired by number, and each rig is asked for its own handle.
        const VoiceHandle loop = restored.loop(before.loopNumber);
        const LoopView after = restored.view(loop);
        // Rounding a sample between -1 and 1 to single precision moves it by at most about 3e-8,
        // which this limit lets through.
        EXPECT_LT(largestDifference(restored.audio(loop)->left(), saved.audio(original)->left()), 1e-7);
        EXPECT_LT(largestDifference(restored.audio(loop)->right(), saved.audio(original)->right()), 1e-7);
        EXPECT_EQ(after.windowSeconds.start, before.windowSeconds.start);
        EXPECT_EQ(after.windowSeconds.end, before.windowSeconds.end);
        EXPECT_EQ(after.snapshot.basePlaybackRate, before.snapshot.basePlaybackRate);
        EXPECT_EQ(after.snapshot.isPlaying, before.snapshot.isPlaying);
        EXPECT_EQ(after.ownPlaybackRate, before.ownPlaybackRate);
        EXPECT_NEAR(after.snapshot.volumeDbCurrent, before.snapshot.volumeDbCurrent, 1e-9);
        // Walking the parameter table means that a parameter added there is compared here too. The
        // label tells which one differs.
        for (const control::LoopParameterSpec& spec : control::loopParameterSpecs())
            EXPECT_NEAR(spec.field.get(restored.params(loop)), spec.field.get(saved.params(original)), 1e-12)
                << spec.label;
        EXPECT_EQ(restored.params(loop).loopInputPercentByLoopNumber,
                  saved.params(original).loopInputPercentByLoopNumber);
    }
}

/// Overwrites a few bytes, half of the time with digits so that a JSON text may stay one.
inline std::string mutated(std::string bytes, std::mt19937& random) {
    // The text must not be empty, since positions are taken modulo its size. One to four
    // overwrites are made, but they may hit the same place or write the byte already there, so the
    // result can equal the input. The length stays the same, and a generator in the same state
    // repeats the same damage.
    for (auto changes = 1 + random() % 4; changes > 0; --changes)
        bytes[random() % bytes.size()] = static_cast<char>(random() % 2 ? '0' + random() % 10 : random());
    return bytes;
}

/// After a load of doubtful input: the loops are as they were, or else play finite audio.
inline void expectUnchangedOrPlayable(ProcessorRig& rig, const std::vector<VoiceHandle>& before, bool accepted) {
    if (!accepted) {
        // Only the handles are compared, so the caller must collect them ahead of the load.
        EXPECT_EQ(rig->getLoopHandles(), before);
        return;
    }
    // Each loop is started first, because a stopped one would add nothing to the mix and its
    // samples would go unchecked.
    for (const VoiceHandle loop : rig->getLoopHandles())
        rig.play(loop);
    EXPECT_TRUE(std::isfinite(peak(rig.render(0.01).left)));
}

} // namespace vorn::test
