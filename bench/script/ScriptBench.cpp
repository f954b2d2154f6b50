/*
 * Measures Lua scripts inside the plug-in, by sending them over a WebSocket and reading back the
 * two numbers they print. A live session owns the plug-in and pumps its message loop while a
 * second thread plays the connected page. Two benchmarks let the script time itself, with its own
 * clock, and two time how long the session takes to be destroyed while a script refuses to end.
 */
#include "script/plugin/ZelkRuntimeHost.h"
#include "support/Figures.h"
#include "support/ProcessorRig.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/web/WebSocketClient.h"

#include <future>
#include <string>

namespace {

using vorn::bench::atMost;
using vorn::bench::report;

/// The value at a fraction of the way through a list, once sorted.
constexpr const char* kPercentile = R"(
    function percentile(values, fraction)
        table.sort(values)
        return values[math.ceil(#values * fraction)]
    end
)";

/// A plug-in whose runtime has a page connected, as in a performance.
class LiveSession {
public:
    LiveSession() { rig->maybeStartZelkRuntime(); }

    /// Runs the message loop until the script has printed two numbers.
    std::pair<double, double> measure(const std::string& code) {
        auto* messageLoop = juce::MessageManager::getInstance();
        // The page blocks while it waits, so it needs its own thread, as this one must run the
        // message loop. The port is read before that thread starts.
        auto printed = std::async(std::launch::async, [&, port = rig->zelkRuntimeHost()->activePort()] {
            // Stops the loop on failure too. Otherwise runDispatchLoop() would not return and
            // get() could not pass the exception on.
            const juce::ScopeGuard stop{[&] { messageLoop->stopDispatchLoop(); }};
            vorn::test::WebSocketClient page(port);
            page.startRun(kPercentile + code);
            while (true) {
                // Other kinds of message are skipped. The first console line ends the wait, so a
                // script should print nothing before its result.
                const auto message = page.receive();
                if (message.at("type") == "error")
                    throw std::runtime_error(message.at("message"));
                if (message.at("type") == "console")
                    return message.at("text").get<std::string>();
            }
        });
        messageLoop->runDispatchLoop();
        const std::string text = printed.get();
        // Lua's print puts a tab between its arguments. From "12.5\t40" the first stod stops at
        // the tab and the second skips it, giving 12.5 and 40. With no tab, substr throws.
        return {std::stod(text), std::stod(text.substr(text.find('\t')))};
    }

private:
    // The order of these members matters: JUCE and the variable must be there before the rig
    // creates the plug-in, and they must outlast it.
    juce::ScopedJuceInitialiser_GUI framework;
    vorn::test::ScopedEnvironmentVariable allowed{"VORN_ZELK_RUNTIME_IN_PLUGIN", "1"};
    vorn::test::ProcessorRig rig;
};

void setALoopFromAScript(benchmark::State& state) {
    for (auto _ : state) {
        // The values change from call to call: i = 5 sets db to -5, pan to 1 and rate to 3. Beats
        // times seconds per beat times 1e6 gives microseconds.
        const auto [median, slow] = LiveSession().measure(R"(
            local microseconds = {}
            for i = 1, 5000 do
                local start = clock.get_beats()
                assert(o.set(1, { db = -(i % 12), pan = i % 2, rate = 1 + i % 3 }))
                microseconds[i] = (clock.get_beats() - start) * clock.get_beat_sec() * 1e6
            end
            print(percentile(microseconds, 0.5), percentile(microseconds, 0.99))
        )");
        report("Scripts: o.set on the plug-in, median", median, "us");
        report("Scripts: o.set on the plug-in, 99th percentile", slow, "us");
    }
}
BENCHMARK(setALoopFromAScript)->Iterations(1);

void wakeOnTheBeat(benchmark::State& state) {
    for (auto _ : state) {
        // The due time is the next sixteenth of a beat after now: at beat 2.03 it is 33 / 16, or
        // 2.0625. Whatever the clock shows beyond that on waking is the lateness.
        const auto [median, slow] = LiveSession().measure(R"(
            clock.run(function()
                local period, milliseconds = 1 / 16, {}
                for i = 1, 100 do
                    local due = (clock.get_beats() // period + 1) * period
                    clock.sync(period)
                    milliseconds[i] = (clock.get_beats() - due) * clock.get_beat_sec() * 1e3
                end
                print(percentile(milliseconds, 0.5), percentile(milliseconds, 0.99))
            end)
        )");
        report("Scripts: clock.sync lateness, median", median, "ms", atMost(3.0));
        report("Scripts: clock.sync lateness, 99th percentile", slow, "ms");
    }
}
BENCHMARK(wakeOnTheBeat)->Iterations(1);

/// How long the plug-in takes to go while a script, which has printed two numbers, runs away.
void reportShutdownUnder(const char* runaway, const char* figure, double targetMs) {
    // Held by pointer, so that its destruction can be timed apart from its creation.
    auto session = std::make_unique<LiveSession>();
    // Returns once the two numbers have arrived, which proves that the script is running.
    session->measure(runaway);
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    session.reset();
    report(figure, juce::Time::getMillisecondCounterHiRes() - startMs, "ms", atMost(targetMs));
}

void shutDownARunawayScript(benchmark::State& state) {
    // An error raised to stop the inner loop is caught by pcall, and the outer loop starts it
    // again, so a single interruption is not enough.
    for (auto _ : state)
        reportShutdownUnder("print(0, 0) while true do pcall(function() while true do end end) end",
                            "Scripts: shutdown under a runaway script", 1000.0);
}
BENCHMARK(shutDownARunawayScript)->Iterations(1);

// Lua cannot interrupt it, so the plug-in leaves it behind.
void shutDownPastAScriptThatLuaCannotInterrupt(benchmark::State& state) {
    for (auto _ : state)
        reportShutdownUnder("debug.sethook(function() print(0, 0) while true do end end, '', 1)",
                            "Scripts: shutdown under a hook function that never returns", 2000.0);
}
BENCHMARK(shutDownPastAScriptThatLuaCannotInterrupt)->Iterations(1);

} // namespace
