/*
 * Checks the binary state that a host keeps for the plugin: that a saved rig comes back whole,
 * that chunks of versions 2 to 4 can be read, and that a damaged chunk leaves the loops alone.
 * Tests save one rig and restore it, or write chunks field by field with HandBuiltChunk. A restore
 * returns nothing, so its outcome is read from the loops and from the log.
 */
#include "state/StateTestSupport.h"
#include "support/LogCapture.h"

namespace vorn::test {
namespace {

std::string saveState(ProcessorRig& rig) {
    const juce::MemoryBlock bytes = rig.saveState();
    return {bytes.begin(), bytes.end()};
}

void restoreState(ProcessorRig& rig, const std::string& bytes) {
    // In memory of exactly its size, so that the address sanitizer sees any read past the end.
    const std::vector<char> exact(bytes.begin(), bytes.end());
    rig->setStateInformation(exact.data(), static_cast<int>(exact.size()));
}

/// Writes chunks from the description of the format, not with the code under test.
class HandBuiltChunk {
public:
    // Writes the part before the loops. The count is written as given and not checked against the
    // calls of loop that follow, so a test can make the two disagree.
    HandBuiltChunk(int chunkVersion, const std::string& controlState, int loopCount) : version(chunkVersion) {
        stream << "VORNSTV2";
        stream.writeInt(version);
        stream.writeInt(static_cast<int>(controlState.size()));
        stream.write(controlState.data(), controlState.size());
        // An empty text is just a length of 0. Versions before 4 have one of them, version 4 has
        // two.
        for (int text = version < 4 ? 1 : 0; text < 2; ++text)
            stream.writeInt(0);
        stream.writeInt(loopCount);
    }

    // Appends one record of 8 stereo frames. The two fixed rates, 24000 against 48000, give the
    // loop a base playback rate of 0.5. The number is written only from version 3 on; for version
    // 2 the argument has no effect.
    HandBuiltChunk& loop(int number, std::array<int, 4> windowAndSpan = {2, 6, 1, 7}, float sample = 0.5f,
                         char playFlag = 1) {
        for (const int field : {8, 48000, 24000})
            stream.writeInt(field);
        for (const int frame : windowAndSpan)
            stream.writeInt(frame);
        if (version >= 3)
            stream.writeInt(number);
        stream.writeByte(playFlag);
        for (int frame = 0; frame < 8; ++frame) {
            stream.writeFloat(sample);
            stream.writeFloat(-0.25f);
        }
        return *this;
    }

    operator std::string() const { return {static_cast<const char*>(stream.getData()), stream.getDataSize()}; }

private:
    int version;
    juce::MemoryOutputStream stream;
};

struct HostState : testing::Test {
    std::vector<int> loopNumbers() {
        std::vector<int> numbers;
        for (const VoiceHandle loop : rig->getLoopHandles())
            numbers.push_back(rig.view(loop).loopNumber);
        return numbers;
    }

