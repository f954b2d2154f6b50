/*
 * Builds the editor's icons as filled outlines in the unit square. They come from three sources:
 * shapes computed here, path strings, and embedded SVG files. The first two are stroked with a pen
 * and then normalised; the files already yield the outline of their strokes and are only
 * normalised. A failure along the way gives an empty path, so building the set goes on.
 */
#include "editor/style/Icons.h"

#include "resources/BinaryData.h"

namespace vorn_editor_detail {
namespace {

// Lets a loader log the reason and return the empty path in one statement.
juce::Path noIcon(const juce::String& reason) {
    juce::Logger::writeToLog("[theme] " + reason);
    return {};
}

// A circle of radius 5 with a ray every 45 degrees. Ray 0 points straight up, from (12, 3) to (12,
// 1); with its round cap the ink just reaches the edge of the box at 0.
juce::Path sunLines() {
    constexpr int kRays = 8;
    const juce::Point<float> centre(12.0f, 12.0f);
    juce::Path lines;
    lines.addEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre(centre));
    for (int ray = 0; ray < kRays; ++ray) {
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(ray) / kRays;
        lines.startNewSubPath(centre.getPointOnCircumference(9.0f, angle));
        lines.lineTo(centre.getPointOnCircumference(11.0f, angle));
    }
    return lines;
}

juce::Path gridLines() {
    juce::Path lines;
    // The squares span 3 to 10 and 14 to 21 on both axes. The pen adds 1 on each side, which
    // narrows the gap of 4 between them to 2.
    for (const float x : {3.0f, 14.0f})
        for (const float y : {3.0f, 14.0f})
            lines.addRectangle(x, y, 7.0f, 7.0f);
    return lines;
}

juce::Path lineIcon(const char* iconName, const char* pathData) {
    return featherStrokePath(parseSvgPath(pathData, iconName));
}

} // namespace

juce::Path loadSvgPathByOriginalFilename(const juce::String& fileName) {
    const std::string_view bytes = BinaryData::findByOriginalFilename(fileName.toStdString());
    if (bytes.empty())
        return noIcon("missing svg resource " + fileName);

    // The framework does not know "currentColor". It would leave the stroke out, and give the inside of the shape.
    const juce::String text = juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size()));
    const auto xml = juce::parseXML(text.replace("currentColor", "black"));
    if (!xml)
        return noIcon("failed to parse svg xml for " + fileName);

    const auto drawable = juce::Drawable::createFromSVG(*xml);
    if (!drawable)
        return noIcon("failed to create svg drawable for " + fileName);

    const juce::Path outline = drawable->getOutlineAsPath();
    return outline.isEmpty() ? noIcon("empty svg outline for " + fileName) : normalizeIconPath(outline);
}

// The result is still in the units of the path data, not normalised, so that featherStrokePath can
// apply its pen at the right scale.
juce::Path parseSvgPath(const char* pathData, const char* iconName) {
    if (juce::String(pathData).isEmpty())
        return noIcon(juce::String("missing icon path data for ") + iconName);

    const juce::Path path = juce::Drawable::parseSVGPath(pathData);
    return path.isEmpty() ? noIcon(juce::String("failed to parse icon ") + iconName) : path;
}

// Stroking has to come before normalising: in the unit square a pen of 2 would be wider than the
// whole icon.
juce::Path featherStrokePath(const juce::Path& lines) {
    juce::Path outline;
    juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(outline, lines);
    return normalizeIconPath(outline);
}

juce::Path normalizeIconPath(juce::Path path) {
    const juce::Rectangle<float> bounds = path.getBounds();
    // Also catches a path without width or height, such as a bare straight line, which would
    // otherwise divide by zero below.
    if (bounds.isEmpty())
        return {};
    // Moves the corner to the origin before scaling, so the offset is scaled away too. With bounds
    // at (2, 4) sized 20 by 10, the point (12, 9) becomes (10, 5) and then (0.5, 0.5). The axes
    // scale separately, so proportions are lost and the drawing code has to choose them.
    path.applyTransform(juce::AffineTransform::translation(-bounds.getPosition())
                            .scaled(1.0f / bounds.getWidth(), 1.0f / bounds.getHeight()));
    return path;
}

} // namespace vorn_editor_detail

vorn::ui::Icons::Icons() {
    using namespace vorn_editor_detail;
    sun = featherStrokePath(sunLines());
    moon = lineIcon("moon", "M11.2 3 A7 7 0 0 0 21 12.8 A9 9 0 1 1 11.2 3 Z");
    smile = loadSvgPathByOriginalFilename("smile.svg");
    maximize = lineIcon("maximize", "M3 8 V5 Q3 3 5 3 H8 M16 3 H19 Q21 3 21 5 V8 "
                                    "M21 16 V19 Q21 21 19 21 H16 M8 21 H5 Q3 21 3 19 V16");
    minimize = lineIcon("minimize", "M3 8 H6 Q8 8 8 6 V3 M16 3 V6 Q16 8 18 8 H21 "
                                    "M21 16 H18 Q16 16 16 18 V21 M8 21 V18 Q8 16 6 16 H3");
    runtimeWeb = lineIcon("terminal", "M4 5 L10 11 L4 17 M12 19 H20");
    // The same strokes as the icon above plus a diagonal. The diagonal widens the bounds from 18
    // by 16 to 20 by 20, so the shared strokes come out slightly smaller in the unit square.
    runtimeWebOff = lineIcon("terminal-off", "M4 5 L10 11 L4 17 M12 19 H20 M3 3 L21 21");
    grid = featherStrokePath(gridLines());
    play = loadSvgPathByOriginalFilename("play.svg");
    stop = loadSvgPathByOriginalFilename("square.svg");
    fastForward = loadSvgPathByOriginalFilename("fast-forward.svg");
    rewind = loadSvgPathByOriginalFilename("rewind.svg");
    record = loadSvgPathByOriginalFilename("circle.svg");
    close = loadSvgPathByOriginalFilename("x.svg");
}
