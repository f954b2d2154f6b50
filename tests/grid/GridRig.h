#pragma once

#include "grid/GridSurface.h"
#include "support/AllocationTrap.h"
#include "support/ProcessorRig.h"
#include "support/SerialOscStandIn.h"
#include "support/Signals.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace vorn::test {

/// A processor with no loops, played over UDP from a stand-in grid. Any audio block that allocates fails the test.
class GridRig : public testing::Test {
protected:
    using Key = monome::GridKey;

    /// The first tile's menu.
    static constexpr Key kCorner{0, 0}, kSlicePage{0, 1}, kVolumePanPage{0, 2}, kRatePage{0, 3}, kPatternRecord{0, 4},
        kPatternPlay{0, 5}, kRecord{0, 6}, kPlay{0, 7};

    static constexpr double kSilent = 1e-4;

    explicit GridRig(monome::GridSize size = {16, 8}) : grid({.size = size}) {}

    void SetUp() override {
        ASSERT_TRUE(waitUntil([&] { return surface().getConnectionState().connected; }));
        (*rig)->loops().deleteLoop(rig->loop());
        rig->hearOnlyLoops();
        listen(0.2);
    }

    void TearDown() override { EXPECT_EQ(heapCalls, 0u) << "in the audio callback"; }

    GridSurface& surface() { return (*rig)->grid(); }

    /// Two seconds of a tone, with notes that start and end promptly.
    VoiceHandle addTone(double hz) {
        const VoiceHandle loop = rig->addLoopOf(2.0, sineSource(hz));
        rig->set(loop, control::ParameterId::NoteAttack, 0.01);
        rig->set(loop, control::ParameterId::NoteRelease, 0.01);
        return loop;
    }

    ProcessorRig::Output listen(double seconds, const ProcessorRig::Source& input = {}) {
        constexpr int blockFrames = 240;
        ProcessorRig::Output heard;
        while (heard.left.size() < seconds * kEngineSampleRate) {
            const juce::AudioBuffer<float>* block = nullptr;
            heapCalls += heapCallsDuring([&] { block = &rig->renderBlock(blockFrames, input); });
            heard.left.insert(heard.left.end(), block->getReadPointer(0), block->getReadPointer(0) + blockFrames);
            heard.right.insert(heard.right.end(), block->getReadPointer(1), block->getReadPointer(1) + blockFrames);
        }
        return heard;
    }

    /// The left channel for a tenth of a second, once glides and fades have had their time.
    Signal settled(double settleSeconds = 0.2) {
        listen(settleSeconds);
        return listen(0.1).left;
    }

    /// Each of these takes one block of 5 ms.
    void press(Key key) { send(key, true); }
    void release(Key key) { send(key, false); }

    void tap(Key key) {
        press(key);
        release(key);
    }

    void openAssignPage(Key corner = kCorner) {
        press(corner);
        listen(0.35);
    }

    /// A ripple never reaches full brightness, so this tells a lit key from a dark one.
    bool becomesLit(Key key, bool lit = true) {
        return waitUntil([&] { return (grid.level(key.x, key.y) == monome::kMaxLedLevel) == lit; });
    }

    std::string assignments() {
        return juce::JSON::toString(surface().buildMonomeLoopAssignmentsArchiveState(), true).toStdString();
    }

    SerialOscStandIn grid;
    std::unique_ptr<ProcessorRig> rig = std::make_unique<ProcessorRig>();

private:
    void send(Key key, bool pressed) {
        grid.key(key.x, key.y, pressed);
        ASSERT_TRUE(grid.awaitDelivery());
        listen(0.001);
    }

    std::size_t heapCalls = 0;
};

} // namespace vorn::test
