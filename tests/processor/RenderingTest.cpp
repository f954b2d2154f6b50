/*
 * Drives the processor through a rig that renders audio and MIDI in blocks, then checks the loops'
 * playheads, play state or output. Tests on the `Rendering` fixture use its `rig`; the other two
 * build their own to choose the sample rate and block length. Loop settings go in before the
 * render whose result is checked.
 */
#include "processor/ProcessorTestSupport.h"

namespace vorn::test {
namespace {

using Rendering = ProcessorTest;

TEST_F(Rendering, NotesReachTheLoopsOnTheirChannel) {
    const int channelModes[] = {0, 1, 3, 4};
    std::vector<VoiceHandle> loops;
    for (const int mode : channelModes) {
        loops.push_back(rig.addLoopOf(0.5, sineSource(440.0)));
        rig.set(loops.back(), Id::MidiChannel, mode);
        rig.set(loops.back(), Id::NoteRelease, 0.01);
    }
    const auto sounding = [&](int velocity) {
        juce::MidiBuffer midi;
        // Status 0x92 is a note-on for channel 3, counted from 1; at velocity 0 it counts as a
        // note-off.
        midi.addEvent(juce::MidiMessage(0x92, 60, velocity), 100);
        midi.addEvent(juce::MidiMessage::controllerEvent(2, 60, 100), 100);
        rig.render(0.1, {}, midi);
        std::vector<bool> result;
        for (const VoiceHandle loop : loops)
            result.push_back(rig.view(loop).playheads.size() > 2);
        return result;
    };
    // The note on channel 3 reaches modes 1 and 4 but not 0 or 3, so mode 4 stands for channel 3.
    EXPECT_THAT(sounding(100), testing::ElementsAre(false, true, false, true));
    EXPECT_THAT(sounding(0), testing::Each(false));
}

TEST(RenderingAtAnotherRate, LosesNoNoteOfAFloodAtTheEndOfABlock) {
    ProcessorRig rig(44100.0, 64);
    rig.set(rig.loop(1), Id::NoteRelease, 0.01);
    juce::MidiBuffer midi;
    // These 512 events share the last frame of a 64-frame block. Events on one frame keep their
    // insertion order, so the final note 72 follows its own note-off and must be the one left
    // sounding.
    for (const int status : {0x90, 0x90, 0x90, 0x80})
        for (int note = 0; note < 128; ++note)
            midi.addEvent(juce::MidiMessage(status, note, 100), 63);
    midi.addEvent(juce::MidiMessage(0x90, 72, 100), 63);
    rig.render(0.1, {}, midi);

    const PlayheadList heads = rig.view(rig.loop(1)).playheads;
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(heads[2].note, 72);
}

TEST_F(Rendering, SyncedLoopsFollowTheEdgesOfTheHostsTransport) {
    struct Transport : juce::AudioPlayHead {
        juce::Optional<PositionInfo> getPosition() const override {
            PositionInfo position;
            position.setIsPlaying(playing.value_or(false));
            return playing ? juce::makeOptional(position) : juce::nullopt;
        }
        std::optional<bool> playing;
    } transport;
    rig->setPlayHead(&transport);
    const VoiceHandle synced = addEmptyLoop(1.0);
    rig.set(synced, Id::DawSync, 1.0);

    // Only a change between two known states acts: a host already playing at first starts nothing,
    // and after an unknown state, false does not stop the loop.
    const std::pair<std::optional<bool>, bool> steps[] = {
        {true, false}, {false, false}, {true, true}, {std::nullopt, true}, {false, true}, {true, true}, {false, false}};
    for (const auto& [hostPlaying, loopPlaying] : steps) {
        transport.playing = hostPlaying;
        rig.renderBlock(128);
        EXPECT_EQ(isPlaying(synced), loopPlaying);
        EXPECT_FALSE(isPlaying(rig.loop(1)));
    }
    // The transport is local to this test, but the rig outlives it, so the pointer must be
    // cleared.
    rig->setPlayHead(nullptr);
    EXPECT_TRUE(rig.params(addEmptyLoop(0.1)).dawSyncEnabled);
}

TEST(RenderingInBlocks, SoundsTheSameWhateverTheirLength) {
    const auto perform = [](int blockFrames) {
        ProcessorRig rig(kEngineSampleRate, blockFrames);
        const VoiceHandle loop = rig.addLoopOf(0.3, sineSource(440.0));
        rig.set(loop, Id::MidiChannel, kMidiChannelModeAny);
        rig.play(loop);
        juce::MidiBuffer midi;
        // Frame 7001 falls inside a block at 128 frames (54 * 128 + 89), so the note's offset must
        // be honoured.
        midi.addEvent(juce::MidiMessage::noteOn(1, 67, 1.0f), 7001);
        return rig.render(1.0, sineSource(100.0), midi).left;
    };
    const Signal reference = perform(128);
    for (const int blockFrames : {1, 1025, 10000})
        EXPECT_LT(largestDifference(perform(blockFrames), reference), 1e-6) << blockFrames;
}

} // namespace
} // namespace vorn::test
