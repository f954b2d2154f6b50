/*
 * Runs Lua scripts against a simulated time and checks when their coroutines wake and their metros
 * tick. A script is loaded with run, advance moves the time on while the schedulers are polled,
 * and takePrinted hands over what was printed since it was last asked. The tempo starts at 120, so
 * a beat lasts 500 ms. Nothing wakes between polls, which is why the poll interval shows in some
 * expected values.
 */
#include "script/ScriptSession.h"

namespace zelk::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(Clock, SyncAimsAtTheNextPointOfItsGrid) {
    // The offset is added to the next multiple of beats after from, then whole steps follow until
    // the result lies past from. From 3.5 with 4 and -1, 4 - 1 = 3 is already gone, so the target
    // is 7. An offset of -4e18 would take 1e18 such steps, too many to count off in a loop.
    const struct {
        double from, beats, offset, target;
    } cases[] = {
        {2.3, 1, 0, 3},     {3, 1, 0, 4},     {0.5, 4, 1, 5},        {3.5, 4, 1, 5}, {0.5, 4, -1, 3},   {3.5, 4, -1, 7},
        {0.5, 4, -4e18, 4}, {0.5, 4, -13, 3}, {0.5, 4, -3.75, 4.25}, {2, 0, 0, 2},   {2, 1e-320, 0, 2},
    };
    for (const auto& [from, beats, offset, target] : cases)
        EXPECT_NEAR(ClockScheduler::nextSyncBeat(from, beats, offset), target, 1e-6) << beats << " " << offset;
}

TEST(Clock, WakesItsCoroutineWhenTheTimeOrTheBeatHasCome) {
    ScriptSession session;
    session.run(R"(
        clock.run(function(greeting)
            print(greeting)
            print(clock.sleep(0.25))
            print(clock.sync(1))
            print(clock.sync(4, -1))
            print(clock.sleep(-5))
        end, "go")
    )");
    session.advance(249ms);
    EXPECT_EQ(session.takePrinted(), "go");
    session.advance(5s);
    // sleep returns the time in seconds, sync the beat. Beat 3 falls at 1.5 s; the sleep of -5 is
    // due at once but waits for the next poll, 1 ms later.
    EXPECT_EQ(session.takePrinted(), "0.25 1.0 3.0 1.501");
    EXPECT_EQ(session.evaluate("next(clock.threads)"), "nil");
}

TEST(Clock, CancelledCoroutinesNeverWake) {
    ScriptSession session;
    session.run(R"(
        function ticker(name) while true do clock.sync(1) print(name) end end
        clock.run(ticker, "a")
        clock.cancel(clock.run(ticker, "b"))
        clock.run(ticker, "c")
    )");
    session.advance(500ms);
    session.run("clock.clear()");
    session.advance(1s);
    EXPECT_EQ(session.takePrinted(), "a c");
}

TEST(Clock, KeepsItsPlaceThroughAChangeOfTempo) {
    ScriptSession session;
    session.advance(5s);
    session.run("clock.run(function() print(clock.sync(4)) end)");
    // The coroutine waits for beat 12. The new tempo keeps both the current beat, 10, and that
    // target, so the wait grows from 1 s to 2 s.
    EXPECT_EQ(session.evaluate("o.bpm(60), clock.get_beats(), clock.get_beat_sec()"), "60 10 1");
    session.advance(1999ms);
    EXPECT_EQ(session.takePrinted(), "");
    session.advance(1ms);
    EXPECT_EQ(session.takePrinted(), "12.0");
}

TEST(Clock, LosesNoBeatToATempoChangeBetweenPolls) {
    ScriptSession session;
    session.run("clock.run(function() clock.sync(1) print('beat') end)");
    // Moves the time without a poll: beat 1 passed at 500 ms, but its coroutine is still asleep
    // when the tempo changes.
    session.time = 501ms;
    session.run("o.bpm(121)");
    session.advance(1ms);
    EXPECT_EQ(session.takePrinted(), "beat");
}

