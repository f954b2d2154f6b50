#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <functional>

namespace zelk {

/// Accepts TCP connections on 127.0.0.1, on the thread that runs the event loop.
///
/// asio's own accept leaves sockets open across exec, and marking them afterwards would race with a script's
/// os.execute. Here they are close-on-exec from their first moment.
class Listener {
public:
    using AcceptHandler = std::function<void(asio::ip::tcp::socket)>;

    /// Throws RuntimeStartError. Port 0 takes any free port.
    Listener(asio::io_context& eventLoop, int port, AcceptHandler handler);

    int port() const { return boundPort; }
    void close();

private:
    void listen(int port);
    void awaitConnection();
    void acceptConnection();

    asio::ip::tcp::acceptor acceptor;
    asio::steady_timer retryTimer;
    AcceptHandler onAccepted;
    int boundPort = 0;
};

} // namespace zelk
