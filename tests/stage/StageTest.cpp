/*
 * Checks that seven kinds of work going on beside the audio change nothing in what one loop plays
 * and another records. A Rehearsal plays one Stage while the disturbances repeat, then a second
 * Stage plays as many blocks in peace, and the samples are compared exactly. This rests on Stage
 * giving the same blocks every time, so the second run needs no more than the rate and the block
 * count of the first. Last, the project and the archive saved during the rehearsal are loaded into
 * a new rig.
 */
#include "stage/Stage.h"

#include "editor/UiSettings.h"
#include "grid/GridSurface.h"
#include "script/plugin/ZelkRuntimeHost.h"
#include "stage/Disturbances.h"
#include "stage/RealTimeWatch.h"
#include "state/SessionArchive.h"
#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <list>
#include <thread>

namespace vorn::test {
namespace {

// One kind of work and its progress. The thread that repeats it writes the atomics and others read
// them. They also make the type immovable, which is why Rehearsal keeps a list and not a vector.
struct Disturbance {
    const char* name;
    std::function<void()> round;
    std::atomic<int> roundsDuringAudio = 0;
    std::atomic<bool> finished = false;
};

/// Plays a stage on an audio thread while each disturbance repeats on a thread of its own, the first on this one.
/// Nobody stops until all have had their rounds, so each of them meets every other.
class Rehearsal {
public:
    explicit Rehearsal(Stage& playedStage) : stage(playedStage) {}

    // To be called before run, whose threads walk the list without a lock. The first one added
    // gets the thread that calls run, so work that belongs to the message thread must come first.
    void add(const char* name, std::function<void()> round) { disturbances.emplace_back(name, std::move(round)); }

    // Needs at least one disturbance. The locals are destroyed in reverse, so the disturbing
    // threads are joined first and the audio is stopped and joined after them.
    void run() {
        const std::jthread audio([this](const std::stop_token& stop) {
            for (; !stop.stop_requested(); std::this_thread::sleep_for(std::chrono::milliseconds(1)))
                stage.playBlock();
        });
        std::vector<std::jthread> threads;
        for (auto other = std::next(disturbances.begin()); other != disturbances.end(); ++other)
            threads.emplace_back([this, other] { repeat(*other); });
        repeat(disturbances.front());

        // A script's last round still needs the message thread.
        while (!std::ranges::all_of(disturbances, [](const auto& each) { return each.finished.load(); }))
            std::ignore = pumpMessagesUntil([] { return false; }, std::chrono::milliseconds(10));
        for (const Disturbance& each : disturbances)
            std::printf("%s: %d rounds\n", each.name, each.roundsDuringAudio.load());
    }

private:
    static constexpr int kRounds = 2;
    static constexpr std::chrono::minutes kLongestRun{3};

    // A quick disturbance goes far beyond kRounds while a slow one catches up, since this waits
    // for the slowest.
    bool allHaveHadTheirRounds() const {
        return std::ranges::all_of(disturbances, [](const Disturbance& each) {
            return each.roundsDuringAudio.load(std::memory_order_relaxed) >= kRounds;
        });
    }

    // A round that throws a std::exception becomes a test failure and sets failed, which ends the
    // other loops after their current round. Finished is set in that case too, or run would wait
    // for ever.
    void repeat(Disturbance& disturbance) {
        try {
            while (!allHaveHadTheirRounds() && !failed) {
                const int blocksBefore = stage.blocksPlayed();
                disturbance.round();
                // A round counts only if a block was finished while it ran. With 40 blocks before
                // it and 40 after, it is simply repeated, until the deadline makes an error of it.
                if (stage.blocksPlayed() > blocksBefore)
                    disturbance.roundsDuringAudio.fetch_add(1, std::memory_order_relaxed);
                else if (std::chrono::steady_clock::now() > deadline)
                    throw std::runtime_error("no audio is played meanwhile");
            }
        } catch (const std::exception& error) {
            ADD_FAILURE() << disturbance.name << ": " << error.what();
            failed = true;
        }
        disturbance.finished = true;
    }

