/*
 * Checks saving a performance as a zip archive and loading it again. Some tests save from a rig
 * and compare the result with what a second rig loads, with an embedded archive or with what other
 * programs read. Others build small archives in memory with smallArchive and zipped, spoil an
 * entry and look at the error. The fixture has one file and one result, so both belong to the
 * latest load. A load that succeeds replaces the loops, and one that fails leaves them.
 */
#include "state/SessionArchive.h"
#include "state/JsonAccessors.h"
#include "state/StateTestSupport.h"
#include "support/EmbeddedFile.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/Subprocess.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>

namespace vorn::test {

std::span<const EmbeddedFile> archiveFixtures();

namespace {

using session_archive_json::makeObjectVar;
using Entries = std::map<std::string, std::string>;

// The recorded span of 480 frames is as long as the wav in smallArchive. The loop runs from frame
// 100 of that audio to frame 400.
constexpr const char* kBounds =
    R"("loopStartFrame":1100,"loopEndFrame":1400,"recordedStartFrame":1000,"recordedEndFrame":1480,"sampleRateHz":44100)";

/// A first-schema archive of one compact mono loop.
Entries smallArchive(const std::string& ui = "null") {
    // The ui argument is pasted in as raw JSON, so a test can give an object, or leave it null for
    // none.
    return {{"manifest.json", R"({"schemaVersion":1,"loops":[{"wavPath":"a","jsonPath":"b","loopNumber":4}]})"},
            {"a", wavFileOf(tone(440.0, 480, 0.5), 44100.0)},
            {"b", std::string(R"({"engine":{)") + kBounds + R"(},"ui":)" + ui + "}"}};
}

// At level 0 the entries are stored as they are, so their bytes can be found and changed in the
// result. The date is fixed, so that the same entries give the same archive.
std::string zipped(const Entries& entries, int compressionLevel = 0) {
    juce::ZipFile::Builder builder;
    // The stream belongs to the builder but only points at the bytes, so the entries must live
    // until writeToStream is done, as they do here.
    for (const auto& [name, bytes] : entries)
        builder.addEntry(new juce::MemoryInputStream(bytes.data(), bytes.size(), false), compressionLevel, name,
                         juce::Time(2020, 0, 1, 0, 0));
    juce::MemoryOutputStream stream;
    builder.writeToStream(stream, nullptr);
    return {static_cast<const char*>(stream.getData()), stream.getDataSize()};
}

/// Each entry's name and inflated bytes, in the order in which they are stored.
std::vector<std::pair<std::string, std::string>> inflatedEntries(const juce::File& file) {
    juce::ZipFile zip(file);
    std::vector<std::pair<std::string, std::string>> entries;
    for (int index = 0; index < zip.getNumEntries(); ++index) {
        const std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(index));
        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock(bytes);
        entries.emplace_back(zip.getEntry(index)->filename.toStdString(),
                             std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()));
    }
    return entries;
}

struct SessionArchive : testing::Test {
    bool load(const std::string& zip) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is loaded.
        std::ofstream(file.getFullPathName().toStdString(), std::ios::binary) << zip;
        return loadSessionArchive(rig->loops(), file, result);
    }

    TemporaryDirectory folder;
    const juce::File file{(folder / "set.zip").string()};
    ProcessorRig rig;
    SessionArchiveLoadResult result;
    juce::String error;
};

TEST_F(SessionArchive, BringsTheLoopsBackWithTheEditorsObjects) {
    buildPerformance(rig);
    const juce::var ui = makeDefaultLoopUi(rig.params(rig.loop(2)), 99, rig.view(rig.loop(2)).snapshot);
    // The editor's own property, which has to come back with the rest of its object.
    ui.getDynamicObject()->setProperty("colour", "red");
    const SessionArchiveSaveRequest request{makeObjectVar({{"quantizeBpm", 90}}),
                                            makeObjectVar({{loopKeyName(rig.loop(2)), ui}}), loopKey(rig.loop(4))};
    ASSERT_TRUE(saveSessionArchive(rig->gate(), file, request, error)) << error;

    // Another host rate than the one saved at, which must not change the loops.
    ProcessorRig restored(96000.0);
    ASSERT_TRUE(loadSessionArchive(restored->loops(), file, result)) << result.error;
    EXPECT_GT(rms(restored.render(1.0).left), 0.01);
    expectSameLoops(restored, rig);
    EXPECT_EQ(result.loadedLoopCount, 5);
    EXPECT_EQ(result.selectedLoop, restored.loop(4));
    EXPECT_EQ(result.globalState["quantizeBpm"], juce::var(90));
    // The object is looked up under the key of the restored loop, not under the key it was saved
    // with.
    EXPECT_EQ(result.loopUiStateByKey[loopKeyName(restored.loop(2))]["colour"], juce::var("red"));

    // An empty loop must come back with room to grow, not with a buffer as short as its audio.
    restored.set(restored.loop(6), Id::LoopLength, 0.75);
    restored.render(0.01);
    EXPECT_EQ(restored.view(restored.loop(6)).snapshot.loopLengthSeconds, 0.75);
}

