#pragma once

#include "support/Subprocess.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

class WebSocketClient;

struct ApplicationSettings {
    /// Plays through a JACK server of its own. Without one the loops take every command, but stand still.
    bool withAudio = false;
    /// The input has been unmuted, if the application has not run before.
    bool withInput = false;
    /// Leaves a newcomer's help overlay to open by itself. Otherwise it has been dismissed, if no settings exist yet.
    bool withHelp = false;
    /// Its live-coding server is up, and says when the window has handled what was sent to it. Without one, the test
    /// waits a while instead, and can evaluate nothing.
    bool withLiveCoding = true;
    /// Each as NAME=value.
    std::vector<std::string> environment = {};
    /// Pressed the moment the window has the keyboard, before anything has been waited for.
    std::string firstKeys = {};
    /// What the scale and the size in `environment` make of the editor.
    int width = 840;
    int height = 760;
};

/// The built stand-alone application, at full scale unless it is told otherwise, played with real key and mouse events.
/// It needs a display, keeps its files in the test's sandbox, and throws when it cannot do as it is told. Points are
/// relative to the editor.
///
/// Events arrive in their own time: follow them with `waitUntil` on what they should bring about.
class StandaloneApplication {
public:
    using Point = juce::Point<int>;
    static constexpr int kWidth = 840;
    static constexpr int kHeight = 760;
    /// Not the usual one, where the user's own VORN may be listening.
    static constexpr int kScriptPort = 27321;

    /// Returns once the editor is on the screen and has the keyboard.
    explicit StandaloneApplication(const ApplicationSettings& settings = {});
    ~StandaloneApplication();

    /// Keys go by their X names, with spaces between them: "n", "Up Up", "shift+space", "F2".
    void press(const std::string& keys);
    void keyDown(const std::string& key);
    void keyUp(const std::string& key);
    void type(const std::string& text);

    void moveTo(Point point);
    /// Never taken for the second half of a double click.
    void click(Point point);
    void doubleClick(Point point);
    void drag(Point from, Point to);

    /// Gives the keyboard back to the window, as after a dialog.
    void focus();

    /// Options > Audio/MIDI Settings, chosen from the window's title bar. Returns the dialog's window.
    std::string openAudioSettings();
    /// By the close box in the title bar that the window manager gives it.
    static void clickCloseBox(const std::string& dialog);
    /// Whether any window of that title is on the screen.
    static bool isShowing(const std::string& title);

    /// The editor alone. With VORN_TEST_SCREENSHOTS set to a folder, one that has a name is also kept there.
    juce::Image screenshot(const std::string& name = {}) const;

    /// Asks the live-coding server for the value of a Lua expression, such as "#o.list()" or "o.get(1).playing".
    std::string evaluate(const std::string& expression);
    double number(const std::string& expression) { return std::stod(evaluate(expression)); }
    /// Waits for an expression to be true, and returns false if it is not in time.
    [[nodiscard]] bool becomes(const std::string& condition);

    std::string log() const { return process->output(); }

    bool isOnScreen() const { return findWindow().has_value(); }

    /// Closes the window, and returns the exit code.
    int quit();
    /// The halves of `quit`.
    void closeWindow();
    int waitForExit();

    void sendSignal(int signal) { process->sendSignal(signal); }

    /// The name of the JACK server that `withAudio` starts.
    static std::string jackName();

    /// Where the application keeps its performance between runs.
    static juce::File performanceFile();
    /// What the application left at its last quit, for `setStateInformation`.
    static juce::MemoryBlock savedState();

private:
    void xdotool(const std::string& words) const;
    std::string moveCommand(Point point) const;
    static std::optional<std::string> findWindow(const std::string& title = "VORN");
    void findEditor();
    std::optional<Point> findOrigin() const;
    Point editorOrigin() const;
    void endClickSequence();

    std::optional<Subprocess> jackServer;
    std::optional<Subprocess> process;
    std::unique_ptr<WebSocketClient> scripts;
    std::string window;
    juce::Rectangle<int> editorSize;
    bool hasLiveCoding;
    std::uint32_t lastClickMs = 0;
};

} // namespace vorn::test
