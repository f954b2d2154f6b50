/*
 * Holds the state of a ring with words above and below it, and paints it. The hold and the result
 * are kept apart and may exist together; drawing gives the hold precedence. Time moves only
 * through advance, which ages the result, shifts the wobble and flies the particles, while draw
 * changes nothing. The area must be placed before a result is shown, because the burst starts from
 * its centre.
 */
#include "editor/effects/ActionRingFeedback.h"

#include "editor/effects/ValueNoise.h"
#include "editor/style/EditorLookAndFeel.h"

#include <algorithm>

namespace {

constexpr float kTurn = juce::MathConstants<float>::twoPi;
constexpr float kTwelveOClock = -juce::MathConstants<float>::halfPi;
constexpr float kResultSeconds = 0.45f;
constexpr float kNoiseSeed = 23.0f;

void stroke(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width) {
    g.setColour(colour);
    g.strokePath(path, {width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded});
}

} // namespace

void ActionRingFeedback::placeIn(juce::Rectangle<int> footerColumn) {
    constexpr int kWidth = 86, kHeight = 84, kInset = 6;
    // The column is a copy, so cutting pieces from it leaves the caller's rectangle whole. What
    // remains after the inset is 74 by 72.
    area = footerColumn.removeFromRight(kWidth).removeFromTop(kHeight).reduced(kInset).toFloat();
}

void ActionRingFeedback::startHold(Words words) {
    activeHold = Hold{std::move(words)};
    activeResult.reset();
}

void ActionRingFeedback::setHoldProgress(float progress) {
    // Progress that arrives when no hold is going on is dropped.
    if (activeHold)
        activeHold->progress = std::clamp(progress, 0.0f, 1.0f);
}

void ActionRingFeedback::showResult(Words words, ResultKind kind) {
    constexpr float kSlowest = 28.0f, kFastest = 110.0f;
    // A new result replaces the old one and starts at age 0, but specks from an earlier burst fly
    // on.
    activeResult = Result{std::move(words), kind};

    juce::Random& random = juce::Random::getSystemRandom();
    const juce::Point<float> centre = area.getCentre();
    for (int left = kind == ResultKind::Success ? 64 : 56; left > 0; --left) {
        // Angle and speed are drawn separately, so the burst spreads to all sides as a cloud and
        // not as a thin circle.
        const float angle = kTurn * random.nextFloat();
        const float speed = juce::jmap(random.nextFloat(), kSlowest, kFastest);
        particles.addParticle({centre.x, centre.y, std::cos(angle) * speed, std::sin(angle) * speed});
    }
}

void ActionRingFeedback::advance(float dtSeconds) {
    timeSeconds += dtSeconds;
    particles.update(dtSeconds);
    // The age is added inside the test. A result also ages while a hold hides it, so after a hold
    // of more than 0.45 seconds there is nothing left of it to show.
    if (activeResult && (activeResult->elapsedSeconds += dtSeconds) >= kResultSeconds)
        activeResult.reset();
}

void ActionRingFeedback::draw(juce::Graphics& g, const vorn::ui::EditorLookAndFeel& look) const {
    if (!isAnimating() || area.isEmpty())
        return;

    const vorn::ui::ThemePalette palette = look.palette();
    // In the placed area of 74 by 72 the diameter is 0.52 * 72 = 37.4, and the radius 17.3. The
    // 1.4 taken off leaves room for the width of the line.
    const float diameter = std::max(26.0f, 0.52f * std::min(area.getWidth(), area.getHeight()));
    const float radius = diameter / 2.0f - 1.4f;
    const juce::Point<float> centre = area.getCentre();
    // The specks share this colour, so they are in the alert colour only while a failure is on
    // show.
    const bool showsFailure = !activeHold && activeResult && activeResult->kind != ResultKind::Success;
    const juce::Colour colour = showsFailure ? palette.alert : palette.foreground;

    stroke(g, buildWavyArc(0.0f, kTurn, centre, radius), palette.muted.withAlpha(0.33f), 1.8f);
    if (activeHold) {
        const float end = kTwelveOClock + activeHold->progress * kTurn;
        // Without this threshold the rounded line ends would show a dot before the hold has really
        // begun.
        if (activeHold->progress > 0.0001f)
            stroke(g, buildWavyArc(kTwelveOClock, end, centre, radius), colour.withAlpha(0.95f), 2.8f);
        drawWords(g, look, activeHold->words, diameter);
    } else if (activeResult) {
        // The age stays below 1, since advance drops the result at that point. Halfway through,
        // the ring is 2.1 pixels larger than at rest, 3.05 wide and at an opacity of 0.725.
        const float age = activeResult->elapsedSeconds / kResultSeconds;
        const juce::Path swollen = buildWavyArc(0.0f, kTurn, centre, radius + 2.8f * (1.0f - age * age));
        stroke(g, swollen, colour.withAlpha(juce::jmap(age, 0.95f, 0.5f)), juce::jmap(age, 3.8f, 2.3f));
        drawWords(g, look, activeResult->words, diameter);
    }
    particles.draw(g, colour);
}

void ActionRingFeedback::drawWords(juce::Graphics& g, const vorn::ui::EditorLookAndFeel& look, const Words& words,
                                   float diameter) const {
    const float gap = 2.0f * look.textScale;
    // Both lines are as wide as the area but hang on the ring's edges, so their height may reach
    // beyond the area.
    const juce::Rectangle<float> line = area.withHeight(24.0f * look.textScale);
    const float ringTop = area.getCentreY() - diameter / 2.0f;

    g.setFont(look.font(20.0f));
    g.setColour(look.palette().foreground.withAlpha(0.78f));
    g.drawFittedText(words.top, line.withBottomY(ringTop - gap).toNearestInt(), juce::Justification::centred, 1);
    g.drawFittedText(words.bottom, line.withY(ringTop + diameter + gap).toNearestInt(), juce::Justification::centred,
                     1);
}

juce::Path ActionRingFeedback::buildWavyArc(float startAngle, float endAngle, juce::Point<float> centre,
                                            float radius) const {
    constexpr float kSegmentsPerTurn = 280.0f;
    constexpr float kWobble = 0.02f;
    juce::Path arc;
    if (radius <= 0.0f || startAngle >= endAngle)
        return arc;

    const float span = endAngle - startAngle;
    // A full turn gets 280 segments and a shorter arc its share, so the curve is equally fine at
    // any length.
    const int segments = std::max(2, static_cast<int>(std::ceil(span / kTurn * kSegmentsPerTurn)));
    const float drift = 0.85f * timeSeconds;
    for (int index = 0; index <= segments; ++index) {
        const float angle = startAngle + span * static_cast<float>(index) / static_cast<float>(segments);
        const juce::Point<float> direction(std::cos(angle), std::sin(angle));
        // The noise is read along a circle, so that a full turn ends where it began.
        const float place = (5.0f * direction.x + drift) * 0.8f + (5.0f * direction.y + 0.73f * drift) * 0.5f;
        // The noise moves each point by at most 2 percent of the radius, about 0.35 pixels at a
        // radius of 17.3.
        const auto point = centre + direction * (radius * (1.0f + kWobble * vorn::ui::valueNoise(place, kNoiseSeed)));
        if (index == 0)
            arc.startNewSubPath(point);
        else
            arc.lineTo(point);
    }
    // The span of a full hold is a difference of rounded floats and may fall just short of a turn,
    // hence the tolerance. Closing joins the ends without caps.
    if (span >= kTurn - 0.001f)
        arc.closeSubPath();
    return arc;
}
