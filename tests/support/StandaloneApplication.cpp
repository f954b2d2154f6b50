/*
 * Runs the built application as a child process and plays it through `xdotool`, with every command
 * a short-lived program whose failure throws. Construction goes in a fixed order: the JACK server,
 * the settings files, the application, its window, and last the keyboard. `window` holds the X id
 * that the later commands aim at, and points given relative to the editor are shifted by an origin
 * worked out from the window's geometry. Scripts travel over one WebSocket connection, which
 * `focus` also uses to learn that the application has caught up.
 */
#include "support/StandaloneApplication.h"

#include "support/WaitUntil.h"
#include "support/web/Socket.h"
#include "support/web/WebSocketClient.h"

#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace vorn::test {
namespace {

/// Several of the editor's ticks.
constexpr std::chrono::milliseconds kEditorTicks{100};

void require(bool condition, const std::string& complaint) {
    if (!condition)
        throw std::runtime_error(complaint);
}

std::string outputOf(std::vector<std::string> command) {
    // A copy is run, so `command` still has its name for the complaint.
    const Outcome outcome = runProgram(command);
    require(outcome.succeeded, command.front() + " failed: " + outcome.output);
    return outcome.output;
}

juce::File fileIn(const char* folderVariable, const char* path) {
    return juce::File(std::getenv(folderVariable)).getChildFile(path);
}

// A file that is already there stays as it is, so what an earlier run saved survives a restart.
// `create` also makes the folders above the file.
void writeUnlessPresent(const juce::File& file, const char* text) {
    if (!file.exists())
        require(file.create().wasOk() && file.replaceWithText(text), "Settings could not be written.");
}

} // namespace

StandaloneApplication::StandaloneApplication(const ApplicationSettings& settings)
    : editorSize(settings.width, settings.height), hasLiveCoding(settings.withLiveCoding) {
    if (settings.withAudio) {
        jackServer.emplace(std::vector<std::string>{"jackd", "--no-realtime", "--name", jackName(), "-d", "dummy"});
        // The server needs a moment before clients can join it, so the application is not started
        // until it answers. `jack_wait` gives up after 60 seconds, within the two minutes that
        // `runProgram` allows.
        outputOf({"jack_wait", "--server", jackName(), "--wait", "--timeout", "60"});
    }
    if (!settings.withHelp)
        writeUnlessPresent(fileIn("VORN_SETTINGS_DIR", "ui-settings.json"), R"({"show_help_on_startup": false})");
    if (settings.withInput)
        writeUnlessPresent(fileIn("HOME", ".config/VORN.settings"),
                           R"(<PROPERTIES><VALUE name="shouldMuteInput" val="0"/></PROPERTIES>)");

    // `env` sets these for the child alone and then becomes the application, so signals and the
    // exit code are the application's own.
    std::vector<std::string> command = {"env", "ALSA_CONFIG_PATH=/dev/null", "JACK_DEFAULT_SERVER=" + jackName(),
                                        "VORN_UI_SCALE=1", "VORN_ZELK_RUNTIME_PORT=" + std::to_string(kScriptPort)};
    // These must stand after the defaults and before the program: `env` lets the later of two
    // settings win, so "VORN_UI_SCALE=2" replaces the 1 above, and words after the program would
    // be its arguments.
    command.insert(command.end(), settings.environment.begin(), settings.environment.end());
    command.push_back(VORN_APPLICATION);
    process.emplace(command);
    if (!settings.firstKeys.empty()) {
        // `xdotool` ends the id with a newline, which `findWindow` has cut off, so it is put back
        // for the comparison.
        require(waitUntil([this] {
                    window = findWindow().value_or("");
                    return !window.empty() && runProgram({"xdotool", "getwindowfocus"}).output == window + "\n";
                }),
                "The application's window never had the keyboard:\n" + log());
        press(settings.firstKeys);
    }
    // This sets `window`, which `focus` needs.
    findEditor();
    focus();
}

// Defined here, where WebSocketClient is a complete type, as its unique_ptr requires. Members go
// in reverse order: the script connection, then the application, then the JACK server that it
// plays through.
StandaloneApplication::~StandaloneApplication() = default;

std::optional<std::string> StandaloneApplication::findWindow(const std::string& title) {
    // The name is a regular expression, and the anchors make it match whole titles only. Several
    // windows give one id per line, of which the first is taken: "123\n456\n" becomes "123".
    const Outcome search = runProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    return search.succeeded ? std::optional(search.output.substr(0, search.output.find('\n'))) : std::nullopt;
}

bool StandaloneApplication::isShowing(const std::string& title) {
    return findWindow(title).has_value();
}

