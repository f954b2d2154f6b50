/*
 * Draws one loop and animates it from its own timer. feed() stores the latest state and sets
 * targets; each timer call moves length and phase a step towards them, updates the trails and has
 * the container repaint the area covered. Positions become points through contour(), which follows
 * the current length and animation time, so the heads sit on the line being drawn. Trails and the
 * drawn area are kept in the container's coordinates, the outline and heads in the view's own.
 */
#include "editor/loops/Loop.h"

#include "editor/loops/HeadShapes.h"

#include <bitset>

using namespace vorn::ui;

namespace {

using Kind = Loop::Notch::Kind;

constexpr int kTickMs = 8;
// Each timer call counts as 1/120 s whatever time has really passed, so 102 ticks make a glide of
// 0.85 s and 9 ticks one of 0.075 s.
constexpr float kTickSeconds = 1.0f / 120.0f;
constexpr int kLengthGlideTicks = 102;
constexpr int kPhaseGlideTicks = 9;

constexpr float kRecordDotDiameter = 12.0f;
constexpr float kHaloDiameter = 19.116f;
constexpr float kInactiveDotDiameter = 4.4f;

void fillArrow(juce::Graphics& g, const Loop::NotchState& notch, double playbackRate) {
    // The tangent in the direction of play: at twelve o'clock the angle is -pi/2 and this is (1,
    // 0), to the right; a negative rate turns it to the left.
    const auto ahead = juce::Point(-std::sin(notch.angle), std::cos(notch.angle)) * directionOf(playbackRate);
    fillTriangle(g, notch.position + ahead * 8.1f, notch.position - ahead * 6.075f,
                 juce::Point(-ahead.y, ahead.x) * 5.265f);
}

} // namespace

Loop::Loop(const vorn::LoopView& loop, const EditorLookAndFeel& style)
    : handle(loop.handle), look(style), shapeValue(shapeValueOf(loop.handle)) {
    setInterceptsMouseClicks(false, false);
    // The contour of a long loop swells past the view's edges, and a trail stays behind when the view is moved.
    setPaintingIsUnclipped(true);

    feed(loop);
    // These also end the glides, so that the first values show at once.
    lengthSeconds.reset(kLengthGlideTicks);
    turns.reset(kPhaseGlideTicks);
    startTimer(kTickMs);
}

Loop::~Loop() {
    // The drawing can reach beyond the view's bounds, so the container has to repaint the whole
    // area last drawn.
    if (Component* container = getParentComponent())
        container->repaint(drawnArea);
}

void Loop::feed(const vorn::LoopView& loop) {
    isRecording = loop.snapshot.isRecording;
    pendingRecordStart = loop.pendingRecordStart;
    notches.assign(loop.playheads.begin(), loop.playheads.end());
    // A length of 0 is ignored and the contour keeps its last size.
    if (loop.snapshot.loopLengthSeconds > 0.0)
        lengthSeconds.setTargetValue(loop.snapshot.loopLengthSeconds);

    const Notch* head = activeHead();
    playbackRate = head ? head->playbackRate : loop.snapshot.playbackRate;
    const double position = std::clamp(head ? head->normalizedPosition : loop.snapshot.normalizedPosition, 0.0, 1.0);
    // Picks the whole turn nearest to the value on show: from 0.95 to a position of 0.05,
    // round(0.90) is 1 and the target 1.05, a glide of 0.10 forward rather than 0.90 back.
    turns.setTargetValue(std::round(turns.getCurrentValue() - position) + position);
}

LoopContour Loop::contour() const {
    const auto area = getLocalBounds().toFloat();
    const float radius = loopRadius(std::min(area.getWidth(), area.getHeight()), lengthSeconds.getCurrentValue());
    return LoopContour::outline(area.getCentre(), radius, shapeValue, static_cast<float>(animationSeconds));
}

Loop::NotchState Loop::computeNotchStateForPhase(double playPosition) const {
    using Constants = juce::MathConstants<float>;
    // Position 0 gives -pi/2, twelve o'clock, and 0.25 gives 0, three o'clock; rising positions
    // run clockwise, as y grows downwards.
    const float angle = Constants::twoPi * std::clamp(static_cast<float>(playPosition), 0.0f, 1.0f) - Constants::halfPi;
    return {contour().pointAt(angle), angle};
}

double Loop::phase() const {
    // Takes off the whole turns, also below zero: 1.05 gives 0.05 and -0.1 gives 0.9.
    return turns.getCurrentValue() - std::floor(turns.getCurrentValue());
}

std::size_t Loop::noteTrailBytes() const {
    std::size_t bytes = 0;
    for (const auto& [note, trail] : noteTrails)
        bytes += trail.particles().allocatedBytes();
    return bytes;
}

const Loop::Notch* Loop::activeHead() const {
    // The pointer goes into notches and is good only until the next feed().
    const auto found = std::ranges::find(notches, Kind::ActiveHead, &Notch::kind);
    return found == notches.end() ? nullptr : &*found;
}

