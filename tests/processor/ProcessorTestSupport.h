/*
 * Gives processor tests a shared fixture around one ProcessorRig, with helpers that make loops,
 * press record and read a loop's state. Suites use it under an alias, and the test framework
 * builds a new fixture, and so a new rig, for each test.
 */
#pragma once

#include "support/ProcessorRig.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

namespace vorn::test {

using Id = control::ParameterId;

/// A processor of which only the loops are heard.
struct ProcessorTest : testing::Test {
    ProcessorTest() { rig.hearOnlyLoops(); }

    VoiceHandle addEmptyLoop(double seconds) {
        // The length is cut to whole frames, and value() throws if the loop is refused, which ends
        // the test here.
        return rig->loops().createLoopWithBufferFrames(static_cast<std::uint32_t>(seconds * kEngineSampleRate)).value();
    }

    VoiceHandle addPlayingTone(double hz, double seconds = 1.0) {
        const VoiceHandle loop = rig.addLoopOf(seconds, sineSource(hz));
        rig.play(loop);
        return loop;
    }

    bool pressRecord(VoiceHandle loop) { return rig->gate().hold().recording().toggleRecordingFromKeyboard(loop); }
    bool isRecording(VoiceHandle loop) { return rig.view(loop).snapshot.isRecording; }
    bool isPlaying(VoiceHandle loop) { return rig.view(loop).snapshot.isPlaying; }

    // Compares both the engine's window and the loop's parameters with the same figures, so the
    // two cannot drift apart unnoticed.
    void expectWindow(VoiceHandle loop, double startSeconds, double lengthSeconds) {
        constexpr double kTwoFrames = 2.0 / kEngineSampleRate;
        const Engine::Bounds window = rig.view(loop).windowSeconds;
        EXPECT_NEAR(window.start, startSeconds, kTwoFrames);
        EXPECT_NEAR(window.end - window.start, lengthSeconds, kTwoFrames);
        EXPECT_NEAR(rig.params(loop).loopStartSeconds, startSeconds, kTwoFrames);
        EXPECT_NEAR(rig.params(loop).loopLengthSeconds, lengthSeconds, kTwoFrames);
    }

    ProcessorRig rig;
};

} // namespace vorn::test
