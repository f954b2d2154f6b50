/*
 * Shows a panel of key bindings that fades in, either on request or shortly after startup, and
 * vanishes at once when dismissed. The owner supplies the window bounds, since the panel, the
 * close button and the text are laid out from them. advance() must run regularly: it opens the
 * panel at startup and moves the alpha that all drawing uses, so a panel just opened stays
 * invisible until the next call. Every way of closing goes through dismiss(), which also records
 * that the help has been dismissed.
 */
#include "editor/overlays/HelpOverlay.h"

#include "editor/UiSettings.h"
#include "editor/WindowSetup.h"
#include "editor/style/Fonts.h"
#include "editor/style/Plate.h"

#include <algorithm>

namespace vorn::ui {
namespace {

constexpr double kStartupDelaySeconds = 0.5;
// A full fade takes 13 calls of advance(): twelve reach 0.96, and the next is capped at 1.
constexpr float kFadePerTick = 0.08f;
constexpr float kCornerRadius = 12.0f;
constexpr float kTitleHeight = 30.0f, kSubtitleHeight = 30.0f, kGapHeight = 10.0f, kRowHeight = 26.0f;

struct Row {
    const char* keys;
    const char* description;
};

// Rows appear in this order, and this is display text only. A new row needs no layout change,
// because drawText() counts the rows and shrinks the text to fit.
constexpr Row kRows[] = {
    {"N", "create new loop"},
    {"CLICK+DRAG O", "select loop and set pan/volume"},
    {"CLICK PERIMETER O", "jump cut on selected loop"},
    {"DBL-CLICK OUTSIDE O", "clear loop selection"},
    {"CLICK+DRAG OUTSIDE O", "adjust selected parameter"},
    {"DBL-CLICK FOOTER VALUE", "type numeric value (enter/esc)"},
    {"LEFT / RIGHT / UP / DOWN", "select parameter + adjust"},
    {"P / R", "toggle play / record"},
    {"TOP TAPE CONTROLS", "mouse: rw, stop, play, ff, rec (stop while stopped = 0)"},
    {"Z", "hold to save loop setup as preset"},
    {"I / O", "hold to load / save session archive (.zip)"},
    {"DELETE / BACKSPACE", "hold to delete selected loop"},
    {"X", "hold to clear selected loop audio"},
    {"C / V", "copy selected loop / paste duplicate"},
    {"F1..F12", "select loop 1..12"},
    {"0..7", "cut: 0/8..7/8 (selected/all)"},
    {"L", "toggle LFO on selected parameter"},
    {"Q / A / W / S", "increase / decrease LFO min/max"},
};

} // namespace

HelpOverlay::HelpOverlay(const EditorLookAndFeel& style, const juce::Path& icon, bool isAvailable, double nowSeconds)
    : look(style), closeIcon(icon), available(isAvailable) {
    // Availability is settled here, so advance() can open the panel later without asking again.
    if (loadShowHelpOnStartup() && available)
        startupHelpDueSeconds = nowSeconds + kStartupDelaySeconds;
}

void HelpOverlay::setWindowBounds(juce::Rectangle<int> window) {
    // A window smaller than the full size gives the panel more of itself, so that the text can stay larger.
    const float shrink = std::min({1.0f, static_cast<float>(window.getWidth()) / kFullWidth,
                                   static_cast<float>(window.getHeight()) / kFullHeight});
    // The cube makes the margins shrink much faster than the window. At half the full size they
    // are an eighth: 10 and 15 pixels instead of 80 and 120.
    const float margin = shrink * shrink * shrink;
    panel = window.reduced(juce::roundToInt(80.0f * margin), juce::roundToInt(120.0f * margin));
}

juce::Rectangle<float> HelpOverlay::closeButtonBounds() const {
    // The minimums keep the button large enough to hit at small scales. At a scale of 1 it is 24
    // pixels wide and 10 in from the panel's top right corner.
    const float margin = std::max(8.0f, 10.0f * look.uiScale);
    const float side = std::max(16.0f, 24.0f * look.uiScale);
    return juce::Rectangle<float>(side, side) + panel.getTopRight().toFloat().translated(-margin - side, margin);
}

void HelpOverlay::toggle() {
    // dismiss() returns false only if nothing was showing, which is when the panel should open.
    if (!dismiss())
        showing = available;
}

bool HelpOverlay::dismiss() {
    // A call while hidden stops here, so a stray press neither saves anything nor cancels the
    // startup help.
    if (!std::exchange(showing, false))
        return false;
    // Help opened by hand before the startup delay is over would otherwise come back after being
    // closed.
    startupHelpDueSeconds.reset();
    saveHelpDismissed();
    return true;
}

bool HelpOverlay::handleMouseDown(juce::Point<float> position) {
    const bool isOnPanel = panel.toFloat().contains(position) && !closeButtonBounds().contains(position);
    // True means that the press was used up. On the panel it changes nothing; on the close button
    // or outside, it closes the panel. While hidden, both branches give false.
    return isOnPanel ? showing : dismiss();
}

bool HelpOverlay::advance(double nowSeconds) {
    if (startupHelpDueSeconds && nowSeconds >= *startupHelpDueSeconds) {
        startupHelpDueSeconds.reset();
        showing = true;
    }
    // Fades in by steps but drops to 0 at once. The result says whether the alpha changed, so
    // closing a visible panel yields true once and then false.
    const float before = std::exchange(alpha, showing ? std::min(1.0f, alpha + kFadePerTick) : 0.0f);
    return alpha != before;
}

void HelpOverlay::draw(juce::Graphics& g) const {
    if (!showing || !g.clipRegionIntersects(panel.expanded(1)))
        return;
    const ThemePalette palette = look.palette();
    drawPlate(g, panel.toFloat(), kCornerRadius, palette.overlayFill.withAlpha(alpha),
              palette.overlayText.withAlpha(alpha), 1.0f);
    drawCloseButton(g);
    drawText(g);
}

void HelpOverlay::drawCloseButton(juce::Graphics& g) const {
    const juce::Colour ink = look.palette().foreground;
    const juce::Rectangle<float> box = closeButtonBounds();
    drawPlate(g, box.expanded(3.0f), 6.0f, ink.withAlpha(0.14f * alpha), ink.withAlpha(0.55f * alpha), 1.0f);

    g.setColour(ink.withAlpha(alpha));
    // An empty icon has no outline to stroke, so a letter stands in for it.
    if (closeIcon.isEmpty()) {
        g.setFont(look.font(16.0f));
        g.drawText("X", box.toNearestInt(), juce::Justification::centred);
        return;
    }
    const juce::Rectangle<float> glyph = box.reduced(0.14f * box.getWidth());
    // A copy, because scaleToFit() changes the path itself. The false lets the icon stretch to
    // fill the square.
    juce::Path cross = closeIcon;
    cross.scaleToFit(glyph.getX(), glyph.getY(), glyph.getWidth(), glyph.getHeight(), false);
    g.strokePath(cross, {0.083f * glyph.getWidth(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded});
}

void HelpOverlay::drawText(juce::Graphics& g) const {
    // Every row is shown, however small the panel: the whole text is set smaller until it fits.
    const float helpScale = std::clamp(look.uiScale, 0.72f, 1.0f);
    const juce::Rectangle<float> area = panel.toFloat().reduced(18.0f, 16.0f);
    // The 18 rows take 468 units and the rest 70, so 538 pixels are needed at a scale of 1. An
    // area 269 high gives a fit of 0.5.
    const float fullHeight = (kTitleHeight + kSubtitleHeight + kGapHeight + std::size(kRows) * kRowHeight) * helpScale;
    const float fit = area.getHeight() > 0.0f ? std::min(1.0f, area.getHeight() / fullHeight) : 0.0f;
    const float unit = helpScale * fit;
    const auto font = [&](float height) {
        // The minimum of 10 applies before the text is fitted, so in a small panel the font can
        // still end up below it.
        return makeBoldFont(look.typeface, std::max(10.0f, height * look.textScale) * unit);
    };
    // Hands out strips from the top down, so the order of the calls is the layout. The running top
    // isn't rounded, which keeps rounding errors from adding up over the rows.
    auto take = [&, top = area.getY()](float height) mutable {
        const auto strip = juce::Rectangle(area.getX(), top, area.getWidth(), height * unit).toNearestInt();
        top += height * unit;
        return strip;
    };
    const juce::Colour muted = look.palette().muted.withAlpha(alpha);

    g.setColour(muted);
    drawWholeLine(g, font(30.0f), "Keybindings", take(kTitleHeight), juce::Justification::centredTop);
    drawWholeLine(g, font(20.0f), "Press 'H', click outside, or click X to close", take(kSubtitleHeight),
                  juce::Justification::centredTop);
    take(kGapHeight);

    const juce::Font rowFont = font(24.0f);
    // Keys end 10 pixels left of the middle and descriptions start 2 pixels right of it, leaving a
    // 12-pixel gutter.
    const int keysWidth = juce::roundToInt(area.getWidth() / 2.0f);
    for (const Row& row : kRows) {
        const juce::Rectangle<int> line = take(kRowHeight);
        g.setColour(look.palette().foreground.withAlpha(alpha));
        drawWholeLine(g, rowFont, row.keys, line.withWidth(keysWidth).translated(-10, 0),
                      juce::Justification::centredRight);
        g.setColour(muted);
        drawWholeLine(g, rowFont, row.description, line.withTrimmedLeft(keysWidth + 2),
                      juce::Justification::centredLeft);
    }
}

} // namespace vorn::ui
