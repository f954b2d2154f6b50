/*
 * Lays out the header's icons, passes their clicks on, and keeps their looks in step with the rest
 * of the program. Clicks run through one shared wrapper that lets the owner intercept them, then
 * go to the tape transport, the window or the owner's callbacks. Nothing is pushed back to the
 * buttons: refresh reads the theme, window, lamps and grid anew and sets icons, colours and
 * tooltips from them.
 */
#include "editor/header/HeaderButtons.h"

#include "editor/header/LiveCodingLink.h"

#include <algorithm>

namespace vorn::ui {
namespace {

constexpr int kMargin = 10;
constexpr int kButtonSide = 18;
constexpr int kGridIconSide = 16;
constexpr int kLeftPitch = 24;
constexpr int kTapePitch = 22;
// Four steps from button to button, and the full side of the last: 106 pixels.
constexpr int kTapeDeckWidth = 4 * kTapePitch + kButtonSide;
constexpr const char* kOpenLiveCodingPage = "Open runtime web editor";

} // namespace

juce::String gridStatusText(const JuceMonomeHost::ConnectionState& grid) {
    // Without a connection, `reported` decides between the two texts. With one, a grid of 16
    // columns and 8 rows begins as "monome 16x8", and an empty name or serial is left out along
    // with its separator.
    if (!grid.connected)
        return grid.reported ? "monome: disconnected" : "monome: owned by another instance";

    juce::String text = "monome " + juce::String(grid.device.cols) + "x" + juce::String(grid.device.rows);
    if (!grid.device.friendlyName.empty())
        text << " | " << juce::String(grid.device.friendlyName);
    if (!grid.device.serial.empty())
        text << " | serial=" << juce::String(grid.device.serial);
    return text;
}

HeaderButtons::HeaderButtons(TapeTransport& tapeTransport, const EditorLookAndFeel& style, const Icons& iconSet,
                             Options shown)
    : transport(tapeTransport), look(style), icons(iconSet), options(shown) {
    // The component itself lets clicks through, while its child buttons still take them.
    setInterceptsMouseClicks(false, true);
    add(fullscreenButton, [this] { toggleFullScreen(); });
    add(themeButton, [this] { onThemeClicked(); });
    add(runtimeWebButton, [this] { onLiveCodingClicked(); });
    add(tapeRewindButton, [this] { transport.rewind(); });
    add(tapeStopButton, [this] { transport.stop(); });
    add(tapePlayButton, [this] { transport.play(); });
    add(tapeFastForwardButton, [this] { transport.fastForward(); });
    add(tapeRecordButton, [this] { transport.record(); });

    // This must follow the calls to add, which make every button visible.
    fullscreenButton.setVisible(options.offersFullScreen);
    runtimeWebButton.setVisible(options.allowsScripts);
    runtimeWebButton.setEnabled(options.allowsScripts);
    if (!options.allowsScripts)
        runtimeWebButton.setTooltip(juce::String("Runtime web editor is disabled in plugin wrappers. ") +
                                    kHowToEnableScripts);

    // The grid's icon only informs: it bypasses add, so it has no click action, and it stays
    // hidden until refresh sees a connection. The plain cursor replaces the pointing hand that the
    // button class sets.
    monomeStatusButton.setEnabled(false);
    monomeStatusButton.setMouseCursor(juce::MouseCursor::NormalCursor);
    addChildComponent(monomeStatusButton);
}

void HeaderButtons::add(FullBoundsShapeButton& button, std::function<void()> action) {
    // The interceptor is looked up at the time of the click, so the owner can set it after
    // construction. It has to be set before the first click, since calling an empty std::function
    // throws.
    button.onClick = [this, act = std::move(action)] {
        if (!onClickIntercept())
            act();
    };
    addAndMakeVisible(button);
}

void HeaderButtons::resized() {
    constexpr int kInset = 6;
    const int band = std::max(0, getHeight() - 2 * kInset);
    int x = kMargin;
    const auto place = [&](juce::Component& button, int side, int pitch) {
        // At a height of 42 the band is 30, so a button of 18 starts at y = 12 and the grid's icon
        // of 16 at y = 13.
        button.setBounds(x, (band - side) / 2 + kInset, side, side);
        x += pitch;
    };

    // Only a missing full-screen button gives up its place. The two after the theme button keep
    // theirs while hidden, so nothing shifts when the grid comes or goes.
    if (fullscreenButton.isVisible())
        place(fullscreenButton, kButtonSide, kLeftPitch);
    place(themeButton, kButtonSide, kLeftPitch);
    place(runtimeWebButton, kButtonSide, kLeftPitch);
    place(monomeStatusButton, kGridIconSide, kLeftPitch);

    // At a width of 840 the deck runs from 367 to 473. In a very narrow window it stops at the
    // left margin.
    x = std::max(kMargin, (getWidth() - kTapeDeckWidth) / 2);
    for (auto* button :
         {&tapeRewindButton, &tapeStopButton, &tapePlayButton, &tapeFastForwardButton, &tapeRecordButton})
        place(*button, kButtonSide, kTapePitch);
}

void HeaderButtons::refresh(const JuceMonomeHost::ConnectionState& grid,
                            const std::optional<juce::String>& liveCodingOff) {
    // Cheap enough to repeat, as show returns early when neither icon nor colour has changed.
    applyThemeToControls(liveCodingOff);
    syncStandaloneFullscreenButtonState();
    updateTapeTransportButtons();
    monomeStatusButton.setVisible(grid.connected);
    monomeStatusButton.setTooltip(gridStatusText(grid));
}

void HeaderButtons::toggleFullScreen() {
    // There is no peer until the component is in a window on the desktop.
    if (juce::ComponentPeer* window = getPeer())
        window->setFullScreen(!window->isFullScreen());
}

void HeaderButtons::syncStandaloneFullscreenButtonState() {
    // Asks the window itself and keeps no flag, so a change made by other means than this button
    // shows too.
    const bool isFullScreen = getPeer() && getPeer()->isFullScreen();
    fullscreenButton.show(isFullScreen ? icons.minimize : icons.maximize, look.palette().muted);
    fullscreenButton.setTooltip(isFullScreen ? "Exit full screen" : "Enter full screen");
}

void HeaderButtons::applyThemeToControls(const std::optional<juce::String>& liveCodingOff) {
    const juce::Colour muted = look.palette().muted;
    // The icon and tooltip name the theme that a click would bring, not the present one.
    const ThemeMode next = nextTheme(look.theme());
    themeButton.show(next == ThemeMode::smile ? icons.smile : next == ThemeMode::light ? icons.sun : icons.moon, muted);
    themeButton.setTooltip(juce::String("Switch to ") + themeName(next) + " mode");
    // Struck through and faint, for a server that could not start. The tooltip says why, and so does a click.
    runtimeWebButton.show(liveCodingOff ? icons.runtimeWebOff : icons.runtimeWeb,
                          liveCodingOff ? muted.withMultipliedAlpha(0.6f) : muted);
    // Where scripts are not allowed, the tooltip from the constructor has to stay.
    if (options.allowsScripts)
        runtimeWebButton.setTooltip(liveCodingOff.value_or(kOpenLiveCodingPage));
    monomeStatusButton.show(icons.grid, muted);
}

void HeaderButtons::updateTapeTransportButtons() {
    const ThemePalette palette = look.palette();
    const juce::Colour idle = palette.muted.withAlpha(0.82f);
    // One snapshot serves all five buttons. Record lights up in the alert colour, the others in
    // the foreground colour.
    const TapeTransport::Lamps lamps = transport.lamps();
    tapeRewindButton.show(icons.rewind, lamps.rewind ? palette.foreground : idle);
    tapeStopButton.show(icons.stop, lamps.stop ? palette.foreground : idle);
    tapePlayButton.show(icons.play, lamps.play ? palette.foreground : idle);
    tapeFastForwardButton.show(icons.fastForward, lamps.fastForward ? palette.foreground : idle);
    tapeRecordButton.show(icons.record, lamps.record ? palette.alert : idle);
}

} // namespace vorn::ui
