#include "engine/EngineRig.h"

namespace vorn::test {
namespace {

struct EngineParameters : ::testing::Test, EngineRig {
    VoiceHandle loop = addLoadedLoop();
};

TEST_F(EngineParameters, AreClampedAndRefuseNaN) {
    const struct {
        Status (Engine::*set)(VoiceHandle, double);
        Result<double> (Engine::*get)(VoiceHandle) const;
        double given, kept;
    } cases[]{
        {&Engine::setTapeBias, &Engine::getTapeBias, -3.0, -2.0},
        {&Engine::setTapePregain, &Engine::getTapePregain, 20.0, 16.0},
        {&Engine::setTapeBassFrequency, &Engine::getTapeBassFrequency, 1.0, 32.70319566257483},
        {&Engine::setTapeBassBoost, &Engine::getTapeBassBoost, 30.0, 24.0},
        {&Engine::setTapeBassQ, &Engine::getTapeBassQ, 0.0, 0.25},
        {&Engine::setPostHighpassCutoffHz, &Engine::getPostHighpassCutoffHz, 1e6, 18000.0},
        {&Engine::setPostHighpassQ, &Engine::getPostHighpassQ, 50.0, 10.0},
        {&Engine::setPostLowpassCutoffHz, &Engine::getPostLowpassCutoffHz, 1.0, 10.0},
        {&Engine::setPostLowpassQ, &Engine::getPostLowpassQ, 0.0, 0.1},
        {&Engine::setSendReverb, &Engine::getSendBus1, 2.0, 1.0},
        {&Engine::setSendBus2, &Engine::getSendBus2, 0.2, 0.2},
        {&Engine::setSendBus3, &Engine::getSendBus3, 0.3, 0.3},
    };
    for (const auto& parameter : cases) {
        EXPECT_EQ((engine.*parameter.set)(loop, parameter.given), kOk);
        EXPECT_EQ((engine.*parameter.set)(loop, kNaN), StatusCode::InvalidArgument);
        EXPECT_EQ((engine.*parameter.get)(loop).value, parameter.kept) << &parameter - cases;
    }
}

TEST_F(EngineParameters, SlewVolumeAndPan) {
    engine.setVolume(loop, -kInfinity, seconds(1000));
    engine.setPan(loop, 2.0, seconds(2000));
    render(500);
    EXPECT_NEAR(snapshot(loop).volumeDbCurrent, -6.0206, 1e-4);
    EXPECT_NEAR(snapshot(loop).panCurrent, 0.25, 1e-9);
    EXPECT_EQ(snapshot(loop).volumeDbTarget, -160.0);
    EXPECT_EQ(snapshot(loop).panTarget, 1.0);

    EXPECT_EQ(engine.setPan(loop, kNaN, 0.0), StatusCode::InvalidArgument);
    EXPECT_NEAR(snapshot(loop).panCurrent, 0.25, 1e-9) << "a refused pan must not end the slew";
}

TEST_F(EngineParameters, UpdateOnlyWhatIsPresentUpToTheFirstFailure) {
    const LoopParamsDelta delta{
        .mainInputGainRight = 0.5, .pan = {{-1.0, 0.0}}, .volume = {{kNaN, 0.0}}, .tapeStopMode = 1};
    EXPECT_EQ(engine.updateLoop(loop, delta), StatusCode::InvalidArgument);
    EXPECT_EQ(engine.getMainInputGain(loop).value, (StereoGain{1.0, 0.5}));
    EXPECT_EQ(snapshot(loop).panCurrent, -1.0);
    EXPECT_EQ(snapshot(loop).volumeDbTarget, 0.0);
}

TEST_F(EngineParameters, TakeAnUnknownTapeStopModeForOff) {
    for (const auto& [mode, windsUp] : {std::pair<std::uint8_t, bool>{1, true}, {7, false}}) {
        const VoiceHandle tape = addLoadedLoop();
        engine.updateLoop(tape, {.tapeStopMode = mode});
        engine.pressPlay(tape);
        render(16);
        EXPECT_EQ(snapshot(tape).playbackRate < 1.0, windsUp) << int{mode};
    }
}

TEST_F(EngineParameters, QuantiseThePhase) {
    engine.cutToPositionSeconds(loop, 0.084);
    EXPECT_NEAR(engine.getQuantizedPhase(loop).value, 0.084, 1e-12);
    engine.setPhaseQuantizationInterval(loop, 0.05);
    engine.setPhaseOffsetSeconds(loop, 0.01);
    EXPECT_NEAR(engine.getQuantizedPhase(loop).value, 0.06, 1e-12);
}

TEST_F(EngineParameters, ListPlayheadsOnlyWhileTheLoopLives) {
    engine.noteOn(loop, 64, 100);
    const auto heads = engine.getLoopPlayheads(loop).value;
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(heads.back().note, 64);

    PlayheadList list;
    engine.getLoopPlayheads(loop, list);
    engine.destroyLoop(loop);
    EXPECT_EQ(engine.getLoopPlayheads(loop, list), StatusCode::InvalidVoiceId);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(snapshot(loop).playbackRate, 1.0);
}

} // namespace
} // namespace vorn::test
