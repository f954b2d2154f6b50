/*
 * Times the built application as its user meets it, by launching it, asking it to quit and waiting
 * for its exit code. Both benchmarks first save sixteen full loops through a processor rig, so
 * that each start has a performance to load and each quit has one to write. A failed save or a
 * nonzero exit skips the benchmark before its figures are reported.
 */
#include "app/PerformanceFile.h"
#include "support/Figures.h"
#include "support/SixteenLoops.h"
#include "support/StandaloneApplication.h"
#include "support/WaitUntil.h"
#include "support/web/WebSocketClient.h"

#include <csignal>

namespace vorn::bench {
namespace {

using test::StandaloneApplication;

// The callers create the JUCE initialiser first, because the rig builds a processor. The rig is
// gone again before an application starts.
juce::Result leaveSixteenLoops() {
    test::ProcessorRig rig;
    fillSixteenLoops(rig);
    return PerformanceFile().save(rig.processor());
}

/// The built application, from outside. A start lasts until the window is up and a script is answered.
void applicationRestart(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    if (const juce::Result saved = leaveSixteenLoops(); saved.failed())
        return state.SkipWithError(saved.getErrorMessage().toRawUTF8());

    std::vector<double> starts, closes, quits;
    for (auto _ : state) {
        // An optional lets the construction be timed alone while the application lives on for the
        // rest of the iteration.
        std::optional<StandaloneApplication> application;
        starts.push_back(secondsOf([&] { application.emplace(); }));
        // Without this check, a quick start that restored nothing would pass for a good figure.
        const bool restored = application->number("#o.list()") == kMaxLoops;

        bool closed = false, saved = false;
        closes.push_back(secondsOf([&] {
            application->closeWindow();
            closed = test::waitUntil([&] { return !application->isOnScreen(); });
        }));
        // Adds the wait for the exit to the close just timed: 0.2 s until the window goes and 1.1
        // s more give 1.3 s.
        quits.push_back(closes.back() + secondsOf([&] { saved = application->waitForExit() == 0; }));
        if (!restored || !closed || !saved)
            return state.SkipWithError(application->log().c_str());
    }
    report("Application: starting with 16 full loops", median(starts), "s", atMost(3.0));
    report("Application: quitting, until they are on the disk", median(quits), "s", atMost(5.0));
    report("Application: quitting, until its window has gone", median(closes), "s", atMost(0.5));
}
BENCHMARK(applicationRestart)->Iterations(3);

/// From the signal until the performance is on the disk, while a script spins where Lua cannot interrupt it.
void applicationQuitUnderAScriptThatLuaCannotInterrupt(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    if (const juce::Result saved = leaveSixteenLoops(); saved.failed())
        return state.SkipWithError(saved.getErrorMessage().toRawUTF8());

    std::vector<double> quits;
    for (auto _ : state) {
        StandaloneApplication application;
        test::WebSocketClient page(StandaloneApplication::kScriptPort);
        // A count of 1 runs the hook after each instruction, and Lua calls no hook while one is
        // running.
        page.startRun("debug.sethook(function() print('busy') while true do end end, '', 1)");
        // The signal must not arrive before the script spins. Messages without a text count as
        // empty and are passed over.
        while (page.receive().value("text", "") != "busy") {
        }
        bool saved = false;
        quits.push_back(secondsOf([&] {
            application.sendSignal(SIGTERM);
            saved = application.waitForExit() == 0;
        }));
        if (!saved)
            return state.SkipWithError(application.log().c_str());
    }
    report("Application: quitting under a hook function that never returns, until saved", median(quits), "s",
           atMost(2.0));
}
BENCHMARK(applicationQuitUnderAScriptThatLuaCannotInterrupt)->Iterations(3);

} // namespace
} // namespace vorn::bench
