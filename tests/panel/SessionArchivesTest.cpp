/*
 * Sessions go out to a zip file and come back through the panel, with audio, loop values, globals,
 * grid patterns and selections. Saving and loading merely begin in the call; finishArchiveWork has
 * to follow before a result can be checked. The outcome then appears on the window's ring, and
 * failures also in the log and in the status that dropped files use. Some tests write the archive
 * themselves, to get old, damaged or empty ones.
 */
#include "grid/GridSurface.h"
#include "panel/BusyMessage.h"
#include "panel/PanelRig.h"
#include "state/JsonAccessors.h"
#include "state/SessionArchive.h"
#include "support/TemporaryDirectory.h"

namespace vorn::test {
namespace {

using session_archive_json::makeObjectVar;
using session_archive_json::parseJson;
using session_archive_json::toSingleLineJson;

struct Archives : PanelRig {
    /// Loads an archive of the present loop, as another version might have described it.
    void loadWith(std::string_view globalJson, std::string_view loopJson) {
        juce::String error;
        // The audio is that of the rig's present loop, and just the two descriptions are made up.
        // The loop's description must be under its key name to be found.
        ASSERT_TRUE(saveSessionArchive(
            rig->gate(), file, {parseJson(globalJson), makeObjectVar({{loopKeyName(rig.loop()), parseJson(loopJson)}})},
            error));
        panel().archives().load(file);
        window->finishArchiveWork();
    }

    // Declared before the file, whose path is built from it, and therefore also removed after it.
    TemporaryDirectory folder;
    juce::File file{(folder / "set.zip").string()};
};

TEST_F(Archives, ASessionComesBackWithEachLoopsOwnValuesTheGridAndTheSelection) {
    const VoiceHandle neverSelected = rig.addLoopOf(0.1, sineSource(100.0));
    const VoiceHandle third = rig.addLoopOf(0.2, sineSource(200.0));
    rig.set(neverSelected, Id::Pan, -0.5);
    rig.setGlobal(Id::QuantizeResolution, 5);
    rig.setGlobal(Id::RateScale, 2);
    // No loop has been selected by the test yet, so this choice is the global one. It is kept
    // apart from the choice for loops and must show again at the end, when the selection is
    // cleared.
    footer().selectParameter(Id::ReverbShimmer);
    window->select(third);
    type(Id::FirstInputLoop, "30");
    rig->grid().loadMonomePatternArchiveState(parseJson(R"({"0": {"events": [{"timeSeconds": 1.0}]}})"));
    const RuntimeGlobalUiState savedGlobals = globals();
    const juce::String patterns = toSingleLineJson(rig->grid().buildMonomePatternArchiveState());
    // The save goes to set.zip whatever extension was asked for, which is why the load below can
    // use the file's own path.
    panel().archives().save(file.withFileExtension("tar"));
    window->finishArchiveWork();
    EXPECT_EQ(window->ring, "saving session: success");

    reopenWindow();
    // Patterns, loops and globals are replaced first, so that what is found after the load can
    // have come from the archive alone.
    rig->grid().loadMonomePatternArchiveState({});
    panel().presets().applyPresetAtIndex(0, false);
    panel().archives().load(file);
    window->finishArchiveWork();
    EXPECT_EQ(window->ring, "loading session: success");
    EXPECT_EQ(window->selection, rig.loop(3));
    EXPECT_EQ(footerText(), "Input Loop 1\n30%");
    EXPECT_EQ(globals(), savedGlobals);
    EXPECT_EQ(toSingleLineJson(rig->grid().buildMonomePatternArchiveState()), patterns);
    EXPECT_EQ(rig.params(rig.loop(1)).pan, 0.0);
    EXPECT_EQ(rig.params(rig.loop(2)).pan, -0.5);
    // The tone of 100 Hz shows that loop 2 got its own audio back and not that of another loop.
    EXPECT_NEAR(amplitudeAt(rig.audio(rig.loop(2))->left(), 100.0), 0.25, 1e-6);
    window->select(std::nullopt);
    EXPECT_EQ(footer().selectedParameterId(), Id::ReverbShimmer);
}

// The same stored indices, 5 and 9, are read by the layout that the other keys reveal. In the
// first archive they mean global parameter 6 and the tape bias; in the second, which has the newer
// keys, they stay 5 and the tape stop.
TEST_F(Archives, OlderLayoutsKeepTheirMeaning) {
    rig.setGlobal(Id::RateScale, 2);
    rig.setGlobal(Id::ReverbShimmer, 50);
    // There is no length mode here, so the old switch decides and gives mode 3. A missing rate
    // scale goes back to 0, whereas a missing shimmer leaves the present 50 alone.
    loadWith(R"({"quantizeLoopLength": true, "selectedGlobalParameter": 5, "selectedLoopParameter": 9})",
             R"({"tapeBassFrequencyHz": 0})");
    EXPECT_EQ(globals().lengthQuantizeMode, 3);
    EXPECT_EQ(globals().rateScaleMode, 0);
    EXPECT_EQ(globals().reverbShimmerPercent, 50.0);
    EXPECT_EQ(footer().selectedGlobalParameter, 6);
    EXPECT_EQ(footer().selectedParameterId(), Id::TapeBias);
    // A stored bass frequency of 0 has no note, and becomes that of note 36.
    EXPECT_NEAR(rig.params(rig.loop()).tapeBassFrequency, 65.406, 0.001);

    // Where both are present, the mode counts and not the switch. The threshold of -200 is raised
    // to the lowest allowed, -120.
    loadWith(R"({"quantizeLoopLength": false, "lengthQuantizeMode": 2, "recordThresholdDb": -200,
                 "selectedGlobalParameter": 5, "selectedLoopParameter": 9})",
             R"({"tapeStopMode": 1})");
    EXPECT_EQ(globals().lengthQuantizeMode, 2);
    EXPECT_EQ(globals().recordThresholdDb, -120.0);
    EXPECT_EQ(footer().selectedGlobalParameter, 5);
    EXPECT_EQ(footerText(), "Tape Stop\nStart");

