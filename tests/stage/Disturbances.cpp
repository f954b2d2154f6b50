/*
 * Performs the actions that go on around a running processor: a window that paints, a grid that is
 * played, a script, automation, saving and the editing of loops. Most functions start something,
 * poll until its effect can be seen and throw if it is not seen in time. Where music has to pass,
 * the rig's audio clock is the measure. Loops created here are deleted again, which lets a
 * function be called repeatedly.
 */
#include "stage/Disturbances.h"

#include "grid/GridSurface.h"
#include "stage/Stage.h"
#include "state/SessionArchive.h"
#include "state/StateTestSupport.h"
#include "support/MessageLoop.h"

#include <stdexcept>

namespace vorn::test::disturb {
namespace {

void require(bool happened, const std::string& what) {
    // Throws instead of using a test assertion, so one missed effect ends the whole action from
    // any depth of calls.
    if (!happened)
        throw std::runtime_error("never seen: " + what);
}

/// The rig's clock moves only with the audio.
void letTheMusicRun(ProcessorRig& rig, double seconds) {
    const double end = rig.nowSeconds() + seconds;
    require(waitUntil([&] { return rig.nowSeconds() > end; }), "audio");
}

bool hasLoop(ProcessorRig& rig, int number) {
    // The view is fetched anew on each call, which lets a polling caller see loops come and go.
    return rig->gate().view()->loops.findByNumber(number) != nullptr;
}

bool hasNote(ProcessorRig& rig, int loopNumber) {
    return std::ranges::count(rig.view(rig.loop(loopNumber)).playheads, PlayheadSnapshot::Kind::NoteHead,
                              &PlayheadSnapshot::kind) > 0;
}

/// Plays the first tile of a 16 x 8 grid.
class GridPerformer {
public:
    GridPerformer(ProcessorRig& processorRig, SerialOscStandIn& standIn) : rig(processorRig), grid(standIn) {}

    /// Until it is told otherwise, the tile would play the untouched loop.
    void takeOwnLoop() {
        // The corner key stays down from here until the loop's key has been tapped, because the
        // choice is made while it is held.
        openAssignPage();
        tap(keyOfLoop(Stage::kGridLoop));
        set(kCorner, false);
        require(waitUntil([&] { return assignedLoop() == Stage::kGridLoop; }), "the tile's loop chosen");
    }

    void playANoteAndItsPattern() {
        const auto awaitNote = [&](bool sounding, const std::string& what) {
            require(waitUntil([&] { return hasNote(rig, Stage::kGridLoop) == sounding; }), what);
        };
        // Recording begins before the note, so that both its press and its release go into the
        // pattern.
        tap(kPatternRecord);
        set(kNote, true);
        awaitNote(true, "a note from the grid");
        require(waitUntil([&] { return grid.level(kNote.x, kNote.y) > 0; }), "the note's light");
        // Holding the tile for a while gives the recorded note a length.
        letTheMusicRun(rig, 0.1);
        set(kNote, false);
        awaitNote(false, "the note's end");

        // The tile is no longer pressed, so the note that sounds next comes from the pattern.
        tap(kPatternPlay);
        awaitNote(true, "a note from the pattern");
        tap(kPatternPlay);
        // The pattern may stop in the middle of its note. A press and release of the same tile
        // leaves the key up, whatever was played last.
        tap(kNote);
        awaitNote(false, "the pattern's end");
    }

    void createAndDeleteALoop() {
        // Everyone else takes the lowest free number.
        constexpr int kNumber = kMaxLoops;
        openAssignPage();
        // A press waits only so long for its buffer, and this clock runs fast.
        require(waitUntil([&] {
                    // Each round taps again and gives the buffer half a second of audio time. Once
                    // the loop exists, no further tap follows.
                    tap(keyOfLoop(kNumber));
                    letTheMusicRun(rig, 0.5);
                    return hasLoop(rig, kNumber);
                }),
                "a loop created from the grid");
        set(keyOfLoop(kNumber), true);
        // Here the key is held, not tapped, until the loop is gone. Only then are it and the
        // corner released.
        require(waitUntil([&] { return !hasLoop(rig, kNumber); }), "a loop deleted from the grid");
        set(keyOfLoop(kNumber), false);
        set(kCorner, false);
    }

private:
    using Key = monome::GridKey;
    static constexpr Key kCorner{0, 0}, kPatternRecord{0, 4}, kPatternPlay{0, 5}, kNote{3, 3};

    // Loops lie on the bottom row from the left: loop 1 is at {0, 7} and loop 16 at {15, 7}, so a
    // higher number would be off the grid.
    static Key keyOfLoop(int number) { return {number - 1, 7}; }
    int assignedLoop() const { return rig->grid().buildMonomeLoopAssignmentsArchiveState()["0"]; }

    void set(Key key, bool pressed) {
        grid.key(key.x, key.y, pressed);
        // Waiting for each change keeps the keys in order, and whatever is checked next can count
        // on the press having arrived.
        require(grid.awaitDelivery(), "a key delivered");
    }

    void tap(Key key) {
        set(key, true);
        set(key, false);
    }

    void openAssignPage() {
        set(kCorner, true);
        // The half second makes this a long press. The corner key is still down on return, and the
        // caller has to release it.
        letTheMusicRun(rig, 0.5);
    }

