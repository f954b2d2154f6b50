/*
 * Checks what dropping a file, or text that names one, does to the selected loop. The first two
 * tests write real audio with `writeTone`, drop it, and let `expectImported` compare the status
 * message, the footer and the pitch that is heard. The last runs a table of refusals and checks
 * that each leaves the loop's audio alone. All of them share the rig's loop, and its handle can
 * change with a drop, so `rig.loop()` is asked again after each one.
 */
#include "panel/PanelRig.h"
#include "support/TemporaryDirectory.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vorn::test {
namespace {

struct Drops : PanelRig {
    panel::DropImport& drops() { return panel().drops(); }
    // Gives an empty string when no status is showing, so a test can compare it without testing
    // for null first.
    std::string message() { return drops().status() ? drops().status()->text.toStdString() : ""; }
    std::string path(const std::string& name) { return (folder / name).string(); }

    /// In the format of its extension.
    juce::File writeTone(const std::string& name, double hz, int frames) {
        juce::AudioBuffer<float> buffer(1, frames);
        std::ranges::copy(tone(hz, static_cast<std::size_t>(frames), 0.25), buffer.getWritePointer(0));
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const juce::File file(path(name));
        // The writer takes over the released stream. As a temporary it is destroyed at the end of
        // this statement, which finishes the file before anyone reads it.
        std::unique_ptr<juce::AudioFormatWriter>(
            formats.findFormatForFileExtension(file.getFileExtension())
                ->createWriterFor(file.createOutputStream().release(), kEngineSampleRate, 1, 16, {}, 4))
            ->writeFromAudioSampleBuffer(buffer, 0, frames);
        return file;
    }

    // Works only while Loop Length is the chosen parameter, because the footer text is compared
    // with that row.
    void expectImported(const juce::File& file, double hz, const std::string& length) {
        SCOPED_TRACE(file.getFileName());
        EXPECT_EQ(message(), "Imported audio: " + file.getFileName().toStdString());
        EXPECT_EQ(window->selection, rig.loop());
        EXPECT_EQ(footerText(), "Loop Length\n" + length);
        rig.play(rig.loop());
        // The first 0.15 s is thrown away, so that the pitch is measured on steady sound and not
        // on the start of playback.
        rig.render(0.15);
        EXPECT_NEAR(dominantFrequency(rig.render(0.1).left), hz, 2.0);
    }

