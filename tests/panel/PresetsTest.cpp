/*
 * A preset is saved from the present loops and globals, kept in a JSON array in the settings
 * directory, and turned back into silent loops when applied. The tests reach it through a panel
 * window, and reopening that window is how they make a changed file count as found at start-up.
 * Text put in the file without reopening stands for another instance's save. Results are read from
 * the slots, the rig's loops, the window's last preset index, the log and the backup beside the
 * file.
 */
#include "panel/PanelRig.h"
#include "state/JsonAccessors.h"
#include "state/SettingsDirectory.h"

namespace vorn::test {
namespace {

using panel::defaultPreset;

struct Presets : PanelRig {
    panel::Presets& presets() { return panel().presets(); }

    // The file is written first because the reopened window has to find the new text. A failed
    // assertion leaves just this helper, so the test itself would go on.
    void openWith(const juce::String& text) {
        ASSERT_TRUE(file.replaceWithText(text));
        reopenWindow();
    }

    juce::File file = getSettingsDirectory().getChildFile("presets.json");
    juce::File backup = file.getSiblingFile("presets.json.bak");
};

// The loops text is spliced between the brackets as it stands, so it may hold several loops
// separated by commas.
juce::String presetText(const juce::String& name, const juce::String& loops = R"({"allocation_seconds": 1})") {
    return R"({"name": ")" + name + R"(", "global": {}, "loops": [)" + loops + "]}";
}

TEST_F(Presets, ASavedSetUpComesBackAsSilentLoopsInAnotherWindow) {
    // At 48 kHz, 24000 frames are 0.5 s of buffer. The window is 0.25 s long and starts at 0.125
    // s, so it must come back as 0.125 to 0.375 s. The loop has number 9 here but returns as loop
    // 2, because a preset keeps the order and not the numbers.
    const VoiceHandle nine = rig->loops().createLoopWithBufferFrames(24000, nullptr, 0.25, 0.125, 9).value();
    rig.set(nine, Id::Rate, -0.5);
    rig.set(nine, Id::MidiChannel, 5);
    rig.set(nine, Id::FirstInputLoop, 40);
    rig.setGlobal(Id::ReverbShimmer, 80);
    const RuntimeGlobalUiState savedGlobals = globals();
    ASSERT_TRUE(presets().appendCurrentStateAsPreset());
    EXPECT_EQ(window->lastPresetIndex, 0);
    EXPECT_EQ(juce::StringArray::fromLines(file.loadFileAsString()).size(), 1);

    reopenWindow();
    choose(Id::Preset);
    // The step down lands on the last slot, and the step up below wraps from there to slot 0,
    // where the save went.
    press(-1);
    EXPECT_EQ(footerText(), "Preset (hold z to save)\nPreset 16");
    EXPECT_EQ(window->lastPresetIndex, 15);
    EXPECT_EQ(globals(), defaultPreset(15).global);
    EXPECT_EQ(rig.view(rig.loop()).snapshot.bufferSeconds, 60.0);
    EXPECT_EQ(rig.params(rig.loop()).midiChannelMode, kMidiChannelModeAny);

    press(1);
    EXPECT_EQ(globals(), savedGlobals);
    EXPECT_EQ(window->selection, std::nullopt);
    ASSERT_EQ(rig->getLoopHandles().size(), 2u);
    EXPECT_EQ(peak(rig.audio(rig.loop(1))->left()), 0.0);
    const LoopView second = rig.view(rig.loop(2));
    EXPECT_EQ(second.snapshot.bufferSeconds, 0.5);
    EXPECT_EQ(second.windowSeconds.start, 0.125);
    EXPECT_EQ(second.windowSeconds.end, 0.375);
    EXPECT_EQ(second.ownPlaybackRate, -0.5);
    EXPECT_EQ(rig.params(second.handle).midiChannelMode, 5);
    EXPECT_EQ(rig.params(second.handle).loopInputPercentByLoopNumber[0], 40.0);
}

TEST_F(Presets, AHandWrittenFileIsReadAsFarAsItMakesSense) {
    // The array has 18 entries: four odd ones and 14 good ones, so two are beyond the last slot.
    openWith(R"([{"name": "Mine", "global": {"length_quantize_mode": 9.5, "quantize_bpm": 72.5, "wet_db": "loud"},
                  "loops": [{"allocation_seconds": -1, "pan": 0.5, "input_live_percent": 150}]},
                 {"global": {}, "loops": []},
                 {"name": "Lost", "global": {}, "loops": [3]},
                 {"name": "Lost", "loops": []})" +
             juce::String::repeatedString("," + presetText("More"), 14) + "]");
    panel::PresetEntry first = defaultPreset(0);
    first.name = "Mine";
    // 9.5 is brought down to the highest mode, 6, and 72.5 BPM loses its half. The wet level that
    // is no number, the negative allocation and the live input of 150 come out as defaults, while
    // the pan beside them is kept.
    first.global.lengthQuantizeMode = 6;
    first.global.lengthQuantizeBpm = 72;
    first.loops = {{60.0, {.pan = 0.5}}};
    EXPECT_EQ(presets().slot(0), first);
    // Both entries called Lost give way to whole defaults and account for the two logged skips. A
    // missing name alone is no reason to skip, so slot 1 takes its default name.
    for (const int index : {1, 2, 3})
        EXPECT_EQ(presets().slot(index), defaultPreset(index));
    EXPECT_EQ(presets().slot(15).name, "More");
    EXPECT_EQ(log.count("[presets] skipped malformed preset["), 2);
    EXPECT_TRUE(log.contains("[presets] skipped malformed preset[3]"));
    EXPECT_TRUE(log.contains("[presets] ignoring extra entries beyond 16"));
}