TEST_F(SessionArchive, IsTheArchiveThatEarlierVersionsWroteAndRead) {
    // Loops 2 and 3, a few kilobytes each: a backward take panned right with post-roll, and a stereo 44.1 kHz file.
    const std::string_view earlier = findEmbeddedFile(archiveFixtures(), "two-loops.zip")->bytes;
    const juce::File earlierFile = file.getSiblingFile("earlier.zip");
    earlierFile.replaceWithData(earlier.data(), earlier.size());
    ASSERT_TRUE(loadSessionArchive(rig->loops(), earlierFile, result)) << result.error;
    EXPECT_EQ(result.selectedLoop, rig.loop(3));
    rig.render(0.01);

    // Saved again, it is the same archive to the byte once inflated, but for the date of the save.
    auto expected = inflatedEntries(earlierFile);
    const std::string date = juce::Time::getCurrentTime().formatted("%Y-%m-%d").toStdString();
    // The last entry is the one that holds the date of the save. Both dates are ten characters
    // long, so the replacement shifts nothing.
    expected.back().second.replace(expected.back().second.find("2026-12-29"), date.size(), date);
    const SessionArchiveSaveRequest request{makeObjectVar({{"quantizeBpm", 90}}), {}, loopKey(rig.loop(3))};
    // The entries are compared position by position, so a second or third thread must not change
    // their order either.
    for (const unsigned threads : {1u, 3u}) {
        ASSERT_TRUE(saveSessionArchive(rig->gate(), file, request, error, {.threads = threads})) << error;
        // The comparison below covers names and inflated bytes; unzip also checks each entry
        // against its stored CRC.
        const Outcome test = runProgram({"unzip", "-t", folder / "set.zip"});
        EXPECT_TRUE(test.succeeded) << test.output;
        EXPECT_EQ(inflatedEntries(file), expected) << threads;
    }
}

TEST_F(SessionArchive, DeflatedInPiecesOnManyThreadsIsTheArchiveThatOneThreadWrites) {
    rig->loops().deleteLoop(rig.loop(1));
    const Signal hiss = noise(24000);
    rig.addLoopOf(0.5, [&](std::int64_t frame) { return hiss[static_cast<std::size_t>(frame)]; });
    rig.addLoopOf(0.3, sineSource(440.0));
    rig.addLoopOf(0.02, sineSource(220.0));
    ASSERT_TRUE(saveSessionArchive(rig->gate(), file, {}, error, {.threads = 1})) << error;
    const auto expected = inflatedEntries(file);

    // Pieces that the first loop's audio fills exactly, above the 32 KB that primes each, and larger than the last's.
    const auto firstWavBytes = static_cast<std::int64_t>(expected[0].second.size());
    // An exact multiple is the case in which a wrongly rounded number of pieces would be one too
    // many or too few.
    ASSERT_EQ(firstWavBytes % 4, 0);
    const std::int64_t pieceBytes = firstWavBytes / 4;
    // Deflate refers back at most 32768 bytes, so with longer pieces the one before is enough to
    // prime the next.
    ASSERT_GT(pieceBytes, 32768);
    // Each loop stores its wav and then its json, so entry 4 is the wav of the third loop, whose
    // 0.02 seconds fit into a single piece.
    ASSERT_LT(static_cast<std::int64_t>(expected[4].second.size()), pieceBytes);
    ASSERT_TRUE(saveSessionArchive(rig->gate(), file, {}, error, {.threads = 8, .pieceBytes = pieceBytes})) << error;
    const Outcome test = runProgram({"unzip", "-t", folder / "set.zip"});
    EXPECT_TRUE(test.succeeded) << test.output;
    EXPECT_EQ(inflatedEntries(file), expected);
}