    LogCapture log;
    ProcessorRig rig;
};

TEST_F(HostState, BringsThePerformanceBackAtAnyHostRateAndSavesTheSameBytesAgain) {
    buildPerformance(rig);
    const std::string saved = saveState(rig);
    for (const double hostRate : {48000.0, 44100.0}) {
        ProcessorRig restored(hostRate);
        restoreState(restored, saved);
        // Compared before any block and again after a second of audio, so the saved bytes must not
        // depend on whether the audio thread has run.
        EXPECT_TRUE(saveState(restored) == saved) << "before the first block";
        EXPECT_GT(rms(restored.render(1.0).left), 0.01);
        expectSameLoops(restored, rig);
        EXPECT_TRUE(saveState(restored) == saved);
        EXPECT_EQ(restored->grid().buildMonomePatternArchiveState()["1"]["events"][0]["midiNote"], juce::var(60));
        EXPECT_EQ(restored->grid().buildMonomeLoopAssignmentsArchiveState()["1"], juce::var(5));
        EXPECT_FALSE(restored->takeStartupPresetAutoApply());

        const auto control = restored->mailbox().published();
        EXPECT_EQ(control->activeLoop, restored.loop(3));
        EXPECT_EQ(control->global.values, rig->mailbox().published()->global.values);
        EXPECT_EQ(control->global.lfos, rig->mailbox().published()->global.lfos);
        EXPECT_EQ(control->loops[0].state.lfos, rig->mailbox().published()->loops[0].state.lfos);
    }
}

TEST_F(HostState, CanBeRestoredAHundredTimesWithTheAudioOff) {
    // Frees a loop number, so that kMaxLoops loops fit below.
    rig->loops().deleteLoop(rig.loop(1));
    for (int loop = 0; loop < kMaxLoops; ++loop)
        rig.set(rig.addLoopOf(0.05, sineSource(440.0)), Id::LoopLength, 0.02);
    const std::string saved = saveState(rig);
    ProcessorRig restored;
    // Nothing is rendered between the restores, so each must manage without an audio thread that
    // takes up what the last one left.
    for (int time = 0; time < 100; ++time)
        restoreState(restored, saved);
    restored.render(0.1);
    expectSameLoops(restored, rig);
}

TEST_F(HostState, KeepsAWindowBeyondTheTakeAndLetsAnEmptyLoopGrow) {
    buildPerformance(rig);
    // From 0.1 to 0.9 seconds is a length of 0.8, which the restore must not trim to the recorded
    // audio.
    rig->gate().hold().engine().setLoopBoundaries(rig.loop(2), 0.1, 0.9);
    restoreState(rig, saveState(rig));
    rig.set(rig.loop(6), Id::LoopLength, 0.75);
    rig.render(0.1);
    EXPECT_NEAR(rig.view(rig.loop(2)).snapshot.loopLengthSeconds, 0.8, 1e-9);
    EXPECT_NEAR(rig.view(rig.loop(6)).snapshot.loopLengthSeconds, 0.75, 1e-9);
}

TEST_F(HostState, AnImportedLoopThatWasClearedKeepsItsRateAndCanGrow) {
    juce::String error;
    const VoiceHandle loop = importWav(rig, wavFileOf(tone(440.0, 4800), 24000.0), rig.loop(1), error).value();
    rig->loops().clearLoopAudio(loop);
    restoreState(rig, saveState(rig));
    // The loop is found by its number again, not through the handle from before the restore.
    rig.set(rig.loop(1), Id::LoopLength, 2.0);
    rig.render(0.01);
    EXPECT_NEAR(rig.view(rig.loop(1)).snapshot.loopLengthSeconds, 2.0, 1e-9);
    // The file's 24000 over the engine's 48000, kept although the audio is gone.
    EXPECT_EQ(rig.view(rig.loop(1)).snapshot.basePlaybackRate, 0.5);
}

TEST_F(HostState, AMutedLoopIsSilentFromItsFirstFrame) {
    const VoiceHandle loop = rig.addLoopOf(0.5, sineSource(440.0));
    rig.set(loop, Id::Volume, -std::numeric_limits<double>::infinity());
    rig.play(loop);
    restoreState(rig, saveState(rig));
    // Exactly zero, so not even a short fade down from an audible volume is allowed at the start.
    EXPECT_EQ(peak(rig.render(0.2).left), 0.0);
}

TEST_F(HostState, ReadsEveryVersionAndNumbersItsLoops) {
    // Version 2 stores no numbers, so the loops are counted from 1.
    restoreState(rig, HandBuiltChunk(2, "", 2).loop(9).loop(9));
    EXPECT_THAT(loopNumbers(), testing::ElementsAre(1, 2));
    // The first record keeps its 9. The second finds it taken and the third is beyond 16, so these
    // get the lowest free numbers, 1 and 2.
    restoreState(rig, HandBuiltChunk(3, "", 3).loop(9).loop(9).loop(17));
    EXPECT_THAT(loopNumbers(), testing::ElementsAre(1, 2, 9));

    // Limits beyond the 8 frames are cut to 8, and the window's start moves from 0 up to the
    // span's 3, which leaves frames 3 to 8. Samples that are not numbers become 0, and bytes after
    // the last record are passed over.
    restoreState(rig, std::string(HandBuiltChunk(4, "", 1).loop(5, {0, 99, 3, 99}, NAN)) + "trailing bytes");
    const LoopView loop = rig.view(rig.loop(5));
    EXPECT_TRUE(loop.snapshot.isPlaying);
    EXPECT_EQ(loop.snapshot.basePlaybackRate, 0.5);
    EXPECT_EQ(loop.windowSeconds.start, 3 / kEngineSampleRate);
    EXPECT_EQ(loop.windowSeconds.end, 8 / kEngineSampleRate);
    EXPECT_THAT(rig.audio(loop.handle)->left(), testing::Each(0.0));
    EXPECT_THAT(rig.audio(loop.handle)->right(), testing::Each(-0.25));

    HandBuiltChunk crowded(4, "", 17);
    // Zero is no loop number, so each record needs a free one. Sixteen find one and the last, at
    // index 16, is dropped with a log entry.
    for (int record = 0; record < 17; ++record)
        crowded.loop(0);
    restoreState(rig, crowded);
    EXPECT_EQ(loopNumbers().size(), 16u);
    EXPECT_TRUE(log.contains("[save] set_state dropped loop[16]: no-free-loop-number"));
}

TEST_F(HostState, MovesTheGlobalLfosOfOlderSchemasToTheirParameters) {
    // For each schema, the index under which it kept the LFO that now belongs to RecordThreshold.
    // The second LFO's index of 1e99 fits no integer and must not spoil the first.
    for (const auto& [schema, index] : {std::pair{1, 31}, {2, 46}, {3, 48}, {4, 49}, {5, 50}}) {
        const juce::String document = juce::String::formatted(
            R"({"schemaVersion":%d,"global":{"lfos":[{"index":%d,"initialized":true,"min":-50},{"index":1e99}]}})",
            schema, index);
        restoreState(rig, HandBuiltChunk(4, document.toStdString(), 0));
        EXPECT_EQ(rig->mailbox().published()->global.lfos[Id::RecordThreshold].min, -50.0) << schema;
    }
}

TEST_F(HostState, ReadsAHandEditedDocumentForgivingly) {
    // Set beforehand to show that a wetDb given as text is passed over and the present value
    // stays.
    rig.setGlobal(Id::WetLevel, -20.0);
    // A parser that calls itself for each of the 100000 nested arrays would run out of stack.
    const std::string document = R"({"activeLoopIndex":1,
        "global":{"lengthQuantizeBpm":120.5,"rateScaleMode":99999999999999999999,"lengthQuantizeMode":-2,"wetDb":"1"},
        "loops":[{"pan":0.5,"sendBus1":true,"noteMode":0.9},
                 {"loopNumber":7,"inputLivePercent":250,"loopInputPercentByLoopNumber":[null,"5",150]}, null],
        "deep":)" + std::string(100000, '[') +
                                 std::string(100000, ']') + "}";
    restoreState(rig, HandBuiltChunk(4, document, 2).loop(7).loop(3));

