/*
 * Plays a short script on a VoiceRig in a child process with VORN_DEBUG_HEADS set, and compares
 * what the child writes to standard error with an expected text. The order of the cut, the
 * commands and the window change in the script fixes the order of the expected lines. With "01"
 * the same script must write nothing.
 */
#include "engine/voice/VoiceRig.h"

#include <cstdlib>

namespace vorn::test {
namespace {

/// The switch is read once per process, so each case needs a process that has not read it yet.
void expectStandardError(const char* value, const std::string& expected) {
    // In this style the child starts the test program afresh, where a plain fork would inherit a
    // switch the parent had already read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto perform = [&] {
        setenv("VORN_DEBUG_HEADS", value, 1);
        VoiceRig rig(Signal(4000), {1000, 1500});
        rig.cutTo(1200);
        rig.voice.setRecordEnabled(false);
        rig.play(480);
        rig.voice.setLoopBoundariesFrames(2000, 3000);
        // Ends the child without destructors or exit handlers, so that nothing can write after the
        // script.
        std::_Exit(0);
    };
    EXPECT_EXIT(perform(), testing::ExitedWithCode(0), testing::Eq(expected));
}

TEST(HeadDiagnostics, TraceCommandsCutsAndWindowChanges) {
    // From 1200 the head reaches the end at 1500 after 300 of the 480 frames, wraps to 1000 and
    // goes on to 1180. That is outside the new window, so it is cut to 2180, again 180 frames past
    // the start.
    expectStandardError(
        "1", "[HEADDBG_CUT kind=explicit audible=0 target=1200.00 oldActive{phase=1000.00 rate=1.0000 state=Stopped} "
             "newActive{phase=1200.00 rate=1.0000 state=Stopped} inactiveState=Stopped]\n"
             "[HEADDBG_CMD voice=3 t=0.000s setRecordEnabled(0) prev=0 state=0\n"
             "[HEADDBG_CMD voice=3 t=0.000s setPlaybackEnabled(1) prev=0\n"
             "[HEADDBG voice=3 t=0.003s req=1 aud=1 fullStop=0 recEn=0 recState=0 loop=[1000,1500) "
             "active{phase=1328.00 rate=1.0000 state=FadeIn} inactive{phase=1200.00 rate=1.0000 state=Stopped}\n"
             "[HEADDBG_CUT kind=wrap audible=1 target=1000.00 oldActive{phase=1500.00 rate=1.0000 state=FadeIn} "
             "oldInactiveState=Stopped newActive{phase=1000.00 rate=1.0000 state=FadeIn} "
             "newInactive{phase=1500.00 rate=1.0000 state=FadeOut}]\n"
             "[HEADDBG_BOUNDARY_SET voice=3 t=0.010s loop=[2000,3000) phase=1180.00 outside=1 forceCut=1 "
             "activeState=FadeIn activeRate=1.0000]\n"
             "[HEADDBG_BOUNDARY voice=3 t=0.010s outside=1 forceCut=1 phase=1180.00 loop=[2000,3000) "
             "activeState=FadeIn activeRate=1.0000\n"
             "[HEADDBG_CUT kind=explicit audible=1 target=2180.00 oldActive{phase=1180.00 rate=1.0000 state=FadeIn} "
             "oldInactiveState=FadeOut newActive{phase=2180.00 rate=1.0000 state=FadeIn} "
             "newInactive{phase=1180.00 rate=1.0000 state=FadeOut}]\n");
}

TEST(HeadDiagnostics, AreOffWhenTheSwitchBeginsWithZero) {
    expectStandardError("01", "");
}

} // namespace
} // namespace vorn::test
