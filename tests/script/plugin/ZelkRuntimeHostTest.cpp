/*
 * Runs the script server inside a real processor and talks to it as a web page does, over a
 * WebSocket. A script runs away from the message thread and its calls to the host wait for the
 * message loop, so a test must pump messages while it waits for a script's result; blocking
 * instead would leave both sides waiting. The tests cover when and where the server starts, what
 * scripts read and change, and how the processor is destroyed while scripts still run.
 */
#include "script/plugin/ZelkRuntimeHost.h"

#include "script/plugin/MessageThreadCalls.h"
#include "script/plugin/RuntimeConfig.h"
#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/ProcessorRig.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TemporaryDirectory.h"
#include "support/WaitUntil.h"
#include "support/web/RunPumpingMessages.h"

#include <gmock/gmock.h>

#include <fstream>
#include <future>
#include <thread>

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using vorn::test::ProcessorRig;
using vorn::test::runPumpingMessages;
using Variable = vorn::test::ScopedEnvironmentVariable;
using Wrapper = juce::AudioProcessor::WrapperType;

constexpr const char* kAllowVariable = "VORN_ZELK_RUNTIME_IN_PLUGIN";

// The wrapper defaults to a plug-in's, the kind for which the environment variable decides whether
// the server may start.
std::unique_ptr<ProcessorRig> makeRig(Wrapper wrapper = Wrapper::wrapperType_VST3) {
    return std::make_unique<ProcessorRig>(vorn::kEngineSampleRate, 128, wrapper);
}

class Runtime : public testing::Test {
protected:
    // The order matters: the log outlives the rig and so catches what the processor writes as it
    // is destroyed, and the variable is set before the processor is made.
    vorn::test::LogCapture log;
    Variable allowed{kAllowVariable, "1"};
    // Held by pointer so that a test can destroy the processor halfway through and look at what is
    // left. `*rig` is the rig, and `->` on that is its processor.
    std::unique_ptr<ProcessorRig> rig = makeRig();

    // Gives 0 if no port could be had. It can be called again: it retries after a failure and
    // leaves a running server as it is.
    int start() {
        (*rig)->maybeStartZelkRuntime();
        return (*rig)->zelkRuntimeHost()->activePort();
    }
};

TEST_F(Runtime, IsAllowedInAPlugInOnlyOnRequest) {
    const auto standalone = makeRig(Wrapper::wrapperType_Standalone);
    const auto undefined = makeRig(Wrapper::wrapperType_Undefined);
    const std::pair<const char*, bool> cases[] = {{"1", true}, {" Yes ", true}, {"TRUE", true},    {"on", true},
                                                  {"", false}, {"2", false},    {"enabled", false}};
    // Spaces and case do not matter, but only certain words count as yes. The variable is read on
    // each call, so one processor can be asked about every value. It has no say over the other two
    // wrappers: standalone is always allowed and undefined never.
    for (const auto& [value, allows] : cases) {
        const Variable variable(kAllowVariable, value);
        EXPECT_EQ((*rig)->isZelkRuntimeAllowedByPolicy(), allows) << value;
        EXPECT_TRUE((*standalone)->isZelkRuntimeAllowedByPolicy());
        EXPECT_FALSE((*undefined)->isZelkRuntimeAllowedByPolicy());
    }

    const Variable unset(kAllowVariable, std::nullopt);
    log.clear();
    (*rig)->maybeStartZelkRuntime();
    // A start that policy refuses does not even create the host, so this pointer has to be checked
    // before use wherever a start may be refused.
    EXPECT_EQ((*rig)->zelkRuntimeHost(), nullptr);
    EXPECT_THAT(log.lines(), ElementsAre("[zelk] runtime start skipped by policy (wrapper=vst3). "
                                         "Set VORN_ZELK_RUNTIME_IN_PLUGIN=1 to enable in plugin wrappers."));
}

