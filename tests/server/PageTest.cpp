/*
 * Drives the live coding page with key presses against a server in the same process and checks
 * what the console and the editor show. The fixture starts the server and then opens the page on
 * its port. A separate WebSocket client looks at the same Lua state from outside, or changes it.
 */
#include "server/RunningServer.h"
#include "support/web/LiveCodingPage.h"
#include "support/web/WebSocketClient.h"

#include <gmock/gmock.h>

#include <optional>

namespace vorn::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::Not;

class Page : public testing::Test {
protected:
    void clearEditor() {
        page.press("Control+a");
        page.press("Delete");
    }

    std::optional<RunningServer> server{std::in_place};
    // Kept apart from the server, because one test destroys the server and starts another on the
    // same port. The order of the three members matters: each is built from the one before.
    const int port = server->port();
    LiveCodingPage page{port};
};

TEST_F(Page, RunsItsExampleAndThenTheLinesThatAreTyped) {
    page.press("Control+a");
    page.press("Control+Enter");
    page.waitForLine("stdout", "hello from VORN at 120");
    EXPECT_THAT(WebSocketClient(port).run("print(o.get(loop).rate, o.get(loop).playing)"), ElementsAre("-0.5\ttrue"));
    EXPECT_THAT(page.consoleLines("error"), IsEmpty());

    clearEditor();
    page.type("print('not this line')");
    // The tags have to appear as text, which shows that output is not taken for markup.
    page.runLine("answer = 6 * 7; print('<b>' .. answer .. '</b>')");
    page.waitForLine("stdout", "<b>42</b>");

    page.runLine("error('out of ' .. 'tape')");
    page.waitForLine("error", "editor:3: out of tape");

    page.press("Control+.");
    page.waitForLine("info", "reset");
    page.runLine("print('answer is ' .. tostring(answer))");
    page.waitForLine("stdout", "answer is nil");
    EXPECT_THAT(page.consoleLines("stdout"), Not(Contains("not this line")));
}

TEST_F(Page, CompletesNamesFromTheRunningState) {
    WebSocketClient(port).run("drums = { snare = 1, kick = 2 }");
    clearEditor();

    // Counted in characters, the column would fall short of the name.
    page.type("x = '♪♪♪♪♪' .. drums.sn");
    page.waitForCompletion("snare");
    page.press("Tab");
    EXPECT_EQ(page.editorText(), "x = '♪♪♪♪♪' .. drums.snare");
}

TEST_F(Page, KeepsTheTextThroughAReloadAndReconnectsAfterARestart) {
    clearEditor();
    // The two halves are joined only when the script runs, so the console line cannot be confused
    // with the source.
    page.type("print('still' .. ' here')");
    page.reload();
    EXPECT_EQ(page.editorText(), "print('still' .. ' here')");

    server.reset();
    page.waitForState("reconnecting");
    page.press("Control+Enter");
    page.waitForLine("error", "not connected");

    server.emplace(port);
    page.waitForState("connected");
    page.press("Control+Enter");
    page.waitForLine("stdout", "still here");
}

TEST_F(Page, StaysUsableWhileAScriptPrintsWithoutEnd) {
    clearEditor();
    page.runLine("for n = 1, math.maxinteger do print('line', n) end");
    page.waitForState("running");
    // Five digits mean that the count has reached at least 10000, far beyond the 500 lines that
    // the console may hold.
    page.browser().run("await page.waitForFunction(() => /line\\s\\d{5}/.test(document.body.textContent))");

    page.type(" -- typed meanwhile");
    EXPECT_THAT(page.editorText(), EndsWith("typed meanwhile"));
    EXPECT_LE(page.consoleLines("stdout").size(), 500u);
}

} // namespace
} // namespace vorn::test
