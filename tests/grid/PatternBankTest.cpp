/*
 * Records actions into a pattern bank, plays them back in blocks and passes patterns through their
 * JSON form. Times are handed in as plain seconds, so nothing here depends on a real clock. A
 * pattern is recorded and played per tile, and toStored shows what the bank holds, including
 * recordings still in progress. The document tests feed the reader odd input and check what is
 * left after the bank has taken it.
 */
#include "grid/PatternBank.h"

#include "grid/GridDocuments.h"
#include "processor/control/BeatGrid.h"

#include <gmock/gmock.h>

namespace vorn::monome {
namespace {

using testing::DoubleEq;
using testing::ElementsAre;
using testing::Pointwise;

MonomePatternAction note(int number) {
    return {.midiNote = static_cast<std::uint8_t>(number)};
}

// Advances playback by one block and returns the notes it played, in order. With hasLoop false,
// each tile is reported as having no loop.
std::vector<int> notesPlayedIn(PatternBank& bank, double blockSeconds, bool hasLoop = true) {
    std::vector<int> notes;
    bank.processMonomePatternPlayback(
        blockSeconds, [&](int) { return hasLoop; },
        [&](int, const MonomePatternEvent& event) { notes.push_back(event.action.midiNote); });
    return notes;
}

TEST(PatternBank, TimesRunFromTheFirstActionAndFollowTheQuantisation) {
    struct Case {
        std::uint8_t quantizeMode;
        std::vector<double> played;
        // Empty means that the record key is not pressed again, so the play key ends the
        // recording.
        std::optional<double> recordKeyAt;
        std::vector<double> stored;
        double durationSeconds;
    };
    // In the second case the quantum is 0.5 s: the offsets 0.2, 0.3 and 0.75 go to the nearest
    // step, 0.0, 0.5 and 1.0, while the length of 2.2 is rounded up to 2.5. When the play key ends
    // a recording, the last action sets the length, so the pause until 20.0 is not counted. A
    // length near zero becomes 0.001, or one quantum if there is one.
    const Case cases[] = {
        {0, {8.0, 8.25, 9.125}, 10.0, {0.0, 0.25, 1.125}, 2.0},
        {4, {8.0, 8.2, 8.3, 8.75}, 10.2, {0.0, 0.0, 0.5, 1.0}, 2.5},
        {0, {8.0, 8.75}, {}, {0.0, 0.75}, 0.75},
        {0, {8.0}, {}, {0.0}, 0.001},
        {0, {8.0}, 8.0000001, {0.0}, 0.001},
        {6, {8.0}, {}, {0.0}, 2.0},
    };
    for (const auto& [mode, played, recordKeyAt, stored, durationSeconds] : cases) {
        RuntimeGlobalUiState global;
        global.lengthQuantizeMode = mode;
        global.lengthQuantizeBpm = 120.0;
        const double quantum = BeatGrid(global).quantizeGridSeconds();
        PatternBank bank;
        // Recording is armed at 5.0, but time counts from the first action at 8.0.
        bank.toggleRecording(1, 5.0, quantum);
        for (const double time : played)
            bank.recordMonomePatternAction(1, note(60), time, quantum);
        if (recordKeyAt)
            bank.toggleRecording(1, *recordKeyAt, quantum);
        bank.togglePlayback(1, 20.0, quantum);

        const auto pattern = bank.toStored().at(1);
        std::vector<double> times;
        for (const auto& event : pattern.events)
            times.push_back(event.timeSeconds);
        EXPECT_THAT(times, Pointwise(DoubleEq(), stored));
        EXPECT_DOUBLE_EQ(pattern.durationSeconds, durationSeconds);
        EXPECT_EQ(bank.playingCount(), 1);
    }
}

TEST(PatternBank, PlaysEachEventOncePerPassWhateverTheBlocks) {
    // Note 3 sits exactly on the end of the pattern and must still play before the pass starts
    // again. The second block runs from 1.99 to 2.01, so it plays 2 and 3, wraps and plays 1.
    PatternBank bank({{0, {2.0, {{0.0, note(1)}, {1.995, note(2)}, {2.0, note(3)}}}}});
    bank.togglePlayback(0, 0.0, 0.0);
    EXPECT_THAT(notesPlayedIn(bank, 1.99), ElementsAre(1));
    EXPECT_THAT(notesPlayedIn(bank, 0.02), ElementsAre(2, 3, 1));
    // A block of no length must not repeat the event at the current position.
    EXPECT_THAT(notesPlayedIn(bank, 0.0), ElementsAre());
    EXPECT_THAT(notesPlayedIn(bank, 4.0), ElementsAre(2, 3, 1, 2, 3, 1));

    // A pattern whose tile has no loop stops instead of running on silently.
    EXPECT_THAT(notesPlayedIn(bank, 4.0, false), ElementsAre());
    EXPECT_EQ(bank.playingCount(), 0);
}

TEST(PatternBank, SpreadsACrowdOfEventsOverBlocksAndLosesNone) {
    constexpr std::size_t perBlock = PatternBank::kMaxEventsPerBlock;
    StoredPattern crowd;
    // One event more than three full blocks makes the passes end in the middle of a block.
    // Neighbouring notes differ, so a lost, doubled or swapped event shows up.
    for (std::size_t index = 0; index < 3 * perBlock + 1; ++index)
        crowd.events.push_back({0.0, note(static_cast<int>(index % 127))});
    PatternBank bank({{0, crowd}});
    bank.togglePlayback(0, 0.0, 0.0);

    for (std::size_t block = 0, played = 0; block < 8; ++block) {
        const auto notes = notesPlayedIn(bank, 0.01);
        ASSERT_EQ(notes.size(), perBlock);
        // The index runs on across blocks and passes, so what did not fit into one block has to
        // open the next.
        for (const int number : notes)
            ASSERT_EQ(number, crowd.events[played++ % crowd.events.size()].action.midiNote);
    }
}

TEST(PatternBank, TilesRecordSideBySideAndAreReplacedAlone) {
    PatternBank bank({{5, {1.0, {{0.5, note(50)}}}}});
    // Nothing is being recorded yet, so note 99 must not appear in the result.
    bank.recordMonomePatternAction(0, note(99), 0.0, 0.0);
    for (const int tile : {0, 1})
        bank.toggleRecording(tile, 0.0, 0.0);
    // Even steps go to tile 0 and odd ones to tile 1. Tile 1 starts at second 1, so its actions
    // are stored at 0 and 2.
    for (const int step : {0, 1, 2, 3})
        bank.recordMonomePatternAction(step % 2, note(step), step, 0.0);
    // Starting a recording drops the old pattern of tile 5 at once, and with no new action there
    // is nothing to store or play.
    bank.toggleRecording(5, 4.0, 0.0);

    EXPECT_EQ(bank.toStored(), (StoredPatterns{{0, {2.0, {{0.0, note(0)}, {2.0, note(2)}}}},
                                               {1, {2.0, {{0.0, note(1)}, {2.0, note(3)}}}}}));
    bank.togglePlayback(5, 5.0, 0.0);
    EXPECT_EQ(bank.playingCount(), 0);
}

TEST(PatternBank, StopsTakingActionsRatherThanGrow) {
    PatternBank bank;
    const auto capacity = bank.capacity();
    bank.toggleRecording(0, 0.0, 0.0);
    // Offers one action more than fits; the unchanged capacity shows that the storage did not
    // grow.
    for (std::size_t index = 0; index <= capacity; ++index)
        bank.recordMonomePatternAction(0, note(60), static_cast<double>(index), 0.0);
    EXPECT_EQ(bank.eventCount(), capacity);
    EXPECT_EQ(bank.capacity(), capacity);
}

StoredPatterns loaded(const char* json) {
    return PatternBank(readPatternDocument(juce::JSON::parse(json))).toStored();
}

TEST(GridDocuments, PatternsAreWrittenAsTheyAreRead) {
    const char* json = R"({"1":{"durationSeconds":2.0,"events":[)"
                       R"({"timeSeconds":0.0,"type":0,"midiNote":60,"normalizedA":0.0,"normalizedB":0.0},)"
                       R"({"timeSeconds":0.5,"type":3,"midiNote":0,"normalizedA":0.25,"normalizedB":0.75}]}})";
    EXPECT_EQ(juce::JSON::toString(writePatternDocument(loaded(json)), true).removeCharacters(" "), json);
}

TEST(GridDocuments, PatternsAreReadAsFarAsTheyMakeSense) {
    // A missing length is taken from the last event, and numbers out of range are clamped, as 1e30
    // becomes note 127. The key "abc" reads as tile 0, and the empty pattern under "0" does not
    // replace it. Unusable events are dropped and the rest sorted by time, with equal times left
    // in their order.
    const std::pair<const char*, StoredPatterns> cases[] = {
        {R"({"2": {"events": [{"timeSeconds": 0.5, "type": 7, "midiNote": 1e30}]}})",
         {{2, {0.5, {{0.5, {MonomePatternAction::Type::SliceSetSpan, 127}}}}}}},
        {R"({"abc": {"durationSeconds": "3", "events": [7, [], {"timeSeconds": -1}, {"timeSeconds": 2, "midiNote": 1},
             {"midiNote": 2}, {"midiNote": 3}]}, "0": {"events": []}})",
         {{0, {3.0, {{0.0, note(2)}, {0.0, note(3)}, {2.0, note(1)}}}}}},
        {R"({"0": {"durationSeconds": 1e-300, "events": [{}]}, "1": {"durationSeconds": "inf", "events": [{}]}})",
         {{0, {0.001, {{}}}}, {1, {0.001, {{}}}}}},
        {R"({"-1": {"events": [{}]}, "99999999999999999999": {"events": [{}]}, "1": 5, "2": {}})", {}},
        {"[1]", {}},
        {"", {}},
    };
    for (const auto& [json, patterns] : cases)
        EXPECT_EQ(loaded(json), patterns) << json;
}

TEST(GridDocuments, OnlyLoopNumbersAreReadAsAssignments) {
    // Text, true, zero and numbers too large are dropped, and 2.9 is cut to 2. 259 would turn into
    // a valid 3 if it were squeezed into a byte before the check.
    const auto json = juce::JSON::parse(R"({"0":3,"1":"4","2":true,"3":0,"4":2.9,"5":259,"6":1e30,"-1":1,"5000":1})");
    EXPECT_EQ(juce::JSON::toString(writeAssignmentDocument(readAssignmentDocument(json)), true), R"({"0": 3, "4": 2})");
}

} // namespace
} // namespace vorn::monome