TEST(RuntimeConfig, IgnoresNumbersThatMakeNoSense) {
    const struct {
        const char* text;
        // The same text goes to both settings, whose limits differ: 9000 is a valid port but too
        // large a count, which falls back to 32. 4294967297 is 2^32 + 1 and would pass for 1 if it
        // were cut to 32 bits.
        int port, count;
    } cases[] = {{" 9000", 9000, 32}, {"+256", 256, 256}, {"70000", 17321, 32}, {"abc", 17321, 32},
                 {"80x", 17321, 32},  {"", 17321, 32},    {"0", 17321, 32},     {"4294967297", 17321, 32}};
    for (const auto& [text, port, count] : cases) {
        const Variable portVariable("VORN_ZELK_RUNTIME_PORT", text);
        const Variable countVariable("VORN_ZELK_RUNTIME_PORT_SEARCH_COUNT", text);
        EXPECT_EQ(loadConfigFromEnvironment().basePort, port) << text;
        EXPECT_EQ(loadConfigFromEnvironment().portSearchCount, count) << text;
    }
}

TEST_F(Runtime, TakesTheFirstFreePortOnTheLoopbackAddress) {
    const Variable host("VORN_ZELK_RUNTIME_HOST", "0.0.0.0");
    // Only two port numbers are left from here up, so the search makes two attempts, not its usual
    // 32.
    const Variable port("VORN_ZELK_RUNTIME_PORT", "65534");
    juce::StreamingSocket first, second;
    ASSERT_TRUE(first.createListener(65534, kLoopbackAddress) && second.createListener(65535, kLoopbackAddress));

    EXPECT_EQ(start(), 0);
    EXPECT_TRUE(log.contains("failed to start: no available port in search window (base=65534, attempts=2)"));

    second.close();
    // The same processor tries again after its failure and now finds the second port free.
    EXPECT_EQ(start(), 65535);
    EXPECT_TRUE(log.contains("falling back to 127.0.0.1"));
    EXPECT_TRUE(log.contains("[zelk] runtime listening on ws://127.0.0.1:65535"));

    first.close();
    // The lower port is free now, but a running server stays where it is, so pages keep their
    // connection.
    EXPECT_EQ(start(), 65535);
    EXPECT_TRUE(log.contains("[lifecycle] [zelk] start skipped: already running"));
}

TEST_F(Runtime, ServesPagesFromTheFirstEditorUntilTheProcessorGoes) {
    // The editor is closed at once: opening it starts the server, which then runs on without it.
    std::unique_ptr<juce::AudioProcessorEditor>((*rig)->createEditor()).reset();
    ASSERT_NE((*rig)->zelkRuntimeHost(), nullptr);
    vorn::test::WebSocketClient page((*rig)->zelkRuntimeHost()->activePort());
    // `startRun` does not wait for the script, which leaves this thread free to pump the messages
    // that `o.create` needs.
    page.startRun("o.create{ db = -6 }");
    ASSERT_TRUE(vorn::test::pumpMessagesUntil([&] { return (*rig)->getLoopHandles().size() == 2; }));
    EXPECT_EQ(rig->params(rig->loop(2)).volumeDb, -6.0);

    log.clear();
    rig.reset();
    // The lines may come in any order and among others. The last one shows that a second stop,
    // after the server has gone, does nothing.
    EXPECT_THAT(log.lines(), testing::IsSupersetOf({"[lifecycle] processor dtor stopping zelk runtime host",
                                                    "[lifecycle] [zelk] stop requested (running=1)",
                                                    "[lifecycle] [zelk] stop complete",
                                                    "[lifecycle] [zelk] stop no-op: no active server"}));
}

