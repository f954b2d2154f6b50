/*
 * Speaks the client side of a websocket over one Socket, from the HTTP upgrade to JSON messages.
 * Sending goes from send() through sendFrame(), which writes header, masking key and payload;
 * receive() parses what receiveFrame() takes off the stream. run() builds on both: it sends code,
 * then collects messages until the server reports idle. Replies are not matched to requests, so
 * read each run to its idle before starting the next.
 */
#include "support/web/WebSocketClient.h"

#include "support/web/Http.h"

#include <stdexcept>

namespace vorn::test {
namespace {

constexpr std::uint8_t kFinalFragment = 0x80;
constexpr std::uint8_t kMasked = 0x80;
constexpr std::uint8_t kLengthIn2Bytes = 126;
constexpr std::uint8_t kLengthIn8Bytes = 127;

// A client must mask what it sends, and a key of zeros leaves the payload as it is.
constexpr std::string_view kMaskingKey{"\0\0\0\0", 4};

// Fills from the last byte backwards: 300 in 2 bytes gives 01 2C.
std::string toBigEndian(std::uint64_t value, std::size_t byteCount) {
    std::string bytes(byteCount, 0);
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte, value >>= 8)
        *byte = static_cast<char>(value);
    return bytes;
}

std::uint64_t fromBigEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    // Without the cast, a byte from 0x80 up could be sign-extended and overwrite the higher bits.
    for (const char byte : bytes)
        value = value << 8 | static_cast<std::uint8_t>(byte);
    return value;
}

// Uses the shortest form that fits: 125 gives FD, 300 gives FE 01 2C, and 65536 gives FF and eight
// length bytes.
std::string encodeMaskedLength(std::size_t length) {
    if (length < kLengthIn2Bytes)
        return toBigEndian(kMasked | length, 1);
    if (length <= UINT16_MAX)
        return toBigEndian(kMasked | kLengthIn2Bytes, 1) + toBigEndian(length, 2);
    return toBigEndian(kMasked | kLengthIn8Bytes, 1) + toBigEndian(length, 8);
}

} // namespace

WebSocketClient::WebSocketClient(int port, const std::optional<std::string>& origin)
    : connection(Socket::connectTo(port)) {
    connection.write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                     "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                     "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\n" +
                     (origin ? "Origin: " + *origin + "\r\n" : "") + "\r\n");
    // A refusal does not throw here, so check handshakeStatus() before exchanging frames. Frames
    // that arrive along with the head stay buffered in the connection.
    status = readHttpHead(connection).status;
}

void WebSocketClient::send(const nlohmann::json& message) {
    sendFrame(message.dump());
}

void WebSocketClient::sendFrame(std::string_view payload, Opcode opcode) {
    std::string frame = toBigEndian(kFinalFragment | static_cast<std::uint8_t>(opcode), 1);
    connection.write(frame.append(encodeMaskedLength(payload.size())).append(kMaskingKey).append(payload));
}

// Throws on anything but a text frame, a Close included.
nlohmann::json WebSocketClient::receive() {
    const Frame frame = receiveFrame();
    if (frame.opcode != Opcode::Text)
        throw std::runtime_error("expected a text frame, and got: " + frame.payload);
    return nlohmann::json::parse(frame.payload);
}

WebSocketClient::Frame WebSocketClient::receiveFrame() {
    // The XOR also exposes fragments: 0x81 becomes Text, while 0x01, without the final bit,
    // becomes 0x81 and matches no Opcode.
    const auto opcode = static_cast<Opcode>(fromBigEndian(connection.read(1)) ^ kFinalFragment);
    auto length = fromBigEndian(connection.read(1));
    // 126 and 127 are not lengths themselves; they announce one in the next 2 or 8 bytes.
    if (length >= kLengthIn2Bytes)
        length = fromBigEndian(connection.read(length == kLengthIn2Bytes ? 2 : 8));
    return {opcode, connection.read(length)};
}

void WebSocketClient::startRun(const std::string& code) {
    send({{"type", "run_segment"}, {"requestId", "run"}, {"code", code}});
}

std::vector<nlohmann::json> WebSocketClient::receiveUntilIdle() {
    std::vector<nlohmann::json> messages;
    do
        messages.push_back(receive());
    while (messages.back().value("state", "") != "idle");
    return messages;
}

std::vector<std::string> WebSocketClient::run(const std::string& code) {
    startRun(code);
    std::vector<std::string> printed;
    // Everything up to idle is read before an error is thrown, so the connection is ready for
    // another run. Lines printed before the error are lost to the caller.
    for (const nlohmann::json& message : receiveUntilIdle()) {
        if (message.at("type") == "error")
            throw std::runtime_error(message.at("message").get<std::string>());
        if (message.at("type") == "console")
            printed.push_back(message.at("text"));
    }
    return printed;
}

} // namespace vorn::test