    Stage& stage;
    std::list<Disturbance> disturbances;
    std::atomic<bool> failed = false;
    // The time starts when the Rehearsal is made, and is looked at only after a round without
    // audio.
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + kLongestRun;
};

/// The index of the first sample that differs, or -1.
std::ptrdiff_t firstDifference(const Signal& a, const Signal& b) {
    // Signals that agree but differ in length give the length of the shorter: 2 for {1, 2} and {1,
    // 2, 3}.
    return a == b ? -1 : std::ranges::mismatch(a, b).in1 - a.begin();
}

class TheMusic : public testing::TestWithParam<double> {
protected:
    // A failed ASSERT leaves only this method, so the test has to ask HasFailure afterwards.
    void playWithEverythingAtOnce(Stage& stage) {
        ProcessorRig& rig = stage.rig;
        ASSERT_TRUE(waitUntil([&] { return rig->grid().getConnectionState().connected; }));
        const RealTimeWatch watch(rig->getCallbackLock());
        const auto holdsBefore = RealTimeWatch::holdsWatched();

        // Small, and on no screen: under a sanitizer, constant painting would leave the message thread no time for
        // scripts.
        const ScopedEnvironmentVariable scale("VORN_UI_SCALE", "0.25");
        ui::saveHelpDismissed();
        const std::unique_ptr<juce::AudioProcessorEditor> window(rig->createEditorIfNeeded());
        window->setVisible(true);
        WebSocketClient page(rig->zelkRuntimeHost()->activePort());

        Rehearsal rehearsal(stage);
        rehearsal.add("window", [&] { disturb::watchTheWindow(rig, dynamic_cast<VORNEditor&>(*window)); });
        rehearsal.add("grid", [&] { disturb::playTheGrid(rig, grid); });
        rehearsal.add("script", [&] { disturb::runAScript(page); });
        rehearsal.add("automation", [&] { disturb::automate(rig); });
        rehearsal.add("project", [&] { disturb::saveTheProject(rig, project); });
        rehearsal.add("archive", [&] { disturb::writeAnArchive(rig, archive); });
        rehearsal.add("loops", [&] { disturb::editLoops(rig); });
        rehearsal.run();

        // JUCE wants this call before an editor is destroyed, which the unique_ptr does when this
        // method returns.
        rig->editorBeingDeleted(window.get());
        // The counter is static and an earlier run may have raised it, so only its growth counts.
        // A watch that sees nothing fails here instead of passing unnoticed.
        EXPECT_GT(RealTimeWatch::holdsWatched() - holdsBefore, static_cast<std::uint64_t>(stage.blocksPlayed()));
    }

    /// What was saved in the thick of it holds the untouched loop, and some of the take.
    void expectTheSavesToLoad(Stage& stage) {
        ProcessorRig reloaded;
        const auto expectLoops = [&](const char* source) {
            const auto audioOf = [](ProcessorRig& rig, int number) { return rig.audio(rig.loop(number)); };
            EXPECT_LT(largestDifference(audioOf(reloaded, Stage::kUntouched)->left(),
                                        audioOf(stage.rig, Stage::kUntouched)->left()),
                      1e-7)
                << source;
            // The save fell at some point of the recording, so there is no fixed signal to compare
            // with, only a level to reach.
            EXPECT_GT(peak(audioOf(reloaded, Stage::kTake)->left()), 0.01) << source;
        };
        reloaded->setStateInformation(project.getData(), static_cast<int>(project.getSize()));
        expectLoops("project");

        SessionArchiveLoadResult result;
        ASSERT_TRUE(loadSessionArchive(reloaded->loops(), archive, result)) << result.error;
        EXPECT_EQ(result.loadedLoopCount, result.manifestLoopCount);
        expectLoops("archive");
    }

    LogCapture log;
    // A member, so that it is set before the test body makes its first Stage.
    const ScopedEnvironmentVariable scriptsAllowed{"VORN_ZELK_RUNTIME_IN_PLUGIN", "1"};
    SerialOscStandIn grid{{}};
    const TemporaryDirectory folder;
    const juce::File archive{(folder / "set.zip").string()};
    juce::MemoryBlock project;
};

TEST_P(TheMusic, NeverStops) {
    Stage disturbed(GetParam());
    playWithEverythingAtOnce(disturbed);
    ASSERT_FALSE(HasFailure());

    Stage undisturbed(GetParam());
    while (undisturbed.blocksPlayed() < disturbed.blocksPlayed())
        undisturbed.playBlock();

    EXPECT_EQ(firstDifference(disturbed.heard.left, undisturbed.heard.left), -1) << "in the untouched loop";
    EXPECT_EQ(firstDifference(disturbed.take(), undisturbed.take()), -1) << "in the take";
    // Two silent runs would be equal as well, so both signals must have a level, and the right
    // channels must differ to show that the disturbances were audible.
    EXPECT_GT(rms(undisturbed.heard.left), 0.05);
    EXPECT_GT(rms(undisturbed.take()), 0.005);
    EXPECT_GT(largestDifference(disturbed.heard.right, undisturbed.heard.right), 0.05) << "the others are heard";
    expectTheSavesToLoad(disturbed);
}

// Gives At48000 and At44100; rounding keeps a decimal point out of the name, where GoogleTest does
// not allow one.
INSTANTIATE_TEST_SUITE_P(WithEverythingAtOnce, TheMusic, testing::Values(48000.0, 44100.0),
                         [](const auto& test) { return "At" + std::to_string(std::lround(test.param)); });

} // namespace
} // namespace vorn::test