TEST_F(Runtime, EditsLoopsWhileTheAudioThreadPlaysThem) {
    vorn::test::WebSocketClient page(start());
    // Three threads are at work: this one renders, the one below waits for the script, and the
    // test's own pumps messages. Leaving the test stops and joins this thread before the rig goes.
    const std::jthread audio([&](std::stop_token stop) {
        for (; !stop.stop_requested(); std::this_thread::sleep_for(1ms))
            rig->renderBlock(128, vorn::test::sineSource(440.0));
    });
    auto script = std::async(std::launch::async, [&] {
        page.run(R"(
            assert(o.record(1, true))
            for i = 1, 200 do
                assert(o.set(1, { db = -i / 10, seconds = i / 100, pan_lfo_active = i % 2 == 0 }))
                assert(o.set{ wet_db = -i / 10 } and o.jumpn(1, 0.5) and o.get(1).recording)
            end
        )");
    });
    ASSERT_TRUE(vorn::test::pumpMessagesUntil([&] { return script.wait_for(0s) == std::future_status::ready; }));
    // Rethrows whatever the script's thread threw, so that a failed `assert` in the script fails
    // the test.
    script.get();
    // These are the values of the last round: with i = 200, -i / 10 is -20 dB and i / 100 is 2 s.
    EXPECT_EQ(rig->params(rig->loop(1)).volumeDb, -20.0);
    EXPECT_EQ(rig->params(rig->loop(1)).loopLengthSeconds, 2.0);
}

TEST_F(Runtime, LeavesTheLoopsAsTheyWereWhenACreateFails) {
    vorn::test::WebSocketClient page(start());
    const std::pair<const char*, const char*> cases[] = {
        {"seconds = 75", "invalid_argument"},
        {"seconds = 200", "invalid_argument"},
        {"seconds = 1e9", "invalid_argument"},
        {"seconds = math.huge", "invalid_argument"},
        {"rate = 0 / 0", "invalid_argument"},
        {"fade = 0 / 0, db = -6", "invalid_argument"},
        {"pan = -0.5, rv_send = 0 / 0", "invalid_argument"},
        {"db = -6, rate_lfo_min = 0 / 0", "invalid_argument"},
        {"db = 'loud'", "o.create options must be numeric"},
        {"pan_lfo_active = 1", "pan_lfo_active must be boolean"},
    };
    for (const auto& [options, error] : cases) {
        const std::string create = std::string("o.create{ ") + options + " }";
        // Each case fails 21 times, more than the 16 loops that fit, so a failure that used up a
        // loop would change the count or the message. The list is counted before the last create,
        // which the check below covers.
        EXPECT_THAT(runPumpingMessages(page, "for i = 1, 20 do " + create + " end print(#o.list(), " + create + ")"),
                    ElementsAre(std::string("1\tnil\t") + error))
            << options;
        EXPECT_EQ((*rig)->getLoopHandles().size(), 1) << options;
    }

    // A length of 70 s passes the check that refuses 75 s above, so this error comes from the lack
    // of room for a 17th loop.
    EXPECT_THAT(
        runPumpingMessages(page, "for i = 2, 16 do assert(o.create()) end print(#o.list(), o.create{ seconds = 70 })"),
        ElementsAre("16\tnil\tcreate_loop_failed"));
    EXPECT_EQ((*rig)->getLoopHandles().size(), 16);
}

TEST_F(Runtime, ReadsBackTheValuesThatPlay) {
    vorn::test::WebSocketClient page(start());
    // Values outside a range are moved to its nearest end, not refused: rate to 4 either way, pan
    // to 1 either way, level to between -160 and 12 dB. Only `in_db` takes minus infinity as it
    // is.
    EXPECT_THAT(runPumpingMessages(page, R"(
        o.set(1, { rate = 9, pan = 7, db = 50, pre = -1, rec = 3, rv_send = 2, fade = 100 })
        local loop = o.get(1)
        print(loop.rate, loop.pan, loop.db, loop.pre, loop.rec, loop.rv_send, loop.fade)
        o.set(1, { rate = -9, pan = -7, db = -500 })
        loop = o.get(1)
        print(loop.rate, loop.pan, loop.db)
        o.set{ rv_shimmer = 500, rv_in = -5, wet_db = 40, in_db = -math.huge }
        local engine = o.get()
        print(engine.rv_shimmer, engine.rv_in, engine.wet_db, engine.in_db)
    )"),
                ElementsAre("4.0\t1.0\t12.0\t0.0\t1.0\t1.0\t10.0", "-4.0\t-1.0\t-160.0", "200.0\t0.0\t24.0\t-inf"));
    // Checks the processor's own values as well, since a script could read back a limited number
    // that never reached the loop.
    const vorn::ImportLoopParams playing = rig->params(rig->loop(1));
    EXPECT_EQ(std::tuple(playing.playbackRate, playing.pan, playing.volumeDb), std::tuple(-4.0, -1.0, -160.0));
}

