/*
 * Sends JSON messages over a real connection and compares the replies with the exact text or
 * values expected. The fixture follows a message with a ping and takes what comes before the pong
 * as the answer, which relies on the server handling one connection's messages in order. Other
 * tests cover what is pushed: printed output goes to other pages too, while statuses and results
 * go to the sender. The last two call the message helpers directly, without a server.
 */
#include "server/Protocol.h"

#include "server/RunningServer.h"
#include "support/web/WebSocketClient.h"

#include <gmock/gmock.h>

#include <chrono>

namespace vorn::test {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

class Protocol : public testing::Test {
protected:
    /// Every reply to one message, as it stood on the wire. A ping marks where they end.
    std::vector<std::string> repliesTo(std::string_view payload) {
        // Only a binary frame can carry bytes that are not UTF-8, and otherwise the two kinds are alike.
        client.sendFrame(payload, WebSocketClient::Opcode::Binary);
        client.send({{"type", "ping"}, {"requestId", "end"}});

        std::vector<std::string> replies;
        // The end is recognised by its exact text: sorted keys, and a ts of 0 because the ping
        // sent none. If the form of a pong changes, this has to change with it, or the loop reads
        // past the end.
        for (std::string text; (text = client.receiveFrame().payload) != R"({"requestId":"end","ts":0,"type":"pong"})";)
            replies.push_back(text);
        return replies;
    }

    std::vector<std::string> labelsFor(json request) {
        // Sets the type and the id itself, so a test gives just the fields it is about.
        request.update({{"type", "completion_request"}, {"requestId", "c"}});
        client.send(request);
        const json response = client.receive();
        std::vector<std::string> labels;
        for (const json& item : response.at("items"))
            labels.push_back(item.at("label"));
        return labels;
    }

    // Declared before the client, so that it listens before the client connects and outlives it.
    RunningServer server;
    WebSocketClient client{server.port()};
};

// Replies are compared as text, so the keys must stand in alphabetical order, in which
// nlohmann::json writes them.
const std::string kRunning = R"({"requestId":"r","state":"running","type":"status"})";
const std::string kIdle = R"({"requestId":"r","state":"idle","type":"status"})";
const std::string kResult = R"({"ok":true,"requestId":"r","type":"result"})";

std::string helloAck(const std::string& version) {
    return R"({"capabilities":["run_segment","run_file","reset_vm","completion","clock","metro"],"protocolVersion":")" +
           version + R"(","runtimeVersion":"0.1.0","type":"hello_ack"})";
}

TEST_F(Protocol, AnswersEachCommandExactlyAndInOrder) {
    // A hello without a version is answered with 1, and otherwise gets its own back. An empty
    // filename falls back to run_file as the chunk's name, while the = in =song makes Lua use the
    // rest as it is. An empty requestId comes back in a status but is left out of an error.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {R"({"type":"hello","client":"test"})", {helloAck("1")}},
        {R"({"type":"hello","protocolVersion":"2"})", {helloAck("2")}},
        {R"({"type":"ping","requestId":"é\n"})", {R"({"requestId":"é\n","ts":0,"type":"pong"})"}},
        {R"({"type":"run_segment","requestId":"r","code":"return 1"})", {kRunning, kResult, kIdle}},
        {R"({"type":"reset_vm","requestId":"r"})",
         {R"({"requestId":"r","state":"resetting","type":"status"})", kResult, kIdle}},
        {R"x({"type":"run_file","requestId":"r","code":"local function f()\n error('no') end\nf()","filename":""})x",
         {kRunning,
          R"({"message":"[string \"run_file\"]:2: no","ok":false,"requestId":"r",)"
          R"("traceback":"[string \"run_file\"]:2: no\nstack traceback:\n\t[C]: in global 'error'\n)"
          R"(\t[string \"run_file\"]:2: in local 'f'\n\t[string \"run_file\"]:3: in main chunk","type":"error"})",
          kIdle}},
        {R"({"type":"run_segment","requestId":"","code":"(","filename":"=song"})",
         {R"({"requestId":"","state":"running","type":"status"})",
          R"({"message":"song:1: unexpected symbol near <eof>","ok":false,"type":"error"})",
          R"({"requestId":"","state":"idle","type":"status"})"}},
        {R"({"type":"completion_request","requestId":"r","code":"o.cr","cursor":{"column":5}})",
         {R"({"items":[{"kind":"function","label":"create"}],"requestId":"r","type":"completion_response"})"}},
    };
    for (const auto& [payload, replies] : cases)
        EXPECT_EQ(repliesTo(payload), replies) << payload;
}