    TemporaryDirectory folder;
};

// The lengths follow from the frame counts at 48 kHz: 24000 frames are 500 ms and 36000 are 750
// ms. The upper-case WAV also shows that the case of an extension does not matter.
TEST_F(Drops, EachFormatImportsAsAFileAndAsText) {
    choose(Id::LoopLength);
    for (const std::string extension : {"WAV", "aiff", "flac", "ogg"}) {
        const juce::File low = writeTone("low." + extension, 300.0, 24000);
        drops().filesDropped(low.getFullPathName());
        expectImported(low, 300.0, "500 ms");

        // The name has a space and a plus sign because the two differ in a URL: the text below
        // writes the space as %20, while the plus stands for itself.
        const juce::File high = writeTone("a b+c." + extension, 700.0, 36000);
        // The comment line and the path that does not exist have to be passed over. The third line
        // is then used despite its blanks, quotes and upper-case scheme.
        drops().handleDroppedText("# from a file manager\r\n/no/such.wav\r\n 'FILE://" + path("a%20b+c." + extension) +
                                  "' \r\n");
        expectImported(high, 700.0, "750 ms");
    }
    // Nothing clears the ring in this test, so this covers all the imports above: a success shows
    // a status message but no ring feedback.
    EXPECT_EQ(window->ring, "");

    // The message outlives a step of 1.7 s and is gone after 0.1 s more, so a change to how long
    // it stays is noticed in both directions.
    rig.advanceClock(1.7);
    window->tick();
    EXPECT_NE(message(), "");
    rig.advanceClock(0.1);
    window->tick();
    EXPECT_EQ(message(), "");
}

TEST_F(Drops, TheLoopKeepsItsValuesButEveryLfoIsTurnedOff) {
    type(Id::Volume, "-9");
    const juce::File file = writeTone("tone.wav", 300.0, 24000);
    for (const bool sameBuffer : {false, true}) { // The second drop fits the buffer that the first one made.
        SCOPED_TRACE(sameBuffer);
        const VoiceHandle before = rig.loop();
        // Loop Length comes last so that it is still the chosen parameter when `expectImported`
        // reads the footer.
        for (const Id id : {Id::Pan, Id::ReverbSend, Id::LoopLength}) {
            choose(id);
            panel().toggleSelectedParameterLfo();
            ASSERT_TRUE(lfoOf(before, id).enabled);
        }
        drops().handleDroppedText(file.getFullPathName());
        expectImported(file, 300.0, "500 ms");
        // The first drop replaces a four-second loop with half a second and yields a new handle;
        // the second keeps the handle. The volume has to survive both ways.
        EXPECT_EQ(rig.loop() == before, sameBuffer);
        EXPECT_EQ(rig.params(rig.loop()).volumeDb, -9.0);
        // Goes through every loop parameter, not just the three switched on above. The cast relies
        // on loop parameters having the lowest ids.
        for (std::size_t index = 0; index < control::kLoopParameterCount; ++index)
            EXPECT_FALSE(lfoOf(rig.loop(), static_cast<Id>(index)).enabled) << index;
    }
}

TEST_F(Drops, EachRefusalSaysWhyAndChangesNothing) {
    // These exist but hold plain text, so they get past the check for a missing file. No clip.alc
    // is written, which shows that its extension is refused before its existence is looked at.
    for (const char* name : {"notes.txt", "bare", "text.wav", "song.m4a"})
        ASSERT_TRUE(juce::File(path(name)).replaceWithText("no audio"));
    ASSERT_TRUE(juce::File(path("takes.wav")).createDirectory());
    // The name is captured by value, since the returned function runs after the argument has gone.
    const auto file = [&](const std::string& name) { return [&, name] { drops().filesDropped({path(name)}); }; };
    const auto text = [&](const std::string& dropped) { return [&, dropped] { drops().handleDroppedText(dropped); }; };
    // `logged` needs to be only a part of the log. In the case with the long text, 12 characters
    // and 200 x make 212; the preview stops at 180, which is those 12 and 168 x, and shows the tab
    // as a space.
    const struct {
        std::function<void()> drop;
        std::string message, logged;
    } cases[] = {
        {[&] {
             drops().filesDropped({"/a.wav", "/b.wav"});
         },
         "Drop exactly one audio file.", "[drop] attempt kind=files count=2 first=\"/a.wav\""},
        {file("clip.alc"), "Live Clip (.alc) is not raw audio. Drag source audio or consolidate/export first.",
         "[drop] rejected kind=files reason=alc-container path=\"" + path("clip.alc") + "\""},
        {file("gone.wav"), "Dropped file does not exist: " + path("gone.wav"), "reason=missing-file"},
        {file("takes.wav"), "Drop an audio file, not a folder: " + path("takes.wav"), "reason=folder"},
        {text(path("takes.wav") + "/"), "Drop an audio file, not a folder: " + path("takes.wav") + "/",
         "rejected text payload"},
        {text(path("notes.txt")), "Unsupported file type (.txt). Use WAV, AIFF, FLAC or Ogg Vorbis.",
         "kind=text reason=unsupported-extension"},
        {file("bare"), "Unsupported file type (). Use WAV, AIFF, FLAC or Ogg Vorbis.", "reason=unsupported-extension"},
        {file("song.m4a"), "Unsupported or unreadable audio file: song.m4a", "success=0"},
        {file("text.wav"), "Unsupported or unreadable audio file: text.wav",
         "success=0 error=\"Unsupported or unreadable audio file\""},
        {text("loops/a.wav\t" + std::string(200, 'x')),
         "Unsupported drop payload. Drop a local audio file path or file:// URL.",
         "chars=212 preview=\"loops/a.wav " + std::string(168, 'x') + "...\""},
        {text("\"~/one.wav\"\n/two.wav"), "Dropped path does not exist: ~/one.wav", "firstCandidate=\"~/one.wav\""},
        {[&] {
             // This case must stay last, because it leaves no loop selected for any that would
             // follow. The file it drops is valid, so the missing selection is the only ground for
             // refusal.
             window->select(std::nullopt);
             drops().filesDropped(writeTone("fine.wav", 300.0, 100).getFullPathName());
         },
         "No loop selected. Select a loop, then drop audio.", "reason=no-selected-loop"},
    };
    const std::uint64_t audioId = rig.view(loop).audioId;
    for (const auto& [drop, expected, logged] : cases) {
        // Log and ring are emptied for each case, or a line left by an earlier refusal could
        // satisfy a later check.
        log.clear();
        window->ring.clear();
        drop();
        EXPECT_EQ(message(), expected);
        EXPECT_EQ(window->ring, "loading audio: failure");
        EXPECT_TRUE(log.contains(logged)) << logged;
        EXPECT_EQ(rig.view(loop).audioId, audioId);
    }
}

} // namespace
} // namespace vorn::test