TEST_F(SessionArchive, IsReadByOtherPrograms) {
    rig->loops().deleteLoop(rig.loop(1));
    rig.addLoopOf(0.5, sineSource(440.0));
    ASSERT_TRUE(saveSessionArchive(rig->gate(), file, {}, error));

    const Outcome unzip = runProgram({"unzip", folder / "set.zip", "-d", folder.path()});
    ASSERT_TRUE(unzip.succeeded) << unzip.output;
    // Also fixes the order in the archive: the files of the loops, the global state, and the
    // manifest last.
    EXPECT_THAT(unzip.output, testing::ContainsRegex("000.wav.*000.json.*session_global.json.*manifest.json"));
    // With -n sox writes no audio, and stat prints what it measured: the loop's 0.5 seconds and
    // its peak of 0.25.
    const Outcome sox = runProgram({"sox", folder / "loops/000.wav", "-n", "stat"});
    EXPECT_THAT(sox.output, testing::ContainsRegex("Length .seconds.: +0.500000.*Maximum amplitude: +0.250000"));
    EXPECT_THAT(file.getSiblingFile("loops/000.json").loadFileAsString().toStdString(),
                testing::ContainsRegex("dawSyncEnabled.*loopNumber.*loopInputPercentByLoopNumber.*isPlaying"));
}

TEST_F(SessionArchive, AFailedSaveSaysSoAndLeavesOnlyTheEarlierArchive) {
    const TemporaryDirectory staging;
    // Sends the temporary files of a save to a folder of this test's own, so that leftovers can be
    // seen at the end. It is declared after the folder, so the variable is put back before the
    // folder goes.
    const ScopedEnvironmentVariable temporaryFiles("TMPDIR", staging.path().string());
    rig->loops().deleteLoop(rig.loop(1));
    // Noise hardly shrinks when deflated, so the size of the archive stays close to that of its
    // audio.
    const Signal hiss = noise(4800);
    for (int loop = 0; loop < 4; ++loop)
        rig.addLoopOf(0.1, [&](std::int64_t frame) { return hiss[static_cast<std::size_t>(frame)]; });
    file.replaceWithText("earlier");

    // A limit on the size of files fails a write as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    // With 20000 bytes the export of a single loop already fails. With 50000 each loop's own files
    // fit, but the zip that joins four of them does not.
    for (const auto& [bytes, reason] :
         {std::pair{20000, "Failed to export loop snapshot (status code 6)"}, {50000, "Failed to write zip archive"}}) {
        const rlimit limit{static_cast<rlim_t>(bytes), unlimited.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = saveSessionArchive(rig->gate(), file, {}, error);
        // The limit holds for the whole process, so it is lifted before the checks write anything.
        setrlimit(RLIMIT_FSIZE, &unlimited);
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, reason);
    }
    // A name that does not end in zip, and a path that treats an existing file as a folder.
    for (const juce::File& target : {file.withFileExtension("wav"), file.getChildFile("inside-a-file.zip")}) {
        EXPECT_FALSE(saveSessionArchive(rig->gate(), target, {}, error));
        EXPECT_EQ(error, "Invalid archive path");
    }

    EXPECT_EQ(file.loadFileAsString(), "earlier");
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE(std::filesystem::is_empty(staging.path()));
}

