/*
 * Checks the host that owns the Lua state: output and error reports, the search for libraries,
 * reset, interruption from another thread, and debug hooks. runString reports failure in its
 * result, while errors in scheduled callbacks go to the error sink during pollSchedulers. Most
 * tests go through ScriptSession, which collects both kinds of output; those that need their own
 * sinks, or a worker thread, use a bare LuaHost.
 */
#include "script/ScriptSession.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TemporaryDirectory.h"
#include "support/WaitUntil.h"

#include <atomic>
#include <fstream>
#include <future>
#include <stdexcept>

namespace zelk::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

TEST(LuaHost, PrintsItsArgumentsBetweenTabs) {
    ScriptSession session;
    session.run(R"(
        print()
        print(1, nil, true, "a\0b", setmetatable({}, { __tostring = function() return "mine" end }))
        __zelk_host = debug.upvalueid(clock.run, 1)
        print("lost")
        __zelk_host = nil
        print("lost")
    )");
    using namespace std::string_literals;
    // The two "lost" lines are missing because print finds no valid host under the global name.
    // The expected text is a std::string literal, since a plain one would end at the NUL.
    EXPECT_THAT(session.console, ElementsAre("", "1\tnil\ttrue\ta\0b\tmine"s));
}

TEST(LuaHost, GivesATracebackOnlyForAnErrorAtRunTime) {
    LuaHost host;
    // A syntax error stops the script before it runs, so there is no stack to show.
    const auto syntax = host.runString("x = = 1", "verse");
    EXPECT_FALSE(syntax.ok);
    EXPECT_THAT(syntax.error, StartsWith("[string \"verse\"]:1:"));
    EXPECT_EQ(syntax.traceback, "");

    const auto failure = host.runString("local function inner() error('boom') end\n"
                                        "function outer() inner() end\n"
                                        "outer()",
                                        "verse");
    EXPECT_FALSE(failure.ok);
    EXPECT_EQ(failure.error, "[string \"verse\"]:1: boom");
    // The traceback repeats the message first and shows only frames of the script and of error
    // itself. inner appears as an upvalue because outer reaches the local of the main chunk that
    // way.
    EXPECT_EQ(failure.traceback, failure.error + "\nstack traceback:\n"
                                                 "\t[C]: in global 'error'\n"
                                                 "\t[string \"verse\"]:1: in upvalue 'inner'\n"
                                                 "\t[string \"verse\"]:2: in global 'outer'\n"
                                                 "\t[string \"verse\"]:3: in main chunk");
}

TEST(LuaHost, DescribesAnyErrorValue) {
    LuaHost host;
    // Lua puts a position only before string messages, so these values arrive bare. In the last
    // case __tostring itself fails, and a fixed text takes its place.
    const auto errorOf = [&](const std::string& value) { return host.runString("error(" + value + ")", "=x").error; };
    EXPECT_EQ(errorOf("42"), "42");
    EXPECT_EQ(errorOf("false"), "false");
    EXPECT_THAT(errorOf("{}"), StartsWith("table: "));
    EXPECT_EQ(errorOf("setmetatable({}, { __tostring = function() return 'mine' end })"), "mine");
    EXPECT_EQ(errorOf("setmetatable({}, { __tostring = error })"), "(error object is a table value)");
}

TEST(LuaHost, CarriesOnWhenASinkThrows) {
    LuaHost host;
    // The sinks are called from within Lua, whose C frames a C++ exception must not cross. The
    // first throws during print, the second when the woken coroutine fails.
    host.setConsoleSink([](auto&, auto&) { throw std::runtime_error("full"); });
    host.setErrorSink([](auto&) { throw std::runtime_error("full"); });
    EXPECT_TRUE(host.runString("print(1) clock.run(function() clock.sleep(0) error() end)", "x").ok);
    EXPECT_NO_THROW(host.pollSchedulers());
}

TEST(LuaHost, FindsItsOwnLibrariesBeforeThoseOnThePath) {
    const vorn::test::TemporaryDirectory directory;
    std::ofstream(directory / "util.lua") << "return 'impostor'";
    std::ofstream(directory / "song.lua") << "return 'song'";
    // The variable has to be set before the session creates its host. The util.lua in this
    // directory must lose to the built-in one, while song.lua has no rival and is found.
    const vorn::test::ScopedEnvironmentVariable path("ZELK_CORE_LUA_PATH", directory.path().string());

    ScriptSession().expectAnswers({
        {"require('util') == util, type(util), (require('song'))", "true table song"},
        {"MusicUtil == musicutil, S == require('sequins'), Lattice == lattice", "true true true"},
        {"(pcall(require, 'missing'))", "false"},
        {"params:set('x', 1), _norns.screen_text_extents(123), math.type(_norns.get_time())", "nil 3 integer"},
    });
}

TEST(LuaHost, ResetForgetsScriptsAndKeepsLoopsAndTempo) {
    ScriptSession session;
    session.run(R"(
        answer = 42
        o.create()
        o.bpm(90)
        clock.run(function() clock.sleep(1) end)
        metro.start(1, 0.1, 0, 0)
        parting = setmetatable({}, { __gc = function() print("bye") metro.start(2, 0.1, 0, 0) end })
    )");
    session.host.reset();
    session.run("metro.event.tick = print  clock.run(function() clock.sync(0) print('woken') end)");
    session.advance(2s);

    EXPECT_EQ(session.takePrinted(), "bye");
    EXPECT_EQ(session.evaluate("answer, o.list(), clock.get_tempo(), #clock.threads"), "nil {1} 90 1");
}

