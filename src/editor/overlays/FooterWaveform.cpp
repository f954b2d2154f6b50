/*
 * Reduces the selected loop's audio to a fixed number of points and draws them as bars, with ticks
 * for the window and marks for the play heads below. refresh() decides which loop is shown and
 * rebuilds the preview; box() is empty until that has succeeded, and drawing, hit testing and
 * logging all depend on it. The bars come from the stored preview, while the heads are read from
 * the gate at each draw, so they can move between refreshes.
 */
#include "editor/overlays/FooterWaveform.h"

#include "editor/loops/HeadShapes.h"
#include "panel/FooterLayout.h"
#include "support/SampleAccess.h"

#include <algorithm>

namespace vorn::ui {
namespace {

constexpr double kRefreshSeconds = 0.05;
constexpr double kLogSeconds = 0.5;
// Peaks and window lengths up to this are treated as zero, to avoid dividing by them or stretching
// them.
constexpr float kNegligible = 1e-6f;
constexpr int kTickGap = 4;

float peakOf(std::span<const float> samples) {
    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

void drawHead(juce::Graphics& g, juce::Colour colour, const PlayheadSnapshot& head, juce::Point<float> top) {
    const auto fillDot = [&](float diameter) {
        g.fillEllipse(circleAround(top.translated(0.0f, diameter / 2.0f), diameter));
    };
    if (head.kind == PlayheadSnapshot::Kind::ActiveHead) {
        g.setColour(colour);
        fillDot(5.0f);
    } else if (head.kind == PlayheadSnapshot::Kind::InactiveHead) {
        g.setColour(colour.withAlpha(kInactiveHeadAlpha));
        fillDot(3.5f);
    } else {
        // Note heads sit lower than the dots, so that the two don't cover each other. The
        // triangle's tip lies 2.1 pixels ahead of this centre and its base 1.4 behind.
        const juce::Point<float> centre = top.translated(0.0f, 9.75f), ahead(directionOf(head.playbackRate), 0.0f);
        g.setColour(colour.withAlpha(noteHeadAlpha(head)));
        fillTriangle(g, centre + ahead * 2.1f, centre - ahead * 1.4f, {0.0f, 1.75f});
    }
}

} // namespace

FooterWaveformPreview buildFooterWaveformPreview(const LoopAudio& audio, const LoopView& loop) {
    FooterWaveformPreview preview;
    if (const double seconds = loop.snapshot.bufferSeconds; seconds > 0.0) {
        preview.loopStartFraction = static_cast<float>(std::clamp(loop.windowSeconds.start / seconds, 0.0, 1.0));
        // The end is held at or after the start, so the window's length is never negative. In an
        // 8-second buffer, a window from 2 to 6 seconds gives 0.25 and 0.75. Without a buffer
        // length, the defaults show the whole.
        preview.loopEndFraction =
            std::clamp(static_cast<float>(loop.windowSeconds.end / seconds), preview.loopStartFraction, 1.0f);
    }

    const std::span<const double> left = audio.left();
    const std::size_t lastFrame = left.size() - 1;
    // Dividing by one less than the number of points puts the last point on the last frame: 20471
    // frames over 2048 points make a step of 10.
    const double framesPerPoint = static_cast<double>(lastFrame) / static_cast<double>(preview.samples.size() - 1);
    for (std::size_t point = 0; point < preview.samples.size(); ++point) {
        const double position = static_cast<double>(point) * framesPerPoint;
        // Rounding in the product could otherwise carry the position past the last frame.
        const std::size_t frame = std::min(static_cast<std::size_t>(position), lastFrame);
        preview.samples[point] =
            static_cast<float>(std::lerp(loadSample(left[frame]), loadSample(left[std::min(frame + 1, lastFrame)]),
                                         position - static_cast<double>(frame)));
    }

    // A quiet loop is scaled up to full height, but near silence is left as it is rather than
    // blown up.
    if (const float peak = peakOf(preview.samples); peak > kNegligible)
        for (float& sample : preview.samples)
            sample /= peak;
    return preview;
}

FooterWaveform::FooterWaveform(const Gate& engineGate, const LoopAudioStore& audioStore)
    : gate(engineGate), store(audioStore) {}

void FooterWaveform::refresh(std::optional<VoiceHandle> selection, double nowSeconds) {
    if (selection == shownLoop && nowSeconds < nextRefreshSeconds)
        return;
    // The old waveform goes at once, even if the new loop's audio can't be found yet. As shownLoop
    // then differs from the selection, the next call tries again.
    if (selection != shownLoop)
        shownLoop.reset();

    const auto performance = gate.view();
    const LoopView* loop = selection ? performance->loops.find(*selection) : nullptr;
    const auto audio = loop ? store.find(loop->audioId) : nullptr;
    // When the same loop's audio is missing, its last preview stays up and the refresh remains
    // due.
    if (!audio)
        return;
    preview = buildFooterWaveformPreview(*audio, *loop);
    shownLoop = selection;
    nextRefreshSeconds = nowSeconds + kRefreshSeconds;
    logIfAsked(*loop, nowSeconds);
}

std::optional<juce::Rectangle<int>> FooterWaveform::box() const {
    return shownLoop ? panel::footerWaveformArea(column, expanded) : std::nullopt;
}

bool FooterWaveform::toggleIfAt(juce::Point<int> position) {
    const auto area = box();
    if (!area || !area->contains(position))
        return false;
    expanded = !expanded;
    return true;
}

juce::Rectangle<int> FooterWaveform::drawnArea() const {
    constexpr int kRoomForHeads = 16;
    const auto area = box();
    // The negative trim extends the area downwards. A note head's centre is 4 + 9.75 = 13.75
    // pixels below the box, within the 16 allowed. The gap at the sides holds the half of a dot
    // that hangs over the edge.
    return area ? area->expanded(kTickGap, 0).withTrimmedBottom(-kRoomForHeads) : juce::Rectangle<int>();
}

juce::Range<float> FooterWaveform::windowColumns(juce::Rectangle<int> area) const {
    // The right end is the last column inside the box, hence the 1 taken off.
    const auto left = static_cast<float>(area.getX()), right = static_cast<float>(area.getRight() - 1);
    if (expanded)
        return {left, right};
    // In a box at x = 100 that is 201 wide, fractions of 0.25 and 0.75 fall on columns 150 and
    // 250.
    return {std::lerp(left, right, preview.loopStartFraction), std::lerp(left, right, preview.loopEndFraction)};
}

void FooterWaveform::draw(juce::Graphics& g, juce::Colour colour) const {
    const auto area = box();
    if (!area || !g.clipRegionIntersects(drawnArea()))
        return;

    g.setColour(colour);
    drawBars(g, *area);
    const juce::Range<float> window = windowColumns(*area);
    const int tickY = area->getBottom() + kTickGap;
    for (const float x : {window.getStart(), window.getEnd()})
        g.fillRect(juce::roundToInt(x) - 1, tickY, 3, 2);

    const auto performance = gate.view();
    // The loop may have been deleted since the last refresh; then only bars and ticks are drawn.
    const LoopView* loop = performance->loops.find(*shownLoop);
    if (!loop)
        return;
    // The head that plays goes over the fading one and the notes, so that it is always seen whole.
    using Kind = PlayheadSnapshot::Kind;
    for (const Kind kind : {Kind::InactiveHead, Kind::NoteHead, Kind::ActiveHead})
        for (const PlayheadSnapshot& head : loop->playheads)
            if (head.kind == kind) {
                const float x =
                    std::lerp(window.getStart(), window.getEnd(), static_cast<float>(head.normalizedPosition));
                // A head outside the window is held at its nearest edge.
                drawHead(g, colour, head, {window.clipValue(x), static_cast<float>(tickY)});
            }
}

void FooterWaveform::drawBars(juce::Graphics& g, juce::Rectangle<int> area) const {
    const juce::Range<float> window(preview.loopStartFraction, preview.loopEndFraction);
    // A window of almost no length can't fill the tall view, so the whole buffer is shown instead.
    const auto range = expanded && window.getLength() > kNegligible ? window : juce::Range(0.0f, 1.0f);
    const auto lastPoint = static_cast<float>(preview.samples.size() - 1);
    const auto pointAt = [&](int x) {
        const float share = static_cast<float>(x) / static_cast<float>(area.getWidth());
        return std::min(lastPoint, lastPoint * (range.getStart() + share * range.getLength()));
    };

    // Small bars are 3 pixels wide but still 1 apart, so they overlap and each peak spreads to its
    // neighbours.
    const int barWidth = expanded ? 1 : 3;
    const auto halfHeight = static_cast<float>(std::max(1, area.getHeight() / 2 - 1));
    for (int x = 0; x < area.getWidth(); ++x) {
        const auto first = static_cast<std::size_t>(pointAt(x));
        // Each column takes the peak of all points it touches, sharing those at its borders, so
        // that none is skipped. At a width of 200 over the whole buffer, a column spans about 10.2
        // points, and the first one reads points 0 to 11.
        const auto last = static_cast<std::size_t>(std::ceil(pointAt(x + 1)));
        const float reach = halfHeight * peakOf(std::span(preview.samples).subspan(first, last - first + 1));
        const int left = area.getX() + x - barWidth / 2;
        g.fillRect(static_cast<float>(left), static_cast<float>(area.getCentreY()) - reach,
                   static_cast<float>(barWidth), 2.0f * reach);
    }
}

void FooterWaveform::logIfAsked(const LoopView& loop, double nowSeconds) {
    const auto area = box();
    // Reached only after a successful refresh, so the figures logged belong to the preview just
    // built.
    if (!logsGeometry || !area || nowSeconds <= nextLogSeconds)
        return;
    nextLogSeconds = nowSeconds + kLogSeconds;
    const juce::Range<float> window = windowColumns(*area);
    juce::Logger::writeToLog(juce::String::formatted(
        "[FOOTER_WAVEFORM normStart=%.6f normEnd=%.6f startX=%d endX=%d minX=%d maxX=%d width=%d "
        "boundaryStartSec=%.6f boundaryEndSec=%.6f allocSec=%.6f posSec=%.6f]",
        preview.loopStartFraction, preview.loopEndFraction, juce::roundToInt(window.getStart()),
        juce::roundToInt(window.getEnd()), area->getX(), area->getRight() - 1, area->getWidth(),
        loop.windowSeconds.start, loop.windowSeconds.end, loop.snapshot.bufferSeconds, loop.snapshot.positionSeconds));
}

} // namespace vorn::ui