TEST_F(SessionArchive, ASaveRemovesWhatKilledSavesLeftAndNothingElse) {
    const TemporaryDirectory staging;
    const ScopedEnvironmentVariable temporaryFiles("TMPDIR", staging.path().string());
    // A child that has ended and been waited for leaves a process id that was real but belongs to
    // no running process.
    const pid_t ended = fork();
    // Leaves without exit handlers or flushing buffers, which are copies of the parent's and would
    // otherwise run or be written twice.
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    // The mark carries the id of the process that is saving, which tells a save under way from one
    // that was killed. Process 1 runs as long as the system does, so its id stands for a live
    // writer.
    const auto mark = [](pid_t writer) { return ".vorn-saving-" + std::to_string(writer) + "-5eed"; };
    const juce::File temporary(staging.path().string());
    // One leftover is a file beside the target, of an archive with another name, and the other is
    // a folder among the temporary files.
    const juce::File left[] = {file.getSiblingFile(".earlier.zip" + mark(ended)),
                               temporary.getChildFile("session-archive" + mark(ended))};
    // A save that runs in another process, a name that only looks like ours, and the user's own files.
    const juce::File kept[] = {file.getSiblingFile(".other.zip" + mark(1)),
                               file.getSiblingFile("notes.vorn-saving-x-1"), file.getSiblingFile("take.zip"),
                               temporary.getChildFile("session-archive")};
    ASSERT_TRUE(left[0].replaceWithText("half an archive"));
    // create makes the parent folders too, so this leftover is a folder with content and has to be
    // removed with all that is in it.
    ASSERT_TRUE(left[1].getChildFile("loops/000.wav").create());
    for (const juce::File& mine : kept)
        ASSERT_TRUE(mine.replaceWithText("mine"));

    ASSERT_TRUE(saveSessionArchive(rig->gate(), file, {}, error)) << error;
    for (const juce::File& gone : left)
        EXPECT_FALSE(gone.exists()) << gone.getFileName();
    for (const juce::File& mine : kept)
        EXPECT_EQ(mine.loadFileAsString(), "mine") << mine.getFileName();
    // The one that remains is the plain session-archive from the kept list.
    EXPECT_EQ(temporary.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST_F(SessionArchive, ReadsTheFirstSchemaAndTakesTheUiObjectWhereItFits) {
    ASSERT_TRUE(load(zipped(smallArchive())));
    const LoopView plain = rig.view(rig.loop(4));
    // The loop's start of 1100 less the recorded start of 1000, so frames in the archive count
    // from another origin than those in the buffer.
    EXPECT_EQ(plain.windowSeconds.start, 100 / kEngineSampleRate);
    EXPECT_EQ(plain.snapshot.basePlaybackRate, 44100 / kEngineSampleRate);
    // The wav has one channel, which must fill both sides of the loop.
    EXPECT_EQ(largestDifference(rig.audio(plain.handle)->left(), rig.audio(plain.handle)->right()), 0.0);

    ASSERT_TRUE(
        load(zipped(smallArchive(R"({"loopNumber":9,"tapeStopMode":7.9,"dawSyncEnabled":1,"isRecording":true})"))));
    const LoopView edited = rig.view(rig.loop(9));
    EXPECT_TRUE(edited.snapshot.isRecording);
    EXPECT_EQ(edited.windowSeconds.end, plain.windowSeconds.end);
    const ImportLoopParams params = rig.params(edited.handle);
    // The mode of 7.9 is limited to 3, and a 1 is not a boolean, so dawSyncEnabled stays false.
    // The loop number 9 in the same object wins over the manifest's 4, and isRecording is taken as
    // it stands.
    EXPECT_EQ(std::tuple(params.tapeStopMode, params.dawSyncEnabled, params.midiChannelMode), std::tuple(3, false, 1));
}

TEST_F(SessionArchive, ABadArchiveSaysWhyAndLeavesThePerformance) {
    // Left without its two closing braces, so that a case can add a field.
    const std::string engine = std::string(R"({"engine":{)") + kBounds;
    const std::string wav = smallArchive()["a"];
    // Each case replaces one entry of a good archive. The wav of 100 frames decodes but is shorter
    // than the recorded span of 480. The json padded with 32 MB of spaces is valid text, yet it is
    // reported as missing because of its size.
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"manifest.json", "", "Missing manifest.json"},
        {"manifest.json", "{", "Invalid manifest.json"},
        {"manifest.json", R"({"schemaVersion":2.5})", "Manifest schemaVersion is missing or invalid"},
        {"manifest.json", R"({"schemaVersion":3})", "Unsupported manifest schema version"},
        {"manifest.json", R"({"schemaVersion":2})", "Manifest loops array is missing"},
        {"manifest.json", R"({"schemaVersion":2,"loops":[1]})", "loop[0]: invalid manifest entry"},
        {"manifest.json", R"({"schemaVersion":2,"loops":[{}]})", "loop[0]: missing wavPath/jsonPath"},
        {"a", "", "loop[0]: missing wav entry"},
        {"a", "not audio", "loop[0]: unreadable wav data"},
        {"a", wav.substr(0, wav.size() / 2), "loop[0]: failed to decode wav"},
        {"a", wavFileOf(tone(440.0, 100), 44100.0), "loop[0]: engine rejected dump"},
        {"b", "", "loop[0]: missing json entry"},
        {"b", "\xFF\xF0", "loop[0]: invalid loop json"},
        {"b", smallArchive()["b"] + std::string(32 << 20, ' '), "loop[0]: missing json entry"},
        {"b", "{}", "loop[0]: missing engine metadata"},
        {"b", R"({"engine":{}})", "loop[0]: invalid engine metadata fields"},
        {"b", engine + R"(,"sourceSampleRateHz":-1}})", "loop[0]: invalid sourceSampleRateHz"}};

    const auto before = rig->getLoopHandles();
    for (const auto& [name, bytes, reason] : cases) {
        Entries entries = smallArchive();
        // An empty text still stores an entry, one of no bytes, and this too must be reported as
        // missing.
        entries[name] = bytes;
        EXPECT_FALSE(load(zipped(entries)));
        const bool ofTheLoop = juce::String(reason).startsWith("loop[");
        // What is wrong with the manifest is reported as it is. What is wrong with a loop is
        // wrapped, because the archive has just that one and nothing is left to load.
        EXPECT_EQ(result.error, ofTheLoop ? "No loop could be loaded (" + juce::String(reason) + ")" : reason);
    }
    EXPECT_EQ(rig->getLoopHandles(), before);
}