TEST_F(Presets, SavingKeepsWhatAnotherInstanceHasSavedMeanwhile) {
    // The window is not reopened, so its own presets know nothing of this text; the save has to
    // read the file again before it writes slot 0.
    ASSERT_TRUE(
        file.replaceWithText("[" + presetText("Old") + "," + presetText("Theirs", R"({"note": "kept"})") + "]"));
    ASSERT_TRUE(presets().appendCurrentStateAsPreset());
    const juce::var saved = session_archive_json::parseJsonFile(file);
    EXPECT_EQ(saved.size(), 16);
    EXPECT_EQ(saved[0]["name"].toString(), "Preset 01");
    // A key that the panel does not know survives in a slot that the save leaves alone.
    EXPECT_EQ(saved[1]["loops"][0]["note"].toString(), "kept");
    EXPECT_FALSE(backup.exists());
}

TEST_F(Presets, AFileWithATypingErrorIsBackedUpBeforeItIsReplaced) {
    const juce::String good = presetText("Good");
    // In turn: a missing comma, text after the end of the array, an object in place of the array,
    // and a misspelt key inside a valid array.
    for (const juce::String& text : {"[" + good + " " + good + "]", "[" + good + "]," + good + "]", good,
                                     "[" + good + R"(, {"glbal": {}, "loops": []}])"}) {
        openWith(text);
        ASSERT_TRUE(presets().appendCurrentStateAsPreset());
        // By the second save the file is valid again, and it must not replace the backup of the
        // broken text.
        ASSERT_TRUE(presets().appendCurrentStateAsPreset());
        EXPECT_EQ(backup.loadFileAsString(), text);
    }
    // The fourth text is an array, so it is backed up without this message.
    EXPECT_EQ(log.count("[presets] invalid JSON root, expected array: " + file.getFullPathName().toStdString()), 3);
}

TEST_F(Presets, ASaveThatFailsSaysSoAndChangesNothing) {
    // Creating a child makes a folder at the path of presets.json itself, so the file cannot be
    // written.
    ASSERT_TRUE(file.getChildFile("in the way").create());
    EXPECT_FALSE(presets().appendCurrentStateAsPreset());
    EXPECT_EQ(presets().slot(0), defaultPreset(0));
    EXPECT_EQ(window->lastPresetIndex, std::nullopt);
    EXPECT_TRUE(log.contains("[presets] failed writing " + file.getFullPathName().toStdString()));
}

TEST_F(Presets, LoopsThatCannotBeMadeAreLoggedAndTheOthersStay) {
    const juce::String shortLoop = R"({"allocation_seconds": 0.5})";
    // These are 17 loops for 16 loop numbers, so the one at index 16 fails.
    openWith("[" + presetText("Crowd", juce::String::repeatedString(shortLoop + ",", 16) + shortLoop) + "]");
    presets().applyPresetAtIndex(0, true);
    EXPECT_EQ(rig->getLoopHandles().size(), 16u);
    // A preset applied in part does not become the last preset.
    EXPECT_EQ(window->lastPresetIndex, std::nullopt);
    EXPECT_THAT(log.lines(), testing::Contains("[presets] apply errors:\nloop[16]: failed to allocate loop "
                                               "(reason=no-free-loop-number, requested_allocation_seconds=0.500000000, "
                                               "clamped_allocation_seconds=0.500000000, requested_frames=24000, "
                                               "required_frames=24000, sample_rate=48000.000)"));
}

} // namespace
} // namespace vorn::test
