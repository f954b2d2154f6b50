/*
 * Commits one forbidden act inside a real processBlock() and expects RealTimeWatch to end the
 * process. The act is a plain function that the processor's clock calls, so cases differ only in
 * what they do there. The death tests match what is then printed to stderr.
 */
#include "stage/RealTimeWatch.h"

#include "processor/VORNProcessor.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <mutex>
#include <thread>

namespace vorn::test {
namespace {

/// Commits a sin from the bottom of a real audio callback, where the processor reads its clock.
void sinInTheCallback(void (*sin)()) {
    bool inCallback = false;
    VORNProcessor processor([&] {
        if (inCallback)
            sin();
        return 0.0;
    });
    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    audio.clear();
    processor.prepareToPlay(kEngineSampleRate, audio.getNumSamples());

    const RealTimeWatch watch(processor.getCallbackLock());
    // Set only now, since the processor may read its clock before the watch is in place.
    inCallback = true;
    processor.processBlock(audio, midi);
}

void allocate() {
    // juce::String keeps its text on the heap.
    const juce::String text(juce::Time::getMillisecondCounter());
}

struct RealTimeWatchDeathTest : testing::Test {
    RealTimeWatchDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RealTimeWatchDeathTest, SeesTheHeap) {
    // An act that does nothing has to survive, or the deaths below would prove nothing.
    sinInTheCallback([] {});
    EXPECT_DEATH(sinInTheCallback(allocate), "malloc.* real-time context");
}

TEST_F(RealTimeWatchDeathTest, SeesSleepsLocksFilesAndSockets) {
    if (!RealTimeWatch::seesSystemCalls())
        GTEST_SKIP() << "RealtimeSanitizer is not in this build";

    // Static, so that the lambda needs no capture and still converts to a function pointer.
    static std::mutex plainMutex;
    const std::pair<const char*, void (*)()> sins[] = {
        {"`nanosleep`", [] { std::this_thread::sleep_for(std::chrono::microseconds(1)); }},
        {"`pthread_mutex_lock`", [] { const std::scoped_lock lock(plainMutex); }},
        {"`fopen", [] { std::fopen("/dev/null", "r"); }},
        {"`socket`", [] { socket(AF_INET, SOCK_DGRAM, 0); }}};
    for (const auto& [call, sin] : sins)
        EXPECT_DEATH(sinInTheCallback(sin), call);
}

} // namespace
} // namespace vorn::test
