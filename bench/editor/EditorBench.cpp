/*
 * Measures what the open editor costs with sixteen playing loops, as the time of a full repaint in
 * two themes and of one round of its timers. A last benchmark measures bytes instead, checking
 * that note trails give their memory back. An editor rig supplies the processor, the audio and the
 * editor throughout.
 */
#include "editor/UiSettings.h"
#include "support/EditorRig.h"
#include "support/Figures.h"

#include <chrono>

using namespace vorn;

namespace {

/// Sixteen loops that have played long enough for their trails to fill, with one of them selected.
void startPerformance(test::EditorRig& rig, ui::ThemeMode theme) {
    // Saved before the editor opens, so that it finds the theme already stored.
    ui::saveThemeMode(theme);
    rig.fillWithPlayingLoops();
    rig.open();
    rig.run(2.0);
}

void repaint(benchmark::State& state, ui::ThemeMode theme, double targetMs) {
    const juce::ScopedJuceInitialiser_GUI gui;
    test::EditorRig rig;
    startPerformance(rig, theme);

    // One image serves all iterations, which keeps its allocation out of the time.
    const juce::Image screen(juce::Image::ARGB, rig.editor().getWidth(), rig.editor().getHeight(), true);
    const double seconds = bench::secondsPerIteration(state, [&] {
        juce::Graphics g(screen);
        rig.editor().paintEntireComponent(g, true);
    });
    bench::report(std::string("Editor: full repaint of 16 loops, ") + ui::themeName(theme) + " theme", 1e3 * seconds,
                  "ms", bench::atMost(targetMs));
}

void tick(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI gui;
    test::EditorRig rig;
    startPerformance(rig, ui::ThemeMode::smile);

    std::chrono::duration<double, std::milli> ticking{};
    for (auto _ : state) {
        // The audio moves on by the same 16 ms outside the timed part, so the timers have new
        // state to show.
        rig.render(0.016);
        const auto start = std::chrono::steady_clock::now();
        rig.tick();
        ticking += std::chrono::steady_clock::now() - start;
    }
    bench::report("Editor: 16 ms of every timer, 16 loops", ticking.count() / static_cast<double>(state.iterations()),
                  "ms", bench::atMost(0.5));
}

void idleNoteTrails(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI gui;
    test::EditorRig rig;
    const VoiceHandle loop = rig.addPlayingLoop(1.0);
    // With so short a release, the 0.3 s after the note-offs outlast the notes.
    rig.set(loop, control::ParameterId::NoteRelease, 0.01);
    const auto trailBytes = [&] { return static_cast<double>(rig.editor().loops().viewOf(loop)->noteTrailBytes()); };

    // The upper bound is excluded, so notes 48 to 71 sound, 24 in all.
    constexpr std::uint8_t kLowest = 48, kHighest = 72;
    for (auto _ : state) {
        for (std::uint8_t note = kLowest; note < kHighest; ++note)
            rig->gate().hold().engine().noteOn(loop, note, 100);
        rig.run(1.0);
        bench::report("Editor: trails of 24 sounding notes", trailBytes(), "bytes");
        for (std::uint8_t note = kLowest; note < kHighest; ++note)
            rig->gate().hold().engine().noteOff(loop, note);
        rig.run(0.3);
    }
    // A target of zero bytes means that emptied trails may not keep any storage.
    bench::report("Editor: trails of notes that have ended", trailBytes(), "bytes", bench::atMost(0.0));
}

} // namespace

// The values after the capture's name become the theme and the target in milliseconds, which is
// twice as high here as for the dark theme.
BENCHMARK_CAPTURE(repaint, smile, ui::ThemeMode::smile, 12.0)->Name("Editor/RepaintSmile")->Iterations(200);
BENCHMARK_CAPTURE(repaint, dark, ui::ThemeMode::dark, 6.0)->Name("Editor/RepaintDark")->Iterations(200);
BENCHMARK(tick)->Name("Editor/Tick")->Iterations(300);
BENCHMARK(idleNoteTrails)->Name("Editor/IdleNoteTrails")->Iterations(1);