TEST_F(Runtime, SwingsAnLfoOnlyOverItsParametersRange) {
    vorn::test::WebSocketClient page(start());
    // Each end of a swing is limited to the range of the parameter that it moves, and a period of
    // zero or less becomes 0.001. A period that is not a number is refused.
    EXPECT_THAT(runPumpingMessages(page, R"(
        o.set(1, { pan_lfo_min = -7, pan_lfo_max = 7, rate_lfo_min = -9, rate_lfo_max = 9, db_lfo_min = -500,
                   db_lfo_max = 50, rate_lfo_period = -5, db_lfo_period = 0 })
        local loop = o.get(1)
        print(loop.pan_lfo_min, loop.pan_lfo_max, loop.rate_lfo_min, loop.rate_lfo_max, loop.db_lfo_min, loop.db_lfo_max)
        print(loop.rate_lfo_period, loop.db_lfo_period, o.set(1, { pan_lfo_period = 0 / 0 }))
    )"),
                ElementsAre("-1.0\t1.0\t-4.0\t4.0\t-160.0\t12.0", "0.001\t0.001\tnil\tinvalid_argument"));
    const vorn::RuntimeLfoSlot pan =
        (*rig)->mailbox().getRuntimeLoopControlState(rig->loop(1))->lfos[vorn::control::ParameterId::Pan];
    EXPECT_EQ(std::pair(pan.min, pan.max), std::pair(-1.0, 1.0));
}

// The window, the host and a restored project set a loop without the script: it reads what they set, before and after
// it has set the loop itself.
TEST_F(Runtime, ReadsBackWhatTheWindowAndTheHostSet) {
    using vorn::control::ParameterId;
    vorn::test::WebSocketClient page(start());
    const std::string read = "local loop = o.get(1) print(loop.pan, loop.db, loop.rec, loop.pre, loop.rate, loop.fade)";
    const auto setInTheWindow = [&](double pan, double db, double rec, double pre) {
        for (const auto& [id, value] : {std::pair{ParameterId::Pan, pan},
                                        {ParameterId::Volume, db},
                                        {ParameterId::RecordNew, rec},
                                        {ParameterId::RecordKeep, pre}})
            rig->set(rig->loop(1), id, value);
    };
    setInTheWindow(-0.5, -6, 0.25, 0.5);
    // The script has set nothing yet, so rate and fade show their defaults.
    EXPECT_THAT(runPumpingMessages(page, read), ElementsAre("-0.5\t-6.0\t0.25\t0.5\t1.0\t0.1"));
    runPumpingMessages(page, "o.set(1, { pan = 1, db = -12, rec = 1, pre = 1, rate = 2, fade = 1 })");
    setInTheWindow(0.75, 3, 0.5, 0.25);
    rig->set(rig->loop(1), ParameterId::Rate, -1);
    // Fade alone keeps the script's value, because nothing else has set it since. The others must
    // show the later edit, not what the script remembers.
    EXPECT_THAT(runPumpingMessages(page, read), ElementsAre("0.75\t3.0\t0.5\t0.25\t-1.0\t1.0"));
}