    ProcessorRig& rig;
    SerialOscStandIn& grid;
};

// The ids of the loops that were there first are their numbers. It prints as it goes, because the page waits only so
// long for each message.
constexpr const char* kScript = R"(
    local copy = assert(o.duplicate(own))
    local empty = assert(o.create{ seconds = 0.5 })
    assert(o.set(copy, { rate_lfo_min = -2, rate_lfo_max = 2, rate_lfo_period = 0.3, rate_lfo_active = true }))
    assert(o.record(copy, true))
    print("recording")
    clock.run(function()
        local start = o.get(copy).pos
        repeat
            assert(o.set(copy, { db = -math.random(12), pre = math.random() }))
            clock.sleep(0.002)
        until o.get(copy).pos ~= start
        assert(o.jumpn(copy, 0.5) and o.get(copy).recording)
        print("played")
        assert(o.record(copy, false) and o.clear(copy) and o.delete(copy) and o.delete(empty))
        print("done")
    end)
)";

} // namespace

void watchTheWindow(ProcessorRig& rig, VORNEditor& editor) {
    const VoiceHandle passing = rig->loops().createLoopWithBufferFrames(4800).value();
    // Messages are pumped during the wait, since the editor updates its views from the message
    // loop on this thread.
    require(pumpMessagesUntil([&] { return editor.loops().viewOf(passing) != nullptr; }), "a loop shown");
    editor.createComponentSnapshot(editor.getLocalBounds());
    rig->loops().deleteLoop(passing);
    require(pumpMessagesUntil([&] { return !editor.loops().viewOf(passing); }), "a loop taken off the screen");
}

void playTheGrid(ProcessorRig& rig, SerialOscStandIn& grid) {
    GridPerformer performer(rig, grid);
    performer.takeOwnLoop();
    performer.playANoteAndItsPattern();
    performer.createAndDeleteALoop();
    // The assign page was used for another loop in between, so the tile is given its own loop
    // again, and the next call begins as this one did.
    performer.takeOwnLoop();
}

void runAScript(WebSocketClient& page) {
    // Puts the loop's number in front of the script as a local. The end is the text done and not
    // the idle status, because the clock's coroutine goes on after the script itself has returned.
    page.startRun("local own = " + std::to_string(Stage::kScriptLoop) + kScript);
    for (nlohmann::json message = page.receive(); message.value("text", "") != "done"; message = page.receive())
        require(message.at("type") != "error", "the script's end, but " + message.dump());
}

void automate(ProcessorRig& rig) {
    auto& rate = dynamic_cast<juce::AudioParameterFloat&>(*rig->getParameters()[hostParameterIndex(Id::Rate)]);
    // The grid changes the active loop, and at times there is none.
    require(waitUntil([&] {
                // setValue takes a value from 0 to 1, hence the conversion, and it is called
                // through the base class, where it is public. The rate climbs by 0.01 up to about
                // 1.5 and then falls back to 0.5, so each round has a new value to look for.
                static_cast<juce::AudioProcessorParameter&>(rate).setValue(
                    rate.convertTo0to1(rate.get() < 1.5f ? rate.get() + 0.01f : 0.5f));
                letTheMusicRun(rig, 0.025);
                const auto state = rig->mailbox().published();
                const LoopControlEntry* active = state->activeLoop ? state->loops.find(*state->activeLoop) : nullptr;
                return active && active->state.params.playbackRate == rate.get();
            }),
            "automation");
}

void saveTheProject(ProcessorRig& rig, juce::MemoryBlock& project) {
    project = rig.saveState();
    require(!project.isEmpty(), "a saved project");
}

void writeAnArchive(ProcessorRig& rig, const juce::File& archive) {
    juce::String error;
    // Called before require, because the order in which arguments are evaluated is not fixed: the
    // message could otherwise be put together before the error is written.
    const bool saved = saveSessionArchive(rig->gate(), archive, {}, error);
    require(saved, "an archive, but " + error.toStdString());
}

void editLoops(ProcessorRig& rig) {
    LoopSet& loops = rig->loops();
    // The copy is expected to record from the start, without being told to.
    const VoiceHandle copy = loops.duplicateLoop(rig.loop(Stage::kTake)).value();
    require(rig.view(copy).snapshot.isRecording, "a copy that records");

    const ImportLoopParams onTheRight{.pan = 1.0};
    juce::String error;
    // The tone is 4410 frames at 44100 Hz, a tenth of a second, and it goes into a loop created
    // just for it.
    const VoiceHandle imported = importWav(rig, wavFileOf(tone(880.0, 4410, 0.25, 44100.0), 44100.0),
                                           loops.createLoopWithBufferFrames(4800).value(), error, &onTheRight)
                                     .value();
    // Read before playing, so that a changed position proves that the loop moves.
    const double start = rig.view(imported).snapshot.positionSeconds;
    rig.play(imported);
    require(waitUntil([&] { return rig.view(imported).snapshot.positionSeconds != start; }), "an import playing");
    // The steps run from left to right and stop at the first that fails, which leaves the later
    // ones undone.
    require(loops.clearLoopAudio(imported).ok() && loops.deleteLoop(imported) && loops.deleteLoop(copy),
            "loops cleared and deleted");
}

} // namespace vorn::test::disturb
