#include "grid/GridSurface.h"
#include "stage/Improviser.h"
#include "stage/RealTimeWatch.h"
#include "support/Signals.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>

namespace vorn::test {
namespace {

constexpr double kMegabyte = 1 << 20;
constexpr double kSetSeconds = 300.0;

/// Room for the caches of glyphs and for the allocator's own slack. In an hour, it is 30 bytes an operation.
constexpr double kLargestGrowthBytes = 2.0 * kMegabyte;

/// scripts/soak sets these. Without them the soak is a short one.
double setting(const char* name, double otherwise) {
    const char* text = std::getenv(name);
    return text ? std::stod(text) : otherwise;
}

/// Nothing under the address sanitizer, which looks for leaks itself.
double heapBytesInUse() {
    const auto heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

struct SilentLog final : juce::Logger {
    SilentLog() { setCurrentLogger(this); }
    ~SilentLog() override { setCurrentLogger(nullptr); }
    void logMessage(const juce::String&) override {}
};

/// Nothing that came before may leave the levels, the rate converter or the reverb stuck.
void expectToPlayATone(ProcessorRig& rig) {
    rig->mailbox().editGlobalControlState([](auto& state) { state = {}; });
    rig.hearOnlyLoops();
    rig->setRateAndBufferSizeDetails(kEngineSampleRate, 128);
    rig->prepareToPlay(kEngineSampleRate, 128);
    rig.play(rig.addLoopOf(2.0, sineSource(440.0)));
    rig.render(60.0);
    const Signal heard = rig.render(0.5).left;
    EXPECT_NEAR(dominantFrequency(heard), 440.0, 1.0);
    EXPECT_NEAR(toDecibels(rms(heard)), -18.0, 3.0);
}

TEST(Soak, EndsWithFiniteOutputAndFlatMemory) {
    const auto seed = static_cast<unsigned>(setting("VORN_SOAK_SEED", 1));
    const double seconds = 60.0 * setting("VORN_SOAK_MINUTES", 0.5);
    const SilentLog log;
    SerialOscStandIn grid({});
    EditorRig rig;
    ASSERT_TRUE(waitUntil([&] { return rig->grid().getConnectionState().connected; }));
    const RealTimeWatch watch(rig->getCallbackLock());
    Improviser improviser(rig, grid, seed);

    // The memory is measured between sets, when the instrument is empty. The first set fills every cache.
    std::optional<double> firstBytes;
    const auto start = std::chrono::steady_clock::now();
    for (double end = 0.0; end < seconds;) {
        end = std::min(end + kSetSeconds, seconds);
        while (improviser.secondsPlayed() < end)
            ASSERT_NO_THROW(improviser.step())
                << "with seed " << seed << ", after " << improviser.secondsPlayed() << " s";
        improviser.tidyUp();

        // The grid keeps a buffer ready once its corner has been held: count it always.
        rig->audioStore().prepareSpare(kDefaultLoopBufferFrames);
        const double bytes = heapBytesInUse();
        firstBytes = firstBytes.value_or(bytes);
        EXPECT_LT(bytes - *firstBytes, kLargestGrowthBytes);
        std::printf("%5.1f minutes played in %4.0f s, heap %.2f MB\n", end / 60.0,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), bytes / kMegabyte);
        std::fflush(stdout);
    }
    for (const auto& [name, count] : improviser.tally())
        std::printf("%8d %s\n", count, name.c_str());
    expectToPlayATone(rig);
}

} // namespace
} // namespace vorn::test
