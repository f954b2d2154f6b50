/*
 * Covers the life of the server: where it listens, how a start fails, in what order scripts are
 * handled, and what becomes of a running or queued script when it stops. Files in a temporary
 * folder serve as signals between the test and Lua, in both directions: a script waits for one to
 * appear, or creates one to show that it ran or that its state was closed.
 */
#include "server/RuntimeServer.h"

#include "server/RunningServer.h"
#include "support/TemporaryDirectory.h"
#include "support/WaitUntil.h"
#include "support/web/WebSocketClient.h"

#include <gmock/gmock.h>

#include <fstream>
#include <optional>

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

/// Lua that does not return until the file exists.
std::string waitFor(const std::filesystem::path& file) {
    // io.open gives nil while the file is missing, so the loop spins. The long brackets let the
    // path stand without escaping.
    return "repeat until io.open([[" + file.string() + "]])";
}

TEST(RuntimeServer, ListensOnTheIpv4LoopbackAddressOnly) {
    zelk::RuntimeServer server({});
    for (const char* host : {"0.0.0.0", "::1", "127.0.0.2", "LOCALHOST", ""})
        EXPECT_THAT([&] { server.start(host, 0); },
                    ThrowsMessage<std::runtime_error>(StrEq("runtime must bind on loopback only")));

    server.start("localhost", 0);
    const int port = server.port();
    // The host is not even checked now, or this would throw as above.
    server.start("a second start does nothing", 0);

    EXPECT_TRUE(isListening(port, "127.0.0.1"));
    EXPECT_FALSE(isListening(port, "127.0.0.2"));
    EXPECT_FALSE(isListening(port, "::1"));
}

TEST(RuntimeServer, TellsAPortInUseFromOtherFailures) {
    const RunningServer first;
    // 65536 is one more than the largest port number. The constructor starts the server, so both
    // failures come out of it as exceptions.
    const std::tuple<int, bool, std::string> cases[] = {
        {first.port(), true, "runtime start failed during listen: Address already in use"},
        {65536, false, "runtime start failed during listen: Invalid argument"},
    };
    for (const auto& [port, isInUse, message] : cases) {
        try {
            const RunningServer second(port);
            ADD_FAILURE() << "started on port " << port;
        } catch (const zelk::RuntimeStartError& error) {
            EXPECT_EQ(error.isAddressInUse(), isInUse);
            EXPECT_EQ(error.what(), message);
        }
    }
}

TEST(RuntimeServer, HandlesWhatArrivesDuringALongRunAfterwardsAndInOrder) {
    const TemporaryDirectory folder;
    const RunningServer server;
    WebSocketClient slow(server.port());
    WebSocketClient quick(server.port());

    slow.startRun(waitFor(folder / "go") + "; order = 'slow'");
    // Until this arrives, the slow script might not have begun, and the quick ones could get ahead
    // of it.
    ASSERT_EQ(slow.receive().at("state"), "running");
    for (const std::string step : {"1", "2", "3"})
        quick.startRun("order = order .. " + step);

    // Its replies are now owed to nobody.
    slow.socket().vanish();
    std::ofstream(folder / "go").close();

    // Each of the three queued runs ends with an idle status, so reading them shows that the
    // vanished client did not hold up the queue.
    for (int step = 0; step < 3; ++step)
        quick.receiveUntilIdle();
    EXPECT_THAT(quick.run("print(order)"), ElementsAre("slow123"));
}

TEST(RuntimeServer, StopsWhileAScriptRunsAwayAndDropsWhatIsQueued) {
    // Lua cannot interrupt the last three: those the server leaves to run.
    const std::pair<const char*, bool> runaways[] = {
        {"print('off') while true do end", true},
        {"while true do print('off') end", true},
        {"print('off') while true do pcall(function() while true do end end) end", true},
        {"clock.run(function() clock.sleep(0) print('off') while true do end end)", true},
        {"print('off') debug.sethook() while true do end", true},
        {"debug.sethook(function() print('off') while true do end end, '', 1)", false},
        {"setmetatable({}, { __gc = function() print('off') while true do end end }) collectgarbage()", false},
        {"print('off') string.rep('a', 1e6):find('.-.-.-b')", false},
    };
    // Catching errors with pcall or clearing the debug hook does not save a script: those cases
    // still have to end.
    for (const auto& [runaway, ends] : runaways) {
        SCOPED_TRACE(runaway);
        const TemporaryDirectory folder;
        RunningServer server;
        const int port = server.port();
        WebSocketClient client(port);
        Socket handshakeUnderWay = Socket::connectTo(port);

        client.startRun(runaway);
        // Once off has arrived, the script is known to be running, so the stop cannot come before
        // it.
        while (client.receive().value("text", "") != "off") {
        }
        // This one waits in the queue behind the runaway. If it ever ran, it would leave the file.
        client.startRun("io.open([[" + (folder / "ran").string() + "]], 'w')");
        // The first stop tells whether the script ended. The second returns true even after one
        // that could not end it.
        EXPECT_EQ(server.stop(), ends);
        EXPECT_TRUE(server.stop());

        EXPECT_NO_THROW(client.socket().readToEnd());
        EXPECT_NO_THROW(handshakeUnderWay.readToEnd());
        EXPECT_FALSE(std::filesystem::exists(folder / "ran"));
        EXPECT_NO_THROW(RunningServer{port}) << "the port is free again";
    }
}

TEST(RuntimeServer, LeavesAScriptThatItCannotStopToEndAndCloseItsStateByItself) {
    const TemporaryDirectory folder;
    const std::string go = (folder / "go").string(), closed = (folder / "closed").string();
    std::optional<RunningServer> server(std::in_place);
    WebSocketClient client(server->port());
    // The variable kept is global, so its finaliser does not run before the Lua state closes. The
    // hook goes on calling o.list() after the server is destroyed, so what that call needs has to
    // live as long as the Lua state.
    client.startRun("kept = setmetatable({}, { __gc = function() io.open([[" + closed + "]], 'w'):close() end }) " +
                    "debug.sethook(function() print('off') repeat o.list() until io.open([[" + go + "]]) end, '', 1)");
    while (client.receive().value("text", "") != "off") {
    }
    EXPECT_FALSE(server->stop());
    server.reset();
    // The script still waits for the go file, so its state cannot have been closed yet, although
    // the server object is gone.
    EXPECT_FALSE(std::filesystem::exists(closed));

    std::ofstream(go).close();
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(closed); }));
}

TEST(RuntimeServer, LetsFinalisersPrintAsTheLuaStateCloses) {
    const TemporaryDirectory folder;
    {
        const RunningServer server;
        WebSocketClient(server.port())
            .run("kept = setmetatable({}, { __gc = function() print('bye') io.open([[" + (folder / "closed").string() +
                 "]], 'w'):close() end })");
    }
    // The finaliser creates the file after it prints, so the file shows that the print returned
    // without an error.
    EXPECT_TRUE(std::filesystem::exists(folder / "closed"));
}

} // namespace
} // namespace vorn::test
