// websocketpp is not valid C++20, so this is the only file that sees it, and it is compiled as C++17.
#include "server/Endpoint.h"

#include "server/Listener.h"

#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include <map>
#include <thread>

namespace zelk {
namespace {

using Server = websocketpp::server<websocketpp::config::asio>;

// A script can print faster than a page reads, and without a bound the difference would fill the host's memory.
constexpr std::size_t kMaxUnsentBytes = 8 << 20;

constexpr int kDefaultHttpPort = 80;

bool isOwnOrigin(const std::string& origin, int port) {
    const std::string portSuffix = port == kDefaultHttpPort ? "" : ":" + std::to_string(port);
    return origin == "http://127.0.0.1" + portSuffix || origin == "http://localhost" + portSuffix;
}

} // namespace

class Endpoint::Impl {
public:
    Impl(int port, Handlers endpointHandlers)
        : handlers(std::move(endpointHandlers)),
          listener(eventLoop, port, [this](asio::ip::tcp::socket socket) { serve(std::move(socket)); }) {
        server.clear_access_channels(websocketpp::log::alevel::all);
        server.clear_error_channels(websocketpp::log::elevel::all);
        server.init_asio(&eventLoop);
        installHandlers();
        ioThread = std::thread([this] { runEventLoop(); });
    }

    ~Impl() { stop(); }

    int port() const { return listener.port(); }

    void send(ConnectionHandle handle, std::string text) {
        asio::post(eventLoop, [this, handle = std::move(handle), text = std::move(text)] {
            if (const auto found = connections.find(handle); found != connections.end())
                write(found->second, text);
        });
    }

    void broadcast(std::string text) {
        asio::post(eventLoop, [this, text = std::move(text)] {
            for (auto& [handle, client] : connections) {
                if (client.connection->get_buffered_amount() > kMaxUnsentBytes)
                    ++client.missedBroadcasts;
                else
                    write(client, text);
            }
        });
    }

    void stop() {
        if (!ioThread.joinable())
            return;
        asio::post(eventLoop, [this] { shutDown(); });
        ioThread.join();
    }

private:
    struct Client {
        Server::connection_ptr connection;
        std::size_t missedBroadcasts = 0;
    };

    void installHandlers() {
        server.set_validate_handler([this](ConnectionHandle handle) { return admit(*connectionOf(handle)); });
        server.set_http_handler([this](ConnectionHandle handle) { onHttp(*connectionOf(handle)); });
        server.set_open_handler([this](ConnectionHandle handle) { connections[handle] = {connectionOf(handle)}; });
        server.set_close_handler([this](ConnectionHandle handle) { connections.erase(handle); });
        server.set_message_handler([this](ConnectionHandle handle, Server::message_ptr message) {
            handlers.onMessage(std::move(handle), std::move(message->get_raw_payload()));
        });
    }

    Server::connection_ptr connectionOf(const ConnectionHandle& handle) { return server.get_con_from_hdl(handle); }

    void runEventLoop() {
        while (!eventLoop.stopped()) {
            try {
                eventLoop.run();
            } catch (const std::exception&) {
                // The connection whose handler threw is lost. The others go on, and so does the host.
            }
        }
    }

    void serve(asio::ip::tcp::socket socket) {
        if (const auto connection = server.get_connection()) {
            connection->get_raw_socket() = std::move(socket);
            connection->start();
        }
    }

    /// Any site can ask a browser to connect here, but the browser then names that site in the Origin header.
    bool admit(Server::connection_type& connection) const {
        const auto& headers = connection.get_request().get_headers();
        const auto origin = headers.find("Origin");
        if (origin == headers.end() || isOwnOrigin(origin->second, port()))
            return true;
        connection.set_status(websocketpp::http::status_code::forbidden);
        return false;
    }

    void onHttp(Server::connection_type& connection) const {
        const HttpResponse response = handlers.onHttp(connection.get_resource());
        connection.set_status(static_cast<websocketpp::http::status_code::value>(response.status));
        connection.replace_header("Content-Type", std::string(response.contentType));
        if (!response.cacheControl.empty())
            connection.replace_header("Cache-Control", std::string(response.cacheControl));
        connection.set_body(std::string(response.body));
    }

    void write(Client& client, const std::string& text) const {
        if (client.missedBroadcasts > 0)
            client.connection->send(handlers.describeMissedBroadcasts(std::exchange(client.missedBroadcasts, 0)));
        client.connection->send(text);
    }

    void shutDown() {
        // Queued first, so that the loop ends whatever happens below; it does not wait for pages to answer.
        asio::post(eventLoop, [this] { eventLoop.stop(); });
        listener.close();
        for (const auto& [handle, client] : std::exchange(connections, {})) {
            std::error_code ignored;
            client.connection->close(websocketpp::close::status::going_away, "shutdown", ignored);
        }
    }

    const Handlers handlers;
    asio::io_context eventLoop;
    Server server;
    Listener listener;
    std::map<ConnectionHandle, Client, std::owner_less<>> connections; ///< Open websockets. I/O thread only.
    std::thread ioThread;
};

Endpoint::Endpoint(int port, Handlers handlers) : impl(std::make_unique<Impl>(port, std::move(handlers))) {}

Endpoint::~Endpoint() = default;

int Endpoint::port() const {
    return impl->port();
}

void Endpoint::send(ConnectionHandle connection, std::string text) {
    impl->send(std::move(connection), std::move(text));
}

void Endpoint::broadcast(std::string text) {
    impl->broadcast(std::move(text));
}

} // namespace zelk