    // Indices out of range go to the nearest end, even one that is too large for an int.
    loadWith(R"({"selectedGlobalParameter": 1e30, "selectedLoopParameter": -4})", "{}");
    EXPECT_EQ(footer().selectedGlobalParameter, 18);
    EXPECT_EQ(footer().selectedLoopParameter, 0);
}

TEST_F(Archives, FailuresAreLoggedAndShownOnTheRing) {
    ASSERT_TRUE(file.replaceWithText("no zip"));
    panel().archives().load(file);
    window->finishArchiveWork();
    EXPECT_EQ(window->ring, "loading session: failure");
    EXPECT_TRUE(log.contains("[session_archive] load failed: Missing manifest.json"));
    // A load that fails leaves the loop that was there, still selected.
    EXPECT_EQ(footer().selectedLoop(), loop);
    // Where a refused drop says why, and as long.
    const auto& shown = panel().drops().status();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "Session not loaded: Missing manifest.json");
    EXPECT_EQ(shown->kind, panel::Outcome::Failure);
    // The message has to outlast these 3.1 s and the tick that could remove it.
    rig.advanceClock(3.1);
    window->tick();
    EXPECT_TRUE(panel().drops().status());

    // The parent of this path is a plain file, so no archive can be created there.
    panel().archives().save(file.getChildFile("under a file"));

    window->finishArchiveWork();
    EXPECT_EQ(window->ring, "saving session: failure");
    EXPECT_TRUE(log.contains("[session_archive] save failed: Invalid archive path"));
    EXPECT_EQ(panel().drops().status().value().text, "Session not saved: Invalid archive path");
}