// A failure here is a hang. The message loop is not pumped until the processor has gone, so a host call blocks.
TEST_F(Runtime, LetsTheProcessorGoWhateverAScriptIsDoing) {
    // Each script resists being stopped in its own way: by swallowing every error, by doing so
    // again inside a coroutine, or by removing the debug hook.
    for (const std::string script : {
             "o.play(1, true)",
             "while true do pcall(o.create) end",
             "clock.run(function() while true do pcall(function() while true do end end) end end)",
             "debug.sethook() while true do end",
         }) {
        rig = makeRig();
        vorn::test::WebSocketClient page(start());
        // The finaliser of `parting` calls the host once more when Lua shuts down, which may be
        // after the processor has gone. "busy" is printed first, so the test knows that the script
        // has started.
        page.startRun("parting = setmetatable({}, { __gc = o.list }) print('busy') " + script);
        while (page.receive().value("text", "") != "busy") {
        }
        rig.reset();
        // Delivers whatever calls were still queued when the processor went; they must no longer
        // touch it.
        vorn::test::pumpMessages();
        EXPECT_TRUE(log.contains("processor dtor complete"));
        log.clear();
    }
}

// Lua cannot interrupt a script's hook function, a finaliser or one long call of a library function. The first two
// go on calling the host once the processor has gone, and then end by themselves; the sanitizers see what they touch.
TEST_F(Runtime, LetsTheProcessorGoPastAScriptThatLuaCannotStop) {
    const vorn::test::TemporaryDirectory folder;
    const std::string go = (folder / "go").string(), closed = (folder / "closed").string();
    // Calls the host over and over until the file `go` exists, which lets the test decide when the
    // script ends.
    const std::string pester = "repeat o.list() o.set(1, { db = -1 }) o.get() until io.open([[" + go + "]])";
    // The flag tells whether the script ends once `go` exists. The pattern search does not look at
    // the file, and a million letters without a "b" keep it backtracking for far too long to wait
    // for.
    const std::pair<std::string, bool> runaways[] = {
        {"debug.sethook(function() " + pester + " end, '', 1)", true},
        {"setmetatable({}, { __gc = function() " + pester + " end }) collectgarbage()", true},
        {"string.rep('a', 1e6):find('.-.-.-b')", false},
    };
    for (const auto& [runaway, endsByItself] : runaways) {
        SCOPED_TRACE(runaway);
        rig = makeRig();
        vorn::test::WebSocketClient page(start());
        // Here the finaliser also writes the file `closed`, the only sign that Lua was shut down
        // properly, since the page has lost its server by then.
        page.startRun("parting = setmetatable({}, { __gc = function() o.list() io.open([[" + closed +
                      "]], 'w'):close() end }) print('busy') " + runaway);
        while (page.receive().value("text", "") != "busy") {
        }
        rig.reset();
        EXPECT_TRUE(log.contains("processor dtor complete"));
        EXPECT_TRUE(log.contains("[zelk] a script that could not be stopped runs on"));
        log.clear();

        // Creates the empty file that ends the pestering, only after the processor has gone, so
        // that some of the calls are made without it.
        std::ofstream(go).close();
        if (endsByItself) {
            // `remove` returns true only if the file was there, so this waits for the file and
            // clears it for the next round.
            EXPECT_TRUE(vorn::test::waitUntil([&] { return std::filesystem::remove(closed); }));
        }
        // If this file stayed, the next script would stop pestering after its first round.
        std::filesystem::remove(go);
    }
}

TEST(MessageThreadCalls, AreLetGoAndNeverRunOnceClosed) {
    MessageThreadCalls calls;
    std::atomic<bool> ran = false;
    auto waiting = std::async(std::launch::async, [&] { calls.invoke([&] { ran = true; }); });
    ASSERT_EQ(waiting.wait_for(50ms), std::future_status::timeout) << "it waits for the message loop";
    // Closing releases the waiting thread without running its function.
    calls.close();
    waiting.get();
    // The message posted for the first call may still be queued. Delivering it now must not run
    // the function, whose caller has already returned.
    vorn::test::pumpMessages();
    calls.invoke([&] { ran = true; });
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace zelk
