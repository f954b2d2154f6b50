/*
 * Runs the standalone application and judges it from outside: by what jack_rec records from its
 * output, by Lua expressions evaluated in it, by its log and by its exit code. It is driven by key
 * presses, signals, scripts and a browser page, with a JACK client as the sound at its inputs.
 * Tests that start it again compare the number of loops, or what is heard, with what the run
 * before left behind.
 */
#include "support/Signals.h"
#include "support/StandaloneApplication.h"
#include "support/WaitUntil.h"
#include "support/web/LiveCodingPage.h"
#include "support/web/WebSocketClient.h"

#include <gmock/gmock.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <functional>

namespace vorn::test {
namespace {

using testing::HasSubstr;
using testing::Not;

/// What JACK's example client plays on its first output.
constexpr double kToneHz = 240.0;
// An RMS above this counts as sound. Silence is judged more strictly, by a peak of exactly zero.
constexpr double kAudibleRms = 0.003;

std::vector<std::string> onJack(std::vector<std::string> command) {
    // `env` sets the server's name for this one command and leaves the test's own environment
    // alone.
    command.insert(command.begin(), {"env", "JACK_DEFAULT_SERVER=" + StandaloneApplication::jackName()});
    return command;
}

/// A tone into both of the application's inputs, for as long as it exists.
class ToneAtTheInput {
public:
    ToneAtTheInput() {
        for (const char* input : {"VORN:in_1", "VORN:in_2"})
            EXPECT_TRUE(waitUntil([&] {
                // Tried again until it succeeds, because jack_connect fails as long as either port
                // does not exist yet.
                return runProgram(onJack({"jack_connect", "tone:output1", input})).succeeded;
            }));
    }

private:
    // As a member it is started before the constructor's body runs, and so before the first
    // attempt to connect.
    Subprocess client{onJack({"jack_simple_client", "tone"})};
};

/// The next second of the application's left output.
Signal listen() {
    const TemporaryDirectory scratch;
    const std::string path = scratch / "output.wav";
    const Outcome recording = runProgram(onJack({"jack_rec", "-f", path, "-d", "1", "-B", "65536", "VORN:out_1"}));
    // The `true` has the stream deleted if no reader can be made from it; otherwise the reader
    // owns it.
    const std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(new juce::FileInputStream(juce::File(path)), true));
    // Throws instead of returning an empty signal, so that a failed recording cannot pass for
    // silence.
    if (!reader || reader->lengthInSamples == 0)
        throw std::runtime_error("jack_rec failed: " + recording.output);