TEST_F(Archives, ALoopThatIsSkippedMakesTheLoadAFailure) {
    rig.addLoopOf(0.1, sineSource(100.0));
    panel().archives().save(file);
    window->finishArchiveWork();
    juce::ZipFile whole(file);
    juce::ZipFile::Builder damaged;
    // Copies the archive entry by entry and leaves out the audio of the first loop, which the
    // manifest still lists. The builder takes over the streams that it is given.
    for (int index = 0; index < whole.getNumEntries(); ++index)
        if (const juce::String name = whole.getEntry(index)->filename; name != "loops/000.wav")
            damaged.addEntry(whole.createStreamForEntry(index), 0, name, {});
    const juce::File copy = file.getSiblingFile("damaged.zip");
    // The output stream is a temporary that is closed at the end of this statement, so the copy is
    // complete before it is loaded.
    ASSERT_TRUE(damaged.writeToStream(*copy.createOutputStream(), nullptr));

    panel().archives().load(copy);

    window->finishArchiveWork();
    EXPECT_EQ(window->ring, "loading session: failure");
    EXPECT_TRUE(log.contains("[session_archive] load partial: loaded=1/2 errors=loop[0]: missing wav entry"));
    EXPECT_EQ(panel().drops().status().value().text, "Loaded 1 of 2 loops. loop[0]: missing wav entry");
    // The loop that could be loaded keeps its number, 2, and is selected.
    EXPECT_EQ(window->selection, rig.loop(2));
}

TEST_F(Archives, TheWindowIsBusyUntilTheWorkHasEndedAndSaysSoOnceItHasTakenHalfASecond) {
    panel().archives().save(file);
    window->finishArchiveWork();
    // 0.4 s is just too short for the message and 0.5 s just long enough. The empty text after it
    // takes the message away again.
    for (const double waitedSeconds : {0.4, 0.5}) {
        // The archive holds one loop, so a second one makes it visible whether the load has
        // replaced the loops yet.
        rig.addLoopOf(0.1, sineSource(100.0));
        const auto before = rig->getLoopHandles();
        for (const VoiceHandle playing : before)
            rig.play(playing);
        // Drops what earlier work has shown, so that the comparison below sees this load alone.
        window->busyMessages.clear();
        panel().archives().load(file);
        EXPECT_TRUE(window->busy);
        // Meanwhile the loops are those that were there, and play on; a second load is not begun.
        panel().archives().load(file.getSiblingFile("other.zip"));
        EXPECT_EQ(rig->getLoopHandles(), before);
        EXPECT_GT(rms(rig.render(0.1).left), 0.1);
        rig.advanceClock(waitedSeconds);
        window->finishArchiveWork();
        EXPECT_FALSE(window->busy);
        EXPECT_EQ(window->ring, "loading session: success");
        EXPECT_EQ(rig->getLoopHandles().size(), 1);
        const std::vector<std::string> shown{"Loading session...", ""};
        EXPECT_EQ(window->busyMessages, waitedSeconds < 0.5 ? std::vector<std::string>() : shown) << waitedSeconds;
    }
}

TEST_F(Archives, ALoadOfNoLoopSaysWhyForEachLoop) {
    // The first entry names audio that the zip lacks, and the second is a number in place of an
    // object.
    const juce::String manifest = R"({"schemaVersion":2,"loops":[{"wavPath":"a","jsonPath":"b"},3]})";
    juce::ZipFile::Builder builder;
    // The last argument makes the stream copy the text, so that it does not depend on the string.
    builder.addEntry(new juce::MemoryInputStream(manifest.toRawUTF8(), manifest.getNumBytesAsUTF8(), true), 9,
                     "manifest.json", {});
    ASSERT_TRUE(builder.writeToStream(*file.createOutputStream(), nullptr));

    panel().archives().load(file);

    window->finishArchiveWork();
    EXPECT_EQ(window->ring, "loading session: failure");
    EXPECT_TRUE(log.contains("[session_archive] load failed: No loop could be loaded (loop[0]: missing wav entry; "
                             "loop[1]: invalid manifest entry)"));
    EXPECT_EQ(footer().selectedLoop(), loop);
}

TEST_F(Archives, TheProposedNameHasTheTimeInIt) {
    // JUCE counts months from 0, so 2 is March and appears as 03.
    const juce::Time time(2026, 2, 4, 5, 6, 7);
    EXPECT_EQ(panel().archives().proposedFile(time).getFileName(), "vorn-260304050607.zip");
    // A standalone processor gets a name with the full year and underscores; the other gets a
    // short year and a hyphen.
    ProcessorRig standalone(kEngineSampleRate, 128, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ(PanelWindow(standalone.processor()).panel.archives().proposedFile(time).getFileName(),
              "vorn_20260304_050607.zip");
}

} // namespace
} // namespace vorn::test
