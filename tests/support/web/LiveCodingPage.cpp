/*
 * Drives one browser tab with JavaScript snippets, passing each C++ value beside the script as
 * `argument`, so quotes in it cannot break the script. Keystrokes go to whatever has the focus.
 */
#include "support/web/LiveCodingPage.h"

namespace vorn::test {

LiveCodingPage::LiveCodingPage(int port) {
    tab.run("await page.goto(`http://127.0.0.1:${argument}/`)", port);
    waitForState("connected");
}

void LiveCodingPage::reload() {
    tab.run("await page.reload()");
    waitForState("connected");
}

void LiveCodingPage::type(const std::string& text) {
    tab.run("await page.keyboard.type(argument)", text);
}

void LiveCodingPage::press(const std::string& keys) {
    tab.run("await page.keyboard.press(argument)", keys);
}

// Control+End and Enter open a fresh line first, so the text already in the editor stays intact.
void LiveCodingPage::runLine(const std::string& code) {
    press("Control+End");
    press("Enter");
    type(code);
    press("Control+Enter");
}

// The exact match keeps a longer text that merely contains the state from ending the wait.
void LiveCodingPage::waitForState(const std::string& state) {
    tab.run("await page.getByRole('status').getByText(argument, { exact: true }).waitFor()", state);
}

void LiveCodingPage::waitForLine(const std::string& kind, const std::string& text) {
    tab.run(R"(await page.waitForFunction(({ kind, text }) =>
                   [...document.querySelectorAll(`.line.${kind}`)].some((line) => line.textContent.includes(text)),
                   argument))",
            {{"kind", kind}, {"text", text}});
}

// A list still marked disabled does not count. first() is needed because Playwright refuses to
// wait on a locator that matches several elements.
void LiveCodingPage::waitForCompletion(const std::string& label) {
    tab.run(R"js(const list = page.locator(".cm-tooltip-autocomplete:not(.cm-tooltip-autocomplete-disabled)");
                 await list.getByText(argument, { exact: true }).first().waitFor())js",
            label);
}

// Does not wait: call waitForLine() first if the output may still be on its way.
std::vector<std::string> LiveCodingPage::consoleLines(const std::string& kind) {
    return tab.run("return page.locator(`.line.${argument}`).allTextContents()", kind);
}

std::string LiveCodingPage::editorText() {
    return tab.run("return (await page.locator('.cm-line').allTextContents()).join('\\n')");
}

} // namespace vorn::test