    juce::AudioBuffer<float> audio(1, static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, false);
    return {audio.getReadPointer(0), audio.getReadPointer(0) + audio.getNumSamples()};
}

bool fallsSilent() {
    // The whole recorded second must be zero, so a tail that is still fading only leads to another
    // recording.
    return waitUntil([] { return peak(listen()) == 0.0; });
}

bool becomesAudible() {
    return waitUntil([] { return rms(listen()) > kAudibleRms; });
}

/// The margin is for the blocks that JACK drops on a busy machine.
testing::AssertionResult comesToPlay(double hz) {
    // Kept outside the lambda so that a failure can report what was heard last.
    Signal heard;
    const auto isThatTone = [&] {
        heard = listen();
        // Loudness comes first, since the dominant frequency of near silence means nothing. The 5
        // percent let 228 to 252 Hz pass for 240 Hz, which still tells the tone from its octaves
        // at 120 and 480 Hz.
        return rms(heard) > kAudibleRms && std::abs(dominantFrequency(heard) / hz - 1.0) < 0.05;
    };
    if (waitUntil(isThatTone))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "heard " << dominantFrequency(heard) << " Hz at an RMS of " << rms(heard);
}

TEST(Application, RecordsByKeyboardObeysThePageAndPlaysOnAfterARestart) {
    {
        StandaloneApplication application({.withAudio = true, .withInput = true});
        application.press("n");
        // The application starts with one loop, so the new one is number 2, which the rest of the
        // test works on.
        ASSERT_TRUE(application.becomes("#o.list() == 2"));
        application.evaluate("o.set(2, { seconds = 1 })");
        {
            const ToneAtTheInput tone;
            application.press("r");
            // Recording goes on past the middle of the loop, so that there is enough of the tone
            // in it to recognise.
            ASSERT_TRUE(application.becomes("o.get(2).recording and o.get(2).pos_norm > 0.5"));
            application.press("r");
            ASSERT_TRUE(application.becomes("not o.get(2).recording"));
        }
        // The tone ended with the block above, so it can no longer be heard through the input.
        EXPECT_TRUE(comesToPlay(kToneHz));
        application.press("p");
        EXPECT_TRUE(fallsSilent()) << "What was heard was not the loop.";

        LiveCodingPage page(StandaloneApplication::kScriptPort);
        // Twice the rate turns 240 Hz into 480 Hz. The second start must play that as well, which
        // takes the audio, the rate and the playing state from what was saved on quitting.
        page.runLine("o.set(2, { rate = 2 }); o.play(2, true)");
        EXPECT_TRUE(comesToPlay(2 * kToneHz));
        ASSERT_EQ(application.quit(), 0) << application.log();
    }
    StandaloneApplication application({.withAudio = true});
    EXPECT_EQ(application.number("#o.list()"), 2);
    EXPECT_TRUE(comesToPlay(2 * kToneHz));
}

TEST(Application, RunsTheExampleThatThePageOpensWith) {
    StandaloneApplication application({.withAudio = true, .withInput = true});
    LiveCodingPage page(StandaloneApplication::kScriptPort);
    const auto lines = juce::StringArray::fromLines(juce::String(page.editorText()));
    // Finds a line by how it begins and runs it as a user would, with the keyboard alone.
    const auto run = [&](const char* firstLineStart, int lineCount = 1) {
        const auto first = std::ranges::find_if(lines, [&](auto& line) { return line.startsWith(firstLineStart); });
        // Leaves this lambda only, not the test.
        ASSERT_NE(first, lines.end()) << firstLineStart;
        // From the top of the text, one step down for each line before the wanted one brings the
        // caret to it.
        page.press("Control+Home");
        for (auto line = lines.begin(); line != first; ++line)
            page.press("ArrowDown");
        // A single line is run without a selection. For several, each step selects one more whole
        // line, so that `cuts = ` runs with the six lines after it.
        for (int selected = 0; lineCount > 1 && selected < lineCount; ++selected)
            page.press("Shift+ArrowDown");
        page.press("Control+Enter");
    };

    run("print(");
    page.waitForLine("stdout", "hello from VORN at 120");
    run("loop = ");
    ASSERT_TRUE(application.becomes("#o.list() == 2"));
    {
        const ToneAtTheInput tone;
        run("o.record(loop, true)");
        // Waits until most of the loop has been recorded over, as the pitch is measured from it
        // below.
        ASSERT_TRUE(application.becomes("o.get(loop).pos_norm > 0.8"));
        run("o.record(loop, false)");
        ASSERT_TRUE(application.becomes("not o.get(loop).recording"));
    }
    run("o.set(");
    // The example's line must lower the recorded tone by an octave, from 240 to 120 Hz.
    EXPECT_TRUE(comesToPlay(kToneHz / 2));
    run("cuts = ", 7);
    EXPECT_TRUE(application.becomes("chop ~= nil and cuts:peek() == 0.25"));
    run("clock.cancel(");
    // A last line of output to wait for gives errors from the lines before it time to reach the
    // console.
    page.runLine("print('the end')");
    page.waitForLine("stdout", "the end");
    EXPECT_THAT(page.consoleLines("error"), testing::IsEmpty());
}

TEST(Application, GreetsANewcomerWithTheFluteAndStillHasItTheNextTime) {
    {
        StandaloneApplication application({.withAudio = true});
        // Nothing in this test connects these ports, so the application must have done it by
        // itself.
        for (const char* port : {"system:capture_1", "system:playback_1", "system:playback_2"})
            EXPECT_THAT(runProgram(onJack({"jack_lsp", "--connections", port})).output, HasSubstr("VORN:")) << port;
        EXPECT_TRUE(fallsSilent());
        application.press("space");
        EXPECT_TRUE(becomesAudible());
        ASSERT_EQ(application.quit(), 0) << application.log();
    }
    const juce::File settings = StandaloneApplication::performanceFile().getSiblingFile("ui-settings.json");
    // Names a preset and turns the startup help off. The next start must still play what was
    // saved, and its log must not show a preset being applied over it.
    ASSERT_TRUE(settings.replaceWithText(R"({"show_help_on_startup": false, "last_preset_index": 1})"));

    StandaloneApplication application({.withAudio = true});
    EXPECT_THAT(application.log(), Not(HasSubstr("startup preset applying")));
    EXPECT_TRUE(becomesAudible());
}

TEST(Application, KeepsItsLoopsOnEveryWayOutEvenWithoutASoundCard) {
    int loops = 1;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        StandaloneApplication application;
        // Each run finds what the runs before have kept and adds one loop: 1, 2 and 3 are expected
        // before the signals, 4 before the window is killed and 5 at the last start.
        EXPECT_EQ(application.number("#o.list()"), loops++) << "before signal " << signal;
        application.evaluate("o.create{ seconds = 1 }");
        application.sendSignal(signal);
        EXPECT_EQ(application.waitForExit(), 0) << application.log();
    }
    {
        StandaloneApplication application;
        EXPECT_EQ(application.number("#o.list()"), loops++);
        application.evaluate("o.create{ seconds = 1 }");
        // To the application, this is the X server going away.
        runProgram({"xdotool", "getactivewindow", "windowkill"});
        // The exit code is not checked for this way out; the next start tells whether the loop was
        // kept.
        application.waitForExit();
    }
    StandaloneApplication application;
    EXPECT_EQ(application.number("#o.list()"), loops);
    EXPECT_EQ(application.quit(), 0) << application.log();
}

