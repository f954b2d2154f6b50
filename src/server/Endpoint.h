#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelk {

/// Names a websocket connection without keeping it alive.
using ConnectionHandle = std::weak_ptr<void>;

/// The answer to a plain HTTP request, as views of text that outlives it.
struct HttpResponse {
    int status = 0;
    std::string_view contentType;
    std::string_view cacheControl; ///< Not sent when empty.
    std::string_view body;
};

/// HTTP and websockets on one port of 127.0.0.1, with a thread of its own that does all the reading and writing.
///
/// Of browser pages, only those that it served itself may open a websocket. No child process inherits its sockets.
/// This header stays C++17, as its source file must.
class Endpoint {
public:
    /// Called on the I/O thread.
    struct Handlers {
        std::function<void(ConnectionHandle sender, std::string payload)> onMessage;
        std::function<HttpResponse(std::string_view target)> onHttp;

        /// The message that tells a connection how many broadcasts it missed.
        std::function<std::string(std::size_t count)> describeMissedBroadcasts;
    };

    /// Listens and starts the thread, or throws RuntimeStartError. Port 0 takes any free port.
    Endpoint(int port, Handlers handlers);

    /// Stops listening, says goodbye to every connection, joins the thread and closes every socket.
    ~Endpoint();

    int port() const;

    /// Queues a text frame, which is dropped if the connection has ended. Any thread; never waits.
    void send(ConnectionHandle connection, std::string text);

    /// Queues a text frame for every connection, except one that has megabytes still to read. Any thread; never waits.
    void broadcast(std::string text);

private:
    class Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace zelk
