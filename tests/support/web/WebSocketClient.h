#pragma once

#include "support/web/Socket.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

/// A client of the live-coding server on 127.0.0.1. It frames its own bytes (RFC 6455), so that it can misbehave too.
class WebSocketClient {
public:
    enum class Opcode : std::uint8_t { Text = 1, Binary = 2, Close = 8 };

    struct Frame {
        Opcode opcode;
        std::string payload;
    };

    /// Connects and shakes hands, with an Origin header if one is given.
    explicit WebSocketClient(int port, const std::optional<std::string>& origin = {});

    /// The HTTP status that answered the handshake: 101 if the websocket is open.
    int handshakeStatus() const { return status; }

    void send(const nlohmann::json& message);
    void sendFrame(std::string_view payload, Opcode opcode = Opcode::Text);

    nlohmann::json receive();
    Frame receiveFrame();

    /// Sends Lua to be run, without waiting for it.
    void startRun(const std::string& code);

    /// What the server sends up to and including the next "idle" status.
    std::vector<nlohmann::json> receiveUntilIdle();

    /// Runs Lua and returns the lines that it printed. Throws the script's error if it fails.
    std::vector<std::string> run(const std::string& code);

    Socket& socket() { return connection; }

private:
    Socket connection;
    int status = 0;
};

} // namespace vorn::test