// A failure here is a hang, which `waitForExit` reports. Lua can interrupt the first script, and not the others: a hook
// function, a finaliser and one long call of a library function, which the application leaves running as it quits.
TEST(Application, KeepsItsLoopsAndQuitsWhateverAScriptIsDoing) {
    // Each prints "busy" once it has begun, which the test waits for. The first clears the debug
    // hook before it loops, and the last makes the pattern matcher backtrack through a million
    // letters for a "b" that is not there.
    const char* runaways[] = {
        "print('busy') debug.sethook() while true do end",
        "debug.sethook(function() print('busy') while true do end end, '', 1)",
        "setmetatable({}, { __gc = function() print('busy') while true do end end }) collectgarbage()",
        "print('busy') string.rep('a', 1e6):find('.-.-.-b')",
    };
    // The key that `closeWindow` presses once the window has the keyboard.
    const std::function<void(StandaloneApplication&)> waysOut[] = {
        [](StandaloneApplication& application) { application.press("alt+F4"); },
        [](StandaloneApplication& application) { application.sendSignal(SIGTERM); },
    };
    // Four scripts with two ways out make eight runs that add a loop each, so the runs expect 1 to
    // 8 and the last start finds 9.
    int loops = 1;
    for (const char* runaway : runaways) {
        for (const auto& wayOut : waysOut) {
            SCOPED_TRACE(runaway);
            StandaloneApplication application;
            EXPECT_EQ(application.number("#o.list()"), loops++);
            application.evaluate("o.create{ seconds = 1 }");
            // Giving the window the keyboard asks the script server, which the script is about to keep busy.
            application.focus();
            WebSocketClient page(StandaloneApplication::kScriptPort);
            page.startRun(runaway);
            // The way out is taken only when the script is known to be running. A message without
            // a text counts as not yet.
            while (page.receive().value("text", "") != "busy") {
            }
            wayOut(application);
            EXPECT_EQ(application.waitForExit(), 0) << application.log();
        }
    }
    StandaloneApplication application;
    EXPECT_EQ(application.number("#o.list()"), loops) << "the loop that each made was kept";
}

TEST(Application, StaysOpenWhenThePerformanceCannotBeSaved) {
    StandaloneApplication application;
    const juce::File obstacle = StandaloneApplication::performanceFile();
    // A directory where the performance file belongs makes saving fail.
    ASSERT_TRUE(obstacle.createDirectory().wasOk());
    application.closeWindow();
    ASSERT_TRUE(waitUntil([&] { return application.log().find("could not be saved") != std::string::npos; }));
    // An answer shows that the application still runs and still has its loop.
    EXPECT_EQ(application.number("#o.list()"), 1);
    EXPECT_TRUE(waitUntil([&] { return application.isOnScreen(); }));

    // The dialog that asks what to do may have the keyboard by now, and a signal does not need it.
    ASSERT_TRUE(obstacle.deleteFile());
    application.sendSignal(SIGTERM);
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
    // With the directory gone, the same path must now hold a file, written on the way out.
    EXPECT_TRUE(obstacle.existsAsFile());
}

} // namespace
} // namespace vorn::test