TEST_F(SessionArchive, LoadsTheLoopsThatItCanOrNoneWhenNoneIsListed) {
    Entries entries = smallArchive();
    // Entry names match by case, so A is not found while a is.
    entries["manifest.json"] = R"({"schemaVersion":2,"selectedLoopIndex":0,
                                   "loops":[{"wavPath":"A","jsonPath":"b"},{"wavPath":"a","jsonPath":"b"}]})";
    EXPECT_TRUE(load(zipped(entries)));
    EXPECT_EQ(result.loopErrors, juce::StringArray("loop[0]: missing wav entry"));
    // The selected index 0 is that of the loop that failed, so the selection falls to the one that
    // was loaded.
    EXPECT_THAT(rig->getLoopHandles(), testing::ElementsAre(result.selectedLoop));

    // An empty list is a valid archive and not a failure: it clears the performance and selects
    // nothing.
    EXPECT_TRUE(load(zipped({{"manifest.json", R"({"schemaVersion":2,"loops":[]})"}})));
    EXPECT_TRUE(rig->getLoopHandles().empty());
    EXPECT_FALSE(result.hasSelectedLoop);
}

TEST_F(SessionArchive, RefusesByNameALoopWhoseEntryIsNotTheOneThatWasStored) {
    // Three loops, stored without deflating, so that a flipped bit inflates as it stands.
    Entries entries;
    std::string manifest = R"({"schemaVersion":2,"loops":[)";
    for (const char* stem : {"loops/000", "loops/001", "loops/002"}) {
        // While entries is still empty this is the first loop, which takes no comma before it. The
        // manifest must therefore be extended before the entries are filled.
        manifest += std::string(entries.empty() ? "" : ",") + R"({"wavPath":")" + stem + R"(.wav","jsonPath":")" +
                    stem + R"(.json"})";
        entries[stem + std::string(".wav")] = smallArchive()["a"];
        entries[stem + std::string(".json")] = smallArchive()["b"];
    }
    entries["manifest.json"] = manifest + "]}";
    std::string zip = zipped(entries);
    // The first place where a name occurs is the header in front of its data, since the manifest
    // sorts after the loops and the zip's directory comes at the end. The data follows the name
    // directly, so offset counts from its first byte.
    const auto flipBit = [&](const std::string& name, std::size_t offset) {
        zip[zip.find(name) + name.size() + offset] ^= 0x10;
    };
    flipBit("loops/001.wav", entries["loops/001.wav"].size() - 1); // The last sample's sign.
    flipBit("loops/002.json", smallArchive()["b"].find("1400"));   // A loop end of 1500.

    EXPECT_TRUE(load(zip));
    // A bad CRC costs only the loop it belongs to, so the load as a whole succeeds with the first
    // of the three.
    EXPECT_EQ(result.loopErrors,
              juce::StringArray({"loop[1]: damaged wav entry (bad CRC)", "loop[2]: damaged json entry (bad CRC)"}));
    EXPECT_EQ(result.loadedLoopCount, 1);
    EXPECT_EQ(rig->getLoopHandles().size(), 1);
}

TEST_F(SessionArchive, SurvivesMutations) {
    // A loop that plays backwards, so that a mutated archive that still loads has something to
    // render. Its 0.006 seconds are 288 engine frames, within the 300 of the window.
    const Entries entries =
        smallArchive(R"({"pan":0.5,"playbackRate":-1.5,"loopLengthSeconds":0.006,"isPlaying":true})");
    // One archive is stored, so that a change reaches the JSON and the audio themselves, and one
    // is deflated, so that it reaches the inflating code.
    const std::string seeds[] = {zipped(entries), zipped(entries, 9)};
    std::mt19937 random(1);
    for (int round = 0; round < 1500 && !HasFailure(); ++round) {
        const auto before = rig->getLoopHandles();
        SCOPED_TRACE(round);
        // Both outcomes are allowed: the value that load returns tells the helper whether to
        // expect the loops from before or new ones that can be played.
        expectUnchangedOrPlayable(rig, before, load(mutated(seeds[round % 2], random)));
    }
}

} // namespace
} // namespace vorn::test
