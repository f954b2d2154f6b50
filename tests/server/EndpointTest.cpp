/*
 * Tests the server at the level of sockets, HTTP requests and WebSocket frames: which origins may
 * connect, what a malformed request or frame gets back, what a client that does not read is sent,
 * and whether a child process inherits a socket. Each test starts its own server. Several disturb
 * one connection and then show, with another one or with a ping, that the server still answers.
 */
#include "server/RunningServer.h"
#include "support/web/Http.h"
#include "support/web/WebSocketClient.h"

#include <gmock/gmock.h>

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

constexpr int kSwitchingProtocols = 101;
constexpr int kForbidden = 403;

TEST(Endpoint, LetsNoOtherSiteOpenAWebsocket) {
    const RunningServer server;
    const std::string port = std::to_string(server.port());
    // An origin must match scheme, host and port exactly, and a client that sends none is let in.
    // With port 8080, the case with a digit added asks for 80800, so a comparison of the beginning
    // alone would accept it.
    const std::pair<std::optional<std::string>, int> cases[] = {
        {std::nullopt, kSwitchingProtocols},
        {"http://127.0.0.1:" + port, kSwitchingProtocols},
        {"http://localhost:" + port, kSwitchingProtocols},
        {"http://example.com", kForbidden},
        {"http://example.com:" + port, kForbidden},
        {"null", kForbidden},
        {"", kForbidden},
        {"http://127.0.0.1", kForbidden},
        {"http://127.0.0.1:" + std::to_string(server.port() + 1), kForbidden},
        {"http://127.0.0.1:" + port + "0", kForbidden},
        {"http://localhost.example.com:" + port, kForbidden},
        {"http://127.0.0.1:" + port + ".example.com", kForbidden},
        {"https://127.0.0.1:" + port, kForbidden},
    };
    for (const auto& [origin, status] : cases)
        EXPECT_EQ(WebSocketClient(server.port(), origin).handshakeStatus(), status) << origin.value_or("no origin");
}

TEST(Endpoint, GoesOnAfterBrokenRequests) {
    const RunningServer server;
    // This request stops in the middle of a header and stays open during the others, so they also
    // show that a half-sent request holds up nobody.
    Socket unfinished = Socket::connectTo(server.port());
    unfinished.write("GET / HTTP/1.1\r\nHo");

    const std::string requests[] = {
        "\x16\x03\x01\xff\xfe\r\n\r\n",
        "GET /\r\n\r\n",
        "GET / HTTP/1.1\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: here:99999999999999999999\r\n\r\n",
        "POST / HTTP/1.1\r\nHost: here\r\nContent-Length: -1\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: here\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: x\r\n\r\n",
    };
    for (const std::string& request : requests) {
        Socket socket = Socket::connectTo(server.port());
        socket.write(request);
        EXPECT_THAT(socket.readToEnd(), StartsWith("HTTP/1.1 4")) << request;
    }

    unfinished.vanish();
    EXPECT_EQ(httpRequest(server.port(), "/").status, 200);
}

TEST(Endpoint, ClosesAWebsocketThatBreaksTheRulesAndNoOther) {
    using namespace std::string_literals;
    const RunningServer server;
    WebSocketClient bystander(server.port());

    // The s suffix keeps the zero bytes: made from a plain literal, a string would end at the
    // first of them.
    const std::pair<std::string, int> cases[] = {
        {"\x81\x81\0\0\0\0\xff"s, 1007},                     // Text that is not UTF-8.
        {"\x82\xff\0\0\0\0\x01\xe8\x48\x01\0\0\0\0"s, 1009}, // Announces 32,000,001 bytes.
        {"\xff\xff\xff\xff\xff\xff\xff\xff"s, 1002},         // No frame at all.
    };
    for (const auto& [bytes, closeStatus] : cases) {
        WebSocketClient client(server.port());
        client.socket().write(bytes);
        const auto [opcode, payload] = client.receiveFrame();
        ASSERT_EQ(opcode, WebSocketClient::Opcode::Close);
        // The status is the first two bytes, high byte first: 0x03 and 0xEF give 768 + 239 = 1007.
        // Without the casts, a signed char would make 0xEF negative and spoil the result.
        EXPECT_EQ(std::uint8_t(payload.at(0)) << 8 | std::uint8_t(payload.at(1)), closeStatus);
    }
    EXPECT_THAT(bystander.run("print('here')"), ElementsAre("here"));
}

TEST(Endpoint, SkipsOutputForAPageThatDoesNotReadAndTellsIt) {
    constexpr int kLines = 150;
    const RunningServer server;
    WebSocketClient stalled(server.port());
    WebSocketClient reader(server.port());

    reader.run("line = ('x'):rep(256 * 1024)");
    for (int line = 0; line < kLines; ++line) {
        reader.startRun("print(line)");
        // The keys are sorted, which puts the type last, so the end of the text tells the kind of
        // message without parsing 256 KiB.
        for (const char* type : {"status", "console", "result", "status"})
            ASSERT_THAT(reader.receiveFrame().payload, EndsWith(type + std::string("\"}")));
    }

    // By now 150 lines of 256 KiB, 37.5 MiB in all, have been printed without this client reading.
    // The pong marks the end of what was kept for it.
    stalled.send({{"type", "ping"}});
    int received = 0;
    std::string message;
    // Counts the lines that arrived whole. The notice is a console message too, and its small size
    // ends the loop: after 100 lines it has to speak of 50.
    while ((message = stalled.receiveFrame().payload).ends_with("console\"}") && message.size() > 1024)
        ++received;
    const std::string notice = nlohmann::json::parse(message).value("text", "");
    EXPECT_THAT(notice, StartsWith(std::to_string(kLines - received) + " lines skipped"));
    EXPECT_EQ(stalled.receive().at("type"), "pong");
}

TEST(Endpoint, LeavesNoSocketToAChildProcess) {
    const RunningServer server;
    WebSocketClient client(server.port());

    // The kernel's table of TCP sockets gives the inodes of those on our port, and the shell looks for them in itself.
    const auto found = client.run("local port = " + std::to_string(server.port()) + R"lua(
        local descriptors = io.popen("ls -l /proc/$$/fd/"):read("a")
        for row in io.lines("/proc/net/tcp") do
          local inode = row:match(("^%%s*%%d+: %%x+:%04X"):format(port) .. ("%s+%S+"):rep(7) .. "%s+([1-9]%d*)")
          if inode then print(descriptors:find("socket:[" .. inode .. "]", 1, true) and "inherited" or "closed") end
        end)lua");
    // The pattern looks at the local address, so the client's own end, which has the port as its
    // remote address, is not listed.
    EXPECT_THAT(found, ElementsAre("closed", "closed")) << "the listening socket and the connection";
}

} // namespace
} // namespace vorn::test
