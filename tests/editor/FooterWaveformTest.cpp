#include "editor/overlays/FooterWaveform.h"

#include "support/EditorRig.h"

#include <gmock/gmock.h>

using namespace vorn;
using control::ParameterId;

namespace {

/// Paints as the screen does, and notes the bounds of each shape filled inside one strip, in the order of painting.
class StripRecorder final : public juce::LowLevelGraphicsSoftwareRenderer {
public:
    StripRecorder(const juce::Image& image, juce::Rectangle<float> watched)
        : LowLevelGraphicsSoftwareRenderer(image), strip(watched) {}

    void fillPath(const juce::Path& path, const juce::AffineTransform& transform) override {
        if (const auto bounds = path.getBoundsTransformed(transform); strip.contains(bounds))
            shapes.push_back(bounds);
        LowLevelGraphicsSoftwareRenderer::fillPath(path, transform);
    }

    const juce::Rectangle<float> strip;
    std::vector<juce::Rectangle<float>> shapes;
};

/// Eight seconds: loud for the first two, then two ninths as loud. The window is from one second to three.
struct Waveform : testing::Test {
    Waveform() {
        rig.set(loop, ParameterId::LoopLength, 2.0);
        rig.set(loop, ParameterId::LoopStart, 1.0);
        rig.set(loop, ParameterId::Volume, 12.0);
        rig.set(rig.loop(1), ParameterId::Pan, -1.0);
        rig.editor().loops().selectLoop(loop);
        rig.run(0.2);
    }

    /// The black pixels in one column of the footer's middle, whose waveform runs from x = 292 to 545.
    int inkInColumn(int x, int top, int bottom) {
        const juce::Image image = rig.paint();
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            ink += image.getPixelAt(x, y).getBrightness() < 0.5f;
        return ink;
    }

    test::EditorRig rig;
    const VoiceHandle loop = rig.addLoopOf(8.0, [](std::int64_t frame) { return frame < 96000 ? -0.45 : 0.1; });
};

} // namespace

TEST_F(Waveform, IsScaledToItsPeakAndKnowsTheWindow) {
    const auto preview = ui::buildFooterWaveformPreview(*rig.audio(loop), rig.view(loop));
    EXPECT_EQ(preview.samples.front(), -1.0f);
    EXPECT_FLOAT_EQ(preview.samples.back(), 2.0f / 9.0f);
    EXPECT_EQ(preview.loopStartFraction, 0.125f);
    EXPECT_EQ(preview.loopEndFraction, 0.375f);

    const auto silent = ui::buildFooterWaveformPreview(*rig.audio(rig.loop(1)), rig.view(rig.loop(1)));
    EXPECT_TRUE(std::ranges::all_of(silent.samples, std::logical_not()));
}

TEST_F(Waveform, ShowsTheWholeBufferUntilAClickExpandsTheWindow) {
    EXPECT_EQ(inkInColumn(300, 500, 728), 18);
    EXPECT_EQ(inkInColumn(400, 500, 728), 4);
    EXPECT_EQ(inkInColumn(387, 728, 740), 2) << "the tick at the window's end";

    rig.click({400.0f, 715.0f});
    EXPECT_EQ(inkInColumn(400, 500, 728), 198);
    EXPECT_EQ(inkInColumn(440, 500, 728), 44);
}

TEST_F(Waveform, FollowsTheAudioAndTheSelection) {
    rig->loops().clearLoopAudio(loop);
    rig.advanceClock(0.06);
    rig.tick();
    EXPECT_EQ(inkInColumn(300, 500, 728), 0);
    EXPECT_EQ(inkInColumn(387, 728, 740), 2);

    rig.editor().loops().setSelectedLoop({});
    EXPECT_EQ(inkInColumn(387, 728, 740), 0) << "without waiting for a tick";
}

TEST_F(Waveform, DrawsThePlayingHeadOverTheFadingOneAndTheNotes) {
    rig.set(loop, ParameterId::MidiChannel, kMidiChannelModeAny);
    rig.play(loop);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 72, 1.0f), 0);
    rig.render(0.2, {}, midi);
    rig.advanceClock(0.06);
    rig.tick();

    const juce::Image image(juce::Image::ARGB, rig.editor().getWidth(), rig.editor().getHeight(), true);
    StripRecorder recorder(image, {280.0f, 726.0f, 280.0f, 20.0f});
    juce::Graphics g(recorder);
    rig.editor().paintEntireComponent(g, true);
    // The heads share one colour, so the ink cannot tell which lies on top; the order of painting can. The playing
    // head is the 5 px dot, and a note's triangle hangs below the dots.
    std::vector<std::string> drawn;
    for (const juce::Rectangle<float>& shape : recorder.shapes)
        drawn.push_back(shape.getHeight() > 4.5f ? "playing" : shape.getY() > 734.0f ? "note" : "fading");
    EXPECT_THAT(drawn, testing::ElementsAre("fading", "note", "playing"));
}