// Works out where the editor's top left corner lies in the window. A window of 848 by 800 around
// an editor of 840 by 760 has a frame of 4, which leaves 800 - 760 - 4 = 36 above the editor, so
// the origin is (4, 36). A negative result means that the window is too small to hold the editor,
// and gives nothing.
std::optional<StandaloneApplication::Point> StandaloneApplication::findOrigin() const {
    const Outcome geometry = runProgram({"xdotool", "getwindowgeometry", "--shell", window});
    if (!geometry.succeeded)
        return std::nullopt;
    // The output has lines such as "WIDTH=848". The number ends at the first character that is no
    // digit, and a missing name reads as 0.
    const auto value = [text = juce::String(geometry.output)](const char* name) {
        return text.fromFirstOccurrenceOf(name, false, false).getIntValue();
    };
    // The title bar and any notice are above the editor, and the frame is as thick below it as at its sides.
    const int frame = (value("WIDTH=") - editorSize.getWidth()) / 2;
    const Point origin(frame, value("HEIGHT=") - editorSize.getHeight() - frame);
    return origin.x >= 0 && origin.y >= 0 ? std::optional(origin) : std::nullopt;
}

StandaloneApplication::Point StandaloneApplication::editorOrigin() const {
    // The window passes through sizes of its own while it opens, so the editor's place is read at each use.
    const std::optional<Point> origin = findOrigin();
    require(origin.has_value(), "The window has lost the editor's size:\n" + log());
    return *origin;
}

void StandaloneApplication::findEditor() {
    // The window is on the screen a moment before it has its size, and may take more than one on the way.
    const bool appeared = waitUntil([this] {
        window = findWindow().value_or("");
        const std::optional<Point> origin = window.empty() ? std::nullopt : findOrigin();
        std::this_thread::sleep_for(kEditorTicks);
        // Two equal readings, 100 ms apart, count as settled; one alone could be a size on the
        // way.
        return origin.has_value() && findOrigin() == origin;
    });
    require(appeared, "The application opened no window of the editor's size:\n" + log());
}

void StandaloneApplication::focus() {
    // `--sync` returns only when the window is active, so what follows finds it with the keyboard.
    // The script's answer below is thrown away: only its arrival matters.
    xdotool("windowactivate --sync " + window);
    // A script runs on the message thread, so its answer comes after the events that are waiting there.
    if (hasLiveCoding)
        evaluate("#o.list()");
    else
        std::this_thread::sleep_for(3 * kEditorTicks);
}

std::string StandaloneApplication::openAudioSettings() {
    constexpr const char* kTitle = "Audio/MIDI Settings";
    // The Options button at the left of the title bar opens a menu below it, with the settings at its top.
    xdotool("mousemove --window " + window + " 38 14 click 1");
    std::this_thread::sleep_for(3 * kEditorTicks);
    xdotool("mousemove --window " + window + " 115 23 click 1");
    std::string dialog;
    require(waitUntil([&] { return !(dialog = findWindow(kTitle).value_or("")).empty(); }),
            "The settings did not open:\n" + log());
    return dialog;
}

