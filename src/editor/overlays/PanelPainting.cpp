/*
 * Paints the parameter panel's state onto the editor: the footer lines, the status of a drop, and
 * the overlay with its grid of parameter cells. Nothing is changed in the panel; each function
 * reads its models, takes colours and fonts from the look, and leaves shrinking of long lines to
 * drawWholeLine. The overlay is drawn as a plate first and its cells on top.
 */
#include "editor/overlays/PanelPainting.h"

#include "editor/style/Fonts.h"
#include "editor/style/Plate.h"

namespace vorn::ui {
namespace {

using juce::Justification;

constexpr float kTextHeight = 20.0f;

struct Outline {
    float alpha;
    float width = 1.0f;
};

// The first case that fits wins: highlight, empty cell, selection, then availability. So a
// selected parameter keeps its 0.95 outline even while it is unavailable, and a highlighted cell
// gets the strongest outline even if it holds no parameter.
Outline outlineOfCell(const panel::FooterModel& footer, std::optional<panel::ParameterId> id, bool isHighlighted) {
    if (isHighlighted)
        return {1.0f, 2.7f};
    if (!id)
        return {0.22f};
    if (id == footer.selectedParameterId())
        return {0.95f, 2.1f};
    return {footer.isAvailable(*id) ? 0.85f : 0.35f};
}

void drawCell(juce::Graphics& g, const EditorLookAndFeel& look, const panel::ParameterPanel& parameters, int cell) {
    const ThemePalette palette = look.palette();
    const panel::FooterModel& footer = parameters.footer();
    const panel::CtrlOverlay& overlay = parameters.ctrlOverlay();
    const std::optional<panel::ParameterId> id = overlay.parameterOfCell(cell);
    const bool isHighlighted = cell == overlay.hoveredCell();
    // The hovered cell grows by 2 on each side, and its glow reaches 3 further, so a cell 80 wide
    // is drawn 84 wide within a glow of 90.
    const juce::Rectangle<float> area = overlay.cellBounds(cell).expanded(isHighlighted ? 2.0f : 0.0f);

    if (isHighlighted) {
        g.setColour(palette.foreground.withAlpha(0.15f));
        g.fillRoundedRectangle(area.expanded(3.0f), 11.5f);
    }
    const Outline outline = outlineOfCell(footer, id, isHighlighted);
    drawPlate(g, area, 10.0f, palette.background.withAlpha(0.98f), palette.foreground.withAlpha(outline.alpha),
              outline.width);
    // An empty cell still has its plate, but there is no parameter to name below.
    if (!id)
        return;

    juce::Rectangle<int> text = area.toNearestInt().reduced(6, 5);
    g.setColour(footer.isAvailable(*id) ? palette.foreground.withAlpha(isHighlighted ? 1.0f : 0.92f)
                                        : palette.muted.withAlpha(0.7f));
    const juce::Font font = look.font(kTextHeight);
    // Taking the upper half shrinks `text` to what remains for the value. A cell 60 high leaves 50
    // after the inset, 25 for each line; an odd height gives the spare pixel to the value.
    drawWholeLine(g, font, footer.parameterName(*id), text.removeFromTop(text.getHeight() / 2), Justification::centred);
    drawWholeLine(g, font, footer.parameterValueText(*id, footer.parameterValue(*id)), text, Justification::centred);
}

} // namespace

void drawFooterText(juce::Graphics& g, const EditorLookAndFeel& look, juce::Rectangle<int> window,
                    const panel::ParameterPanel& parameters, std::optional<int> selectedLoopNumber) {
    // A local copy of the layout, because its columns are used up from the bottom as lines are
    // drawn.
    auto layout =
        panel::computeFooterTextLayout(window.getWidth(), window.getHeight(), parameters.footer().footerText());
    g.setColour(look.palette().muted);
    const juce::Font font = look.font(kTextHeight);
    drawWholeLine(g, font, selectedLoopNumber ? "LOOP " + juce::String(*selectedLoopNumber) : "GLOBAL",
                  layout.leftColumn.removeFromBottom(panel::kFooterLineHeight), Justification::centredLeft);

    // The field for a typed value lies on the last line.
    if (parameters.isInlineEditActive())
        layout.lines.getReference(layout.lines.size() - 1).clear();
    // Runs from the last line to the first, since each line takes the lowest strip still free. A
    // cleared line draws nothing but still takes its strip, so the lines above it stay in place
    // during an edit.
    for (int line = layout.lines.size() - 1; line >= 0; --line)
        drawWholeLine(g, font, layout.lines[line], layout.rightColumn.removeFromBottom(panel::kFooterLineHeight),
                      Justification::centredRight);
}

void drawDropStatus(juce::Graphics& g, const EditorLookAndFeel& look, juce::Rectangle<int> window,
                    const panel::DropImport::Status& status) {
    const ThemePalette palette = look.palette();
    const juce::Rectangle<int> band = panel::dropStatusBand(window.getWidth());
    // Only a failure gets the alert colour; other kinds of status share the plain look.
    const bool failed = status.kind == panel::Outcome::Failure;
    const juce::Colour ink = failed ? palette.alert : palette.foreground;

    drawPlate(g, band.toFloat(), 7.0f, failed ? ink.withAlpha(0.16f) : palette.muted.withAlpha(0.2f),
              ink.withAlpha(failed ? 0.95f : 0.85f), 1.1f);
    g.setColour(ink);
    g.setFont(look.font(14.0f));
    g.drawFittedText(status.text, band.reduced(10, 3), Justification::centred, 2);
}

void drawCtrlOverlay(juce::Graphics& g, const EditorLookAndFeel& look, const panel::ParameterPanel& parameters) {
    const panel::CtrlOverlay& overlay = parameters.ctrlOverlay();
    if (!overlay.isVisible() || overlay.panelBounds().isEmpty())
        return;

    const ThemePalette palette = look.palette();
    drawPlate(g, overlay.panelBounds(), 14.0f, palette.overlayFill.withAlpha(0.6f), palette.overlayText.withAlpha(0.7f),
              1.2f);
    for (int cell = 0; cell < panel::CtrlOverlay::kCellCount; ++cell)
        drawCell(g, look, parameters, cell);
}

} // namespace vorn::ui