    const auto control = rig->mailbox().published();
    EXPECT_EQ(control->activeLoop, rig.loop(7));
    // The tempo of 120.5 is rounded to 121, the huge scale mode is limited to 3, and the quantize
    // mode of -2 ends at the struct's default.
    EXPECT_EQ(control->global.values,
              (RuntimeGlobalUiState{.wetDb = -20.0, .rateScaleMode = 3, .lengthQuantizeBpm = 121.0}));
    // The first entry names no loop and goes to loop 3, though the record of loop 7 comes first in
    // the chunk. Its true is no number, so sendBus1 stays 0, and a noteMode of 0.9 is cut to 0.
    const ImportLoopParams byPosition = rig.params(rig.loop(3));
    EXPECT_EQ(std::tuple(byPosition.pan, byPosition.sendBus1, byPosition.noteMode), std::tuple(0.5, 0.0, 0));
    EXPECT_EQ(rig.params(rig.loop(7)).inputLivePercent, 100.0);
    // Null and text count as 0, 150 is limited to 100, and loops beyond the end of the list get 0.
    EXPECT_EQ(rig.params(rig.loop(7)).loopInputPercentByLoopNumber, (std::array<double, kMaxLoops>{0.0, 0.0, 100.0}));
}

TEST_F(HostState, RejectsWhatIsCutShortOrMalformedAndChangesNothing) {
    const std::string whole = HandBuiltChunk(4, "{}", 2).loop(1).loop(2);
    // The versions on either side of those that are read, a negative loop count, a play flag that
    // is neither 0 nor 1, and a chunk without the opening mark.
    std::vector<std::string> broken{
        HandBuiltChunk(1, "", 0), HandBuiltChunk(5, "", 0), HandBuiltChunk(4, "", -1).loop(1),
        HandBuiltChunk(4, "", 1).loop(1, {2, 6, 1, 7}, 0.5f, 2), std::string(whole.size(), 'X')};
    // Adds every shorter beginning of a good chunk, the empty one included, so the cut falls
    // inside each field once.
    for (std::size_t size = 0; size < whole.size(); ++size)
        broken.push_back(whole.substr(0, size));

    const auto before = rig->getLoopHandles();
    for (const std::string& bytes : broken)
        restoreState(rig, bytes);
    EXPECT_EQ(rig->getLoopHandles(), before);
    EXPECT_EQ(log.count("[VORN] V2 state restore failed."), std::ssize(broken));
}

TEST_F(HostState, SurvivesMutations) {
    restoreState(rig, HandBuiltChunk(4, "", 2).loop(1).loop(2));
    rig->mailbox().editLoopControlState(rig.loop(1), [](auto& state) { state.lfos[Id::Rate] = {true, true}; });
    const std::string seeds[] = {saveState(rig), HandBuiltChunk(4, "", 2).loop(1).loop(2)};
    // A fixed seed, so that the round named in a failure can be run again with the same bytes.
    std::mt19937 random(1);
    for (int round = 0; round < 1500 && !HasFailure(); ++round) {
        const auto before = rig->getLoopHandles();
        // Without this, an apply_ok from an earlier round would pass for the outcome of this one.
        log.clear();
        // Even rounds change a state that the rig saved, odd ones a chunk written by hand.
        restoreState(rig, mutated(seeds[round % 2], random));
        SCOPED_TRACE(round);
        // A changed chunk may still be valid, so both outcomes are allowed, and the log tells the
        // helper which one to expect.
        expectUnchangedOrPlayable(rig, before, log.contains("apply_ok"));
    }
}

} // namespace
} // namespace vorn::test