void StandaloneApplication::clickCloseBox(const std::string& dialog) {
    // The window manager places a new window a moment after it appears.
    juce::String geometry;
    // A click aimed at a dialog that is still moving would miss, so two readings 100 ms apart must
    // agree. The last one stays in `geometry` for the sums below.
    require(waitUntil([&] {
                const juce::String before = outputOf({"xdotool", "getwindowgeometry", "--shell", dialog});
                std::this_thread::sleep_for(kEditorTicks);
                return (geometry = outputOf({"xdotool", "getwindowgeometry", "--shell", dialog})) == before;
            }),
            "The dialog does not stand still.");
    const auto value = [&](const char* name) {
        return geometry.fromFirstOccurrenceOf(name, false, false).getIntValue();
    };
    // The frame's extents are left, right, top and bottom; the close box sits at the right end of the top one.
    juce::StringArray extents;
    // From "... = 4, 4, 24, 4" this leaves four numbers, and the third, 24, is the height of the
    // title bar.
    extents.addTokens(
        juce::String(outputOf({"xprop", "-id", dialog, "_NET_FRAME_EXTENTS"})).fromFirstOccurrenceOf("=", false, false),
        ",", "");
    const int top = extents[2].getIntValue();
    // The click is in screen coordinates, because the frame lies outside the dialog's own window.
    // With X=100 and WIDTH=500, x is 588.
    const int x = value("X=") + value("WIDTH=") - 12, y = value("Y=") - top - top / 2;
    outputOf({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void StandaloneApplication::xdotool(const std::string& words) const {
    std::vector<std::string> command = {"xdotool"};
    // Words are split at spaces, so no argument may contain one. Without the trim, the space that
    // ends a `moveCommand` would add an empty argument.
    for (const juce::String& word : juce::StringArray::fromTokens(juce::String(words).trim(), false))
        command.push_back(word.toStdString());
    outputOf(command);
}

void StandaloneApplication::press(const std::string& keys) {
    xdotool("key " + keys);
}

void StandaloneApplication::keyDown(const std::string& key) {
    xdotool("keydown " + key);
}

void StandaloneApplication::keyUp(const std::string& key) {
    xdotool("keyup " + key);
}

// Bypasses `xdotool()` to keep the text in one piece with its spaces. After "--", text that begins
// with a dash is not read as an option.
void StandaloneApplication::type(const std::string& text) {
    outputOf({"xdotool", "type", "--", text});
}

// Ends in a space so that another command can follow in the same run. With the editor at (4, 36),
// the point (10, 20) becomes "14 56 ".
std::string StandaloneApplication::moveCommand(Point point) const {
    const Point inWindow = editorOrigin() + point;
    return "mousemove --window " + window + " " + std::to_string(inWindow.x) + " " + std::to_string(inWindow.y) + " ";
}

void StandaloneApplication::moveTo(Point point) {
    xdotool(moveCommand(point));
}

// After a click at 1000 ms this returns at 1850 ms or later, and at once if that time has passed.
// Each mouse gesture calls it first and notes its own end in `lastClickMs`.
void StandaloneApplication::endClickSequence() {
    constexpr std::uint32_t kLongerThanADoubleClickMs = 850;
    juce::Time::waitForMillisecondCounter(lastClickMs + kLongerThanADoubleClickMs);
}

void StandaloneApplication::click(Point point) {
    endClickSequence();
    xdotool(moveCommand(point) + "click 1");
    lastClickMs = juce::Time::getMillisecondCounter();
}

void StandaloneApplication::doubleClick(Point point) {
    endClickSequence();
    // One run makes both clicks, 10 ms apart, so starting a second program cannot pull them apart.
    xdotool(moveCommand(point) + "click --repeat 2 --delay 10 1");
    lastClickMs = juce::Time::getMillisecondCounter();
}

void StandaloneApplication::drag(Point from, Point to) {
    endClickSequence();
    // The stop half way gives the application a move with the button held before the pointer
    // reaches the end.
    xdotool(moveCommand(from) + "mousedown 1 " + moveCommand((from + to) / 2) + moveCommand(to) + "mouseup 1");
    lastClickMs = juce::Time::getMillisecondCounter();
}

juce::Image StandaloneApplication::screenshot(const std::string& name) const {
    // Removed on return, after the image has been loaded from it.
    const TemporaryDirectory scratch;
    const char* keptIn = name.empty() ? nullptr : std::getenv("VORN_TEST_SCREENSHOTS");
    const std::string file = keptIn ? std::filesystem::path(keptIn) / (name + ".png") : scratch / "editor.png";
    const Point origin = editorOrigin();
    const juce::String crop =
        juce::String::formatted("%dx%d+%d+%d", editorSize.getWidth(), editorSize.getHeight(), origin.x, origin.y);
    // The crop reads like "840x760+4+36", and `+repage` drops that offset from the picture that is
    // written.
    outputOf({"import", "-silent", "-window", window, "-crop", crop.toStdString(), "+repage", "-quality", "10",
              "PNG24:" + file});
    return juce::ImageFileFormat::loadFrom(juce::File(file));
}

std::string StandaloneApplication::evaluate(const std::string& expression) {
    // The connection is opened at the first use and then kept.
    if (!scripts) {
        require(waitUntil([] { return isListening(kScriptPort); }), "The live-coding server is not up:\n" + log());
        scripts = std::make_unique<WebSocketClient>(kScriptPort);
    }
    // `tostring` turns numbers, booleans and nil alike into text that can be printed. The argument
    // must be an expression, since it lands inside a call.
    return scripts->run("print(tostring(" + expression + "))").at(0);
}

bool StandaloneApplication::becomes(const std::string& condition) {
    // Only the boolean counts: an expression that gives 1 never becomes true here.
    return waitUntil([&] { return evaluate(condition) == "true"; });
}

int StandaloneApplication::quit() {
    closeWindow();
    return waitForExit();
}

void StandaloneApplication::closeWindow() {
    // The key goes to whatever has the keyboard, which could be a dialog.
    focus();
    // The window manager turns this key into a request to close the window that has the focus.
    press("alt+F4");
}

int StandaloneApplication::waitForExit() {
    require(waitUntil([this] { return process->exitCode().has_value(); }), "The application did not quit:\n" + log());
    return *process->exitCode();
}

std::string StandaloneApplication::jackName() {
    // The process id keeps test programs that run side by side on servers of their own.
    return "vorn-test-" + std::to_string(getpid());
}

juce::File StandaloneApplication::performanceFile() {
    return fileIn("VORN_SETTINGS_DIR", "performance.state");
}

juce::MemoryBlock StandaloneApplication::savedState() {
    juce::MemoryBlock state;
    require(performanceFile().loadFileAsData(state), "The application saved no state.");
    return state;
}

} // namespace vorn::test