TEST(Clock, TransportStopsTheBeatAndCallsItsHooks) {
    ScriptSession session;
    session.advance(1s);
    session.run(R"(
        clock.transport.start = function() print("started") end
        clock.transport.stop = function() error("stuck", 0) end
        clock.run(function() clock.internal.stop() print(clock.get_beats()) end)
    )");
    session.advance(1s);
    session.run("clock.internal.start() clock.set_source('midi') clock.set_source('internal')");
    session.advance(250ms);

    // The error in the stop hook does not end the coroutine that called stop. The beat falls to
    // zero and counts up again only after the start.
    EXPECT_EQ(session.takePrinted(), "0.0 started info: clock source 'midi' is unsupported in first pass");
    EXPECT_THAT(session.errors, ElementsAre("stuck"));
    EXPECT_EQ(session.evaluate("clock.get_beats()"), "0.5");
    EXPECT_THAT(session.evaluate("clock.set_source('link')"), EndsWith("unknown clock source: link"));
    EXPECT_THAT(session.evaluate("clock.set_source(2)"), EndsWith("invalid clock source"));
}

TEST(Clock, ReportsAFailedCoroutineAndRunsTheOthers) {
    ScriptSession session;
    session.run(R"(
        clock.run(function() clock.sleep(0) error("boom") end)
        clock.run(function() clock.sleep(0) print("fine") end)
    )");
    session.advance(1ms);
    EXPECT_THAT(session.errors, ElementsAre(EndsWith("test:2: boom"), "clock.resume callback failed"));
    EXPECT_EQ(session.takePrinted(), "fine");
    // An error before the first wait reaches the caller of clock.run.
    EXPECT_THAT(session.evaluate("clock.run(error, 'at once')"), EndsWith("at once"));
}

TEST(Clock, SurvivesAbsurdNumbers) {
    ScriptSession session;
    session.run(R"(
        local absurd = { 0 / 0, math.huge, -math.huge, 1e308, -1e308, 5e-324, 0, -1, 1 }
        for i, a in ipairs(absurd) do
            clock.internal.set_tempo(a)
            clock.run(clock.sleep, a)
            metro.start(i, a, 0, math.maxinteger)
            for _, b in ipairs(absurd) do clock.run(clock.sync, a, b) end
        end
        clock.run(function() clock.sleep(1e308) print("too soon") end)
        clock.internal.set_tempo(1e308)
    )");
    session.advance(10ms);
    // The NaN must leave the tempo of 120 in force; the next beat is then at most 500 ms away.
    session.run("o.bpm(120) clock.internal.set_tempo(0 / 0) clock.run(function() clock.sync(1) print('beat') end)");
    session.advance(500ms, 50ms);
    EXPECT_EQ(session.takePrinted(), "beat");
    EXPECT_THAT(session.errors, IsEmpty());
}

class Metro : public testing::Test, public ScriptSession {
    void SetUp() override { run("metro.event.tick = function(index, stage) print(index .. ':' .. stage) end"); }
};

TEST_F(Metro, TicksFromItsStageUpToItsCount) {
    // A stage beyond the count still gives one tick, so count 2 with stage 7 prints 8, and a
    // negative stage counts as 0. Index 0 means metro 1, and an interval of 0 starts nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"1, 0.25, 4, 0", "1:1 1:2 1:3 1:4"},
        {"2, 0.25, 4, 2", "2:3 2:4"},
        {"0, 0.25, 2, 7", "1:8"},
        {"3, 0.25, 1, -4", "3:1"},
        {"1, 0, 4, 0", ""},
    };
    for (const auto& [arguments, ticks] : cases) {
        run(std::string("metro.start(") + arguments + ")");
        advance(249ms);
        EXPECT_EQ(takePrinted(), "");
        advance(2s);
        EXPECT_EQ(takePrinted(), ticks);
    }
    EXPECT_THAT(evaluate("metro.start(1, 0.25)"), HasSubstr("bad argument #3"));
}

TEST_F(Metro, CatchesUpAfterALatePollAndRunsUntilStopped) {
    // A count of 0 has no end. The second start, with an interval of 0, must leave the running
    // metro alone.
    run("metro.start(1, 0.25, 0, 0) metro.start(1, 0, 1, 0)");
    advance(1s, 1s);
    run("metro.stop(0)");
    advance(1s);
    EXPECT_EQ(takePrinted(), "1:1 1:2 1:3 1:4");
}

TEST_F(Metro, DoesBoundedWorkInAPollAndLosesNoTick) {
    // Together the 1500 ticks last 1.5 ns, so they are all due by the first poll; those above the
    // limit wait for later polls.
    run("metro.start(1, 1e-12, 1500, 0)");
    advance(1ms);
    EXPECT_EQ(console.size(), MetroScheduler::kMaxTicksPerPoll);
    advance(5ms);
    EXPECT_EQ(console.size(), 1500);
}

} // namespace
} // namespace zelk::test
