#pragma once

#include "editor/header/FullBoundsShapeButton.h"
#include "editor/header/TapeTransport.h"
#include "editor/style/EditorLookAndFeel.h"
#include "editor/style/Icons.h"
#include "grid/device/JuceMonomeHost.h"

#include <functional>
#include <optional>

namespace vorn::ui {

/// The tooltip of the grid's icon.
juce::String gridStatusText(const JuceMonomeHost::ConnectionState& grid);

/// The icons along the top of the window: full screen, theme, live coding and the grid on the left, the tape deck in
/// the middle. Clicks between them go to the loops underneath.
class HeaderButtons final : public juce::Component {
public:
    static constexpr int kHeight = 42;

    struct Options {
        bool offersFullScreen = false;
        bool allowsScripts = false;
    };

    HeaderButtons(TapeTransport& transport, const EditorLookAndFeel& look, const Icons& icons, Options options);

    /// Every tick: follows the theme, the window, the loops, the grid, and whether live coding is off, and why.
    void refresh(const JuceMonomeHost::ConnectionState& grid, const std::optional<juce::String>& liveCodingOff);

    /// Asked first on every click, and returns true to keep it.
    std::function<bool()> onClickIntercept;
    std::function<void()> onThemeClicked;
    std::function<void()> onLiveCodingClicked;

    void resized() override;

private:
    void add(FullBoundsShapeButton& button, std::function<void()> action);
    void toggleFullScreen();
    void syncStandaloneFullscreenButtonState();
    void applyThemeToControls(const std::optional<juce::String>& liveCodingOff);
    void updateTapeTransportButtons();

    TapeTransport& transport;
    const EditorLookAndFeel& look;
    const Icons& icons;
    const Options options;
    FullBoundsShapeButton fullscreenButton{"standalone-fullscreen"};
    FullBoundsShapeButton themeButton{"theme-toggle"};
    FullBoundsShapeButton runtimeWebButton{"runtime-web"};
    FullBoundsShapeButton monomeStatusButton{"monome-status"};
    FullBoundsShapeButton tapeRewindButton{"tape-rewind", "Rewind"};
    FullBoundsShapeButton tapeStopButton{"tape-stop", "Stop (press again for start)"};
    FullBoundsShapeButton tapePlayButton{"tape-play", "Play"};
    FullBoundsShapeButton tapeFastForwardButton{"tape-fast-forward", "Fast Forward"};
    FullBoundsShapeButton tapeRecordButton{"tape-record", "Record"};
};

} // namespace vorn::ui