// Each script ends up in spin, which prints once to show that it is running and then loops for
// ever. A single error is not enough to stop these: pcall, xpcall and coroutine.resume catch it
// and the loop around them starts again, and message handlers, __close and __tostring can spin in
// their turn. The scripts that sleep or use a metro start spinning only in pollSchedulers, so the
// worker calls that too.
TEST(LuaHost, InterruptEndsARunawayScript) {
    for (const std::string runaway : {
             "spin()",
             "while true do pcall(spin) end",
             "while true do xpcall(spin, spin) end",
             "while true do coroutine.resume(coroutine.create(function() while true do pcall(spin) end end)) end",
             "local guard <close> = setmetatable({}, { __close = spin }) spin()",
             "error(setmetatable({}, { __tostring = spin }))",
             "clock.run(function() clock.sleep(0) while true do pcall(spin) end end)",
             "metro.event.tick = spin metro.start(1, 1e-12, 0, 0)",
             // A script cannot take the runtime's hook away, nor stretch it.
             "debug.sethook() spin()",
             "debug.sethook(function() end, '', 1e9) spin()",
             "debug.sethook(function() end, 'crl') spin()",
             "coroutine.wrap(function() debug.sethook() spin() end)()",
             "debug.sethook(function() debug.sethook() end, '', 1) spin()",
             "clock.run(function() debug.sethook() clock.sleep(0) spin() end)",
         }) {
        LuaHost host;
        // Atomic because the sink sets it on the worker thread while this thread waits for it.
        std::atomic<bool> spinning = false;
        host.setConsoleSink([&](auto&, auto&) { spinning = true; });
        auto worker = std::async(std::launch::async, [&] {
            host.runString("function spin() print() while true do end end " + runaway, "runaway");
            host.pollSchedulers();
        });

        // An ASSERT would return here, and the destructor of the future would then wait for a
        // script that nobody has interrupted.
        EXPECT_TRUE(vorn::test::waitUntil([&] { return spinning.load(); })) << runaway;
        host.interrupt();
        worker.get();
        // The interrupt stays in force after the worker is done, so even an empty script is
        // refused.
        EXPECT_THAT(host.runString("return", "late").error, StartsWith("script interrupted"));
    }
}

// The runtime keeps a hook of its own in every coroutine, which a script's hook must neither see nor disturb.
TEST(LuaHost, RunsAScriptsOwnHookAsPlainLuaWould) {
    ScriptSession session;
    // In linesOf, level 2 of getinfo is the function that the hook interrupted; the test of its
    // source leaves out the lines of linesOf itself.
    session.run(R"(
        function work() local i = 0 while i < 20000 do i = i + 1 end end
        function countEvery(instructions)
            local count = 0
            debug.sethook(function() count = count + 1 end, "", instructions)
            work()
            debug.sethook()
            return count
        end
        function linesOf(f)
            local lines = {}
            debug.sethook(function(event, line)
                if debug.getinfo(2, "S").source == "=code" then lines[#lines + 1] = event .. line end
            end, "l")
            f()
            debug.sethook()
            return lines
        end
        function probe() end
    )");
    // gethook returns the letters of the mask in the order crl, whatever order they were given in.
    // An empty mask without a count sets no hook.
    session.expectAnswers({
        {"debug.gethook()", "nil"},
        {"debug.sethook(probe, 'lrc', 5) local f, mask, count = debug.gethook() debug.sethook() "
         "return f == probe, mask, count, debug.gethook()",
         "true crl 5 nil"},
        {"debug.sethook(probe, '') return debug.gethook()", "nil"},
        {"linesOf(function()\n local x = 1\n end)", "{line2 line3}"},
    });
    // Longer than the runtime's own count, which a script's count must not shorten.
    for (const std::string count : {"1500", "2500", "40000"})
        EXPECT_EQ(
            session.evaluate("math.abs(countEvery(" + count + ") - countEvery(1000) * 1000 // " + count + ") <= 1"),
            "true")
            << count;
}

TEST(LuaHost, GivesEachCoroutineItsOwnScriptHook) {
    // A hook belongs to the coroutine it was set in: a new one starts without it, and one set on
    // co from outside leaves the caller alone. It counts 3 lines, the two locals and the end, and
    // is still there once co has finished.
    ScriptSession().expectAnswers({
        {"local calls = 0 debug.sethook(function() calls = calls + 1 end, 'c') "
         "local inner = coroutine.wrap(function() return debug.gethook() end)() "
         "debug.sethook() return inner, calls > 0",
         "nil true"},
        {"local lines = 0 local co = coroutine.create(function()\n local a = 1\n local b = 2\n end) "
         "debug.sethook(co, function() lines = lines + 1 end, 'l') "
         "local outside = debug.gethook() coroutine.resume(co) "
         "return outside, lines, debug.gethook(co) ~= nil",
         "nil 3 true"},
    });
}

TEST(LuaHost, NoErrorEscapesFromAHostileGlobalsTable) {
    ScriptSession session;
    // With clock and metro gone, each lookup of them raises an error from __index. This happens
    // while the host prepares its callbacks, outside any script, so the host has to catch it
    // there.
    session.run(R"(
        clock.run(function() clock.sleep(0) end)
        metro.start(1, 0.001, 1, 0)
        clock, metro = nil, nil
        setmetatable(_G, { __index = function(_, name) error("no " .. name, 0) end })
    )");
    session.advance(1ms);

    // Each failure is reported twice, first with its own message and then with the callback it
    // came from. A failed clock must not keep the metro from its turn.
    EXPECT_THAT(session.errors, ElementsAre("no clock", "clock.resume callback failed", "no metro",
                                            "metro.event.tick callback failed"));
    // Completion looks up gone and meets the same error, which simply means no items.
    EXPECT_THAT(session.host.complete({"", "gone.x", 1, 7, "", 64}), IsEmpty());
    EXPECT_EQ(session.evaluate("1 + 1"), "2");
}

} // namespace
} // namespace zelk::test