TEST_F(Protocol, EchoesAPingsTimeAsAWholeNumber) {
    // A fraction is cut towards zero, a floating-point number too large for 64 bits stops at the
    // limit, and an unsigned integer wraps: UINT64_MAX becomes -1.
    const std::pair<json, std::int64_t> cases[] = {{1798289775123, 1798289775123},
                                                   {-2.9, -2},
                                                   {true, 1},
                                                   {UINT64_MAX, -1},
                                                   {1e300, INT64_MAX},
                                                   {-1e300, INT64_MIN}};
    for (const auto& [sent, echoed] : cases) {
        client.send({{"type", "ping"}, {"ts", sent}});
        // Comparing the dumped text also catches a 2 that is sent as 2.0.
        EXPECT_EQ(client.receive().at("ts").dump(), std::to_string(echoed)) << sent;
    }
}

TEST_F(Protocol, GivesABadMessageOneErrorAndGoesOn) {
    // Well formed although 100,000 levels deep, so it passes the parser and fails later for its
    // type. The opening brackets alone fail in the parser.
    const std::string deepArray = std::string(100'000, '[') + std::string(100'000, ']');
    const std::string typeError = "[json.exception.type_error";
    const struct {
        std::string payload, messageStart;
        // Null stands for an error without an id, which is what a message gets when its id is
        // missing, is not a string or could not be read.
        json requestId = nullptr;
    } cases[] = {
        {"", "invalid json: "},
        {R"({"type":"ping","requestId":"r")", "invalid json: "},
        {R"({"type":"ping"} x)", "invalid json: "},
        {R"({"type":"ping"/**/})", "invalid json: "},
        {R"({"type":"ping","ts":1e999})", "invalid json: "},
        {std::string(100'000, '['), "invalid json: "},
        {"\xff\xfe\x01", "[json.exception.type_error.316] invalid UTF-8"},
        {"null", typeError},
        {deepArray, typeError},
        {R"({"type":"ping","requestId":"r","ts":)" + deepArray + "}", typeError, "r"},
        {R"({"type":7,"requestId":"r"})", typeError, "r"},
        {R"({"type":"ping","requestId":7})", typeError},
        {R"({"type":"hello","protocolVersion":1})", typeError},
        {R"({"type":"run_file","requestId":"r","code":"","filename":null})", typeError, "r"},
        {R"({"type":"completion_request","requestId":"r","code":"","cursor":{"line":"1"}})", typeError, "r"},
        {R"({"type":"run_segment","code":""})", "missing or invalid string key: requestId"},
        {R"({"type":"run_segment","requestId":"r","code":1})", "missing or invalid string key: code", "r"},
        {R"({"type":"reset_vm"})", "missing or invalid string key: requestId"},
        {R"({"type":"PING","requestId":"r"})", "unknown command type", "r"},
        {"{}", "unknown command type"},
    };
    for (const auto& [payload, messageStart, requestId] : cases) {
        // Some payloads are 200,000 characters long, too much for a failure message.
        SCOPED_TRACE(payload.substr(0, 80));
        const auto replies = repliesTo(payload);
        ASSERT_EQ(replies.size(), 1u);
        const json error = json::parse(replies[0]);
        EXPECT_EQ(error.at("type"), "error");
        EXPECT_THAT(error.at("message").get<std::string>(), StartsWith(messageStart));
        EXPECT_EQ(error.value("requestId", json()), requestId);
    }
}

TEST_F(Protocol, ReadsTheCursorAndTheLimitOfACompletion) {
    const std::string code = "x = 1\nprint('é') o.ju";
    EXPECT_THAT(labelsFor({{"code", code}, {"cursor", {{"line", 2.7}, {"column", 1e300}}}}),
                ElementsAre("jump", "jumpn"));
    // Column 4 lies inside print, so that name is completed and not the o.ju at the end of the
    // line.
    EXPECT_THAT(labelsFor({{"code", code}, {"cursor", {{"line", 2}, {"column", 4}}}}), ElementsAre("print"));
    // A cursor that is no object is passed over, not refused. The limit is 4,294,967,299, and the
    // three labels expected are what its low 32 bits give.
    EXPECT_EQ(labelsFor({{"code", code}, {"cursor", "end"}, {"maxItems", (1LL << 32) + 3}}).size(), 3u);

    // With 100 more globals there are more than 64 names to offer, so the next count shows the
    // default limit.
    client.run("for i = 1, 100 do _G['many' .. i] = i end");
    EXPECT_EQ(labelsFor({{"code", ""}}).size(), 64u);
}

TEST_F(Protocol, ResetForgetsVariablesAndKeepsLoops) {
    client.run("x = 1; o.create()");
    repliesTo(R"({"type":"reset_vm","requestId":"r"})");
    // The # counts the list: the loop made before the reset is still there, while x is gone.
    EXPECT_THAT(client.run("print(x, #o.list())"), ElementsAre("nil\t1"));
}

TEST_F(Protocol, PushesOutputToEveryPageAndRepliesToTheSenderOnly) {
    WebSocketClient other(server.port());
    // Waits for an empty script to run, so this connection is established before the output it
    // should receive.
    other.run("");

    const auto replies = repliesTo(R"x({"type":"run_segment","requestId":"r","code":"print('a', 1)"})x");
    ASSERT_THAT(replies, ElementsAre(kRunning, StartsWith(R"({"source":"lua","stream":"stdout","text":"a\t1","ts":)"),
                                     kResult, kIdle));
    // An hour of tolerance still tells milliseconds since 1970 from seconds, and does not depend
    // on how fast the test runs.
    const auto unixTime = std::chrono::system_clock::now().time_since_epoch();
    EXPECT_NEAR(json::parse(replies[1]).at("ts"), unixTime / std::chrono::milliseconds(1), 3'600'000);

    other.send({{"type", "ping"}});
    // The printed line is the first frame and the pong the next, so no status or result of the
    // sender's run came between.
    EXPECT_EQ(other.receiveFrame().payload, replies[1]);
    EXPECT_EQ(other.receive().at("type"), "pong");
}

TEST_F(Protocol, PushesTheErrorsOfCallbacks) {
    // Level 0 keeps Lua from putting a position before the message. The byte that is not UTF-8
    // arrives as U+FFFD, and since no request caused the error, it carries no id.
    client.run(R"(metro.event.tick = function() error("bad \xff", 0) end; metro.start(1, 0.001, 1, 0))");
    EXPECT_EQ(client.receiveFrame().payload, "{\"message\":\"bad \uFFFD\",\"ok\":false,\"type\":\"error\"}");
    EXPECT_EQ(client.receive().at("message"), "metro.event.tick callback failed");
}

TEST_F(Protocol, SurvivesScriptTextThatIsNotUtf8) {
    // The bad byte is replaced by U+FFFD, while the zero byte and the é pass unchanged.
    EXPECT_THAT(client.run(R"(print("a\xffb\0é"))"), ElementsAre(std::string("a\uFFFDb") + '\0' + "é"));
    EXPECT_THAT(repliesTo(R"x({"type":"run_segment","requestId":"r","code":"error('\\xff')"})x"),
                ElementsAre(kRunning, AllOf(HasSubstr("invalid UTF-8"), HasSubstr(R"("requestId":"r")"))));
}

TEST(ProtocolMessages, CarryValuesOnlyWhenThereAreAny) {
    // An empty list leaves the key out altogether instead of sending an empty one.
    EXPECT_FALSE(zelk::makeResult("r", json::array()).contains("values"));
    EXPECT_EQ(zelk::makeResult("r", {{"id", 3}}).at("values").at("id"), 3);
}

TEST(ProtocolMessages, AreCommandsOnlyWhenTheyAreObjectsOfThatType) {
    EXPECT_TRUE(zelk::isCommand({{"type", "ping"}}, "ping"));
    EXPECT_FALSE(zelk::isCommand({{"type", "ping"}}, "hello"));
    // A bare string that equals the type is still no command.
    EXPECT_FALSE(zelk::isCommand("ping", "ping"));
}

} // namespace
} // namespace vorn::test
