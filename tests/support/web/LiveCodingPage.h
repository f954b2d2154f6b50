#pragma once

#include "support/web/Browser.h"

#include <string>
#include <vector>

namespace vorn::test {

/// The live-coding page in a real browser, used as a performer uses it. What waits throws if it waits in vain.
class LiveCodingPage {
public:
    /// Opens the page at that port of 127.0.0.1, and waits until it is connected.
    explicit LiveCodingPage(int port);

    void reload();

    void type(const std::string& text);

    /// Presses a key or a chord, as Playwright names it: "Control+Enter".
    void press(const std::string& keys);

    /// Types a line at the end of the text, and runs it.
    void runLine(const std::string& code);

    /// Waits for the header to say "connected", "reconnecting", "running" or "resetting".
    void waitForState(const std::string& state);

    /// Waits for a console line of that kind, "stdout", "info" or "error", that contains the text.
    void waitForLine(const std::string& kind, const std::string& text);

    /// Waits until the name is on offer, and the list answers to keys.
    void waitForCompletion(const std::string& label);

    std::vector<std::string> consoleLines(const std::string& kind);
    std::string editorText();

    Browser& browser() { return tab; }

private:
    Browser tab;
};

} // namespace vorn::test