template <typename Visit>
void Loop::forEachTrail(Visit&& visit) const {
    // The main trail comes last, so paint() draws it over the others.
    visit(crossfadeTrail.particles());
    for (const auto& [note, trail] : noteTrails)
        visit(trail.particles());
    visit(mainTrail.particles());
}

void Loop::timerCallback() {
    animationSeconds += kTickSeconds;
    lengthSeconds.getNextValue();
    turns.getNextValue();
    updateTrails();
    repaintDrawing();
}

void Loop::updateTrails() {
    const auto follow = [this](LoopNotchTrailEffect& trail, double playPosition) {
        trail.update(getPosition().toFloat() + computeNotchStateForPhase(playPosition).position, kTickSeconds);
    };

    bool isCrossfading = false;
    std::bitset<256> sounding;
    for (const Notch& notch : notches) {
        if (notch.kind == Kind::InactiveHead) {
            isCrossfading = true;
            follow(crossfadeTrail, notch.normalizedPosition);
        } else if (notch.kind == Kind::NoteHead) {
            sounding.set(notch.note);
            follow(noteTrails[notch.note], notch.normalizedPosition);
        }
    }
    if (!isCrossfading)
        crossfadeTrail.reset();
    // A note without a head loses its trail at once, particles included; its next head starts a
    // new one through operator[].
    std::erase_if(noteTrails, [&](const auto& entry) { return !sounding[entry.first]; });
    follow(mainTrail, phase());
}

void Loop::repaintDrawing() {
    // A short loop covers a small part of its view, and the rest need not be painted sixty times a second.
    const float diameter = 2.0f * LoopContour::kReach * contour().radius + 2.0f * kRecordDotDiameter;
    auto covered = circleAround(getBounds().toFloat().getCentre(), diameter);
    forEachTrail([&](const ParticleSystem& particles) { covered = covered.getUnion(particles.bounds()); });

    // The old area is repainted too, or what was drawn there would remain.
    const juce::Rectangle<int> before = std::exchange(drawnArea, covered.getSmallestIntegerContainer());
    if (Component* container = getParentComponent())
        container->repaint(before.getUnion(drawnArea));
}

void Loop::paint(juce::Graphics& g) {
    const LoopContour outline = contour();
    const juce::Path outlinePath = outline.path();
    juce::Colour ink = emphasised ? look.palette().foreground : look.palette().muted;

    if (look.theme() == ThemeMode::smile) {
        // The colour follows from the voice id, so a loop keeps it from frame to frame, and ids
        // past the end of the list start over.
        const juce::Colour pastel(kSmilePastelColours[handle.voiceId % kSmilePastelColours.size()]);
        g.setColour(pastel.withAlpha(0.95f));
        g.fillPath(LoopContour::blob(outline.centre, outline.radius, shapeValue, outline.timeSeconds).path());
        g.setColour(pastel.withAlpha(emphasised ? 0.32f : 0.22f));
        g.fillPath(outlinePath);
        ink = juce::Colours::black.withAlpha(emphasised ? 1.0f : 0.62f);
    }

    g.setColour(ink);
    g.strokePath(outlinePath, juce::PathStrokeType(emphasised ? 3.5f : 3.0f));
    paintSecondaryHeads(g, ink);
    paintMainHead(g, ink);
    forEachTrail([&](const ParticleSystem& particles) { particles.draw(g, ink, getPosition().toFloat()); });
}

void Loop::paintSecondaryHeads(juce::Graphics& g, juce::Colour ink) const {
    // These heads use the position as fed, without the glide that the main head gets from phase().
    for (const Notch& notch : notches) {
        if (notch.kind == Kind::InactiveHead) {
            g.setColour(ink.withAlpha(kInactiveHeadAlpha));
            g.fillEllipse(
                circleAround(computeNotchStateForPhase(notch.normalizedPosition).position, kInactiveDotDiameter));
        } else if (notch.kind == Kind::NoteHead) {
            g.setColour(ink.withAlpha(noteHeadAlpha(notch)));
            fillArrow(g, computeNotchStateForPhase(notch.normalizedPosition), notch.playbackRate);
        }
    }
}

void Loop::paintMainHead(juce::Graphics& g, juce::Colour ink) const {
    const NotchState notch = computeNotchStateForPhase(phase());
    const auto dot = circleAround(notch.position, kRecordDotDiameter);
    // Recording goes before a pending start, and either dot replaces the arrow.
    if (isRecording) {
        g.setColour(ink);
        g.fillEllipse(dot);
    } else if (pendingRecordStart) {
        g.setColour(look.palette().background);
        g.fillEllipse(dot);
        g.setColour(ink);
        g.drawEllipse(dot, 2.0f);
    } else {
        if (const Notch* head = activeHead(); head && head->state == vorn::HeadState::FadeOut) {
            g.setColour(ink.withAlpha(0.32f));
            g.fillEllipse(circleAround(notch.position, kHaloDiameter));
        }
        g.setColour(ink);
        fillArrow(g, notch, playbackRate);
    }
}
