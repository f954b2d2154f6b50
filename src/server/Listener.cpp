#include "server/Listener.h"

#include "server/RuntimeStartError.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>

namespace zelk {
namespace {

using asio::ip::tcp;

constexpr int kBacklog = 4096;
constexpr std::chrono::milliseconds kRetryDelay{50};

RuntimeStartError makeRuntimeStartError(const std::error_code& error, const std::string& stage) {
    const auto code = error.value() == EADDRINUSE ? RuntimeStartErrorCode::AddressInUse : RuntimeStartErrorCode::Other;
    return {code, "runtime start failed during " + stage + ": " + error.message()};
}

template <typename Steps>
void runStartStage(const std::string& stage, Steps steps) {
    try {
        steps();
    } catch (const std::system_error& failure) {
        throw makeRuntimeStartError(failure.code(), stage);
    }
}

/// Gives the result of socket() or accept4() to its asio owner, or tells why there is nothing to own.
template <typename Socket>
std::error_code adopt(Socket& socket, int descriptor) {
    if (descriptor < 0)
        return {errno, std::generic_category()};
    std::error_code error;
    socket.assign(tcp::v4(), descriptor, error);
    if (error)
        ::close(descriptor);
    return error;
}

} // namespace

Listener::Listener(asio::io_context& eventLoop, int port, AcceptHandler handler)
    : acceptor(eventLoop), retryTimer(eventLoop), onAccepted(std::move(handler)) {
    runStartStage("listen", [&] { listen(port); });
    runStartStage("start_accept", [&] {
        acceptor.non_blocking(true);
        awaitConnection();
    });
}

void Listener::close() {
    std::error_code ignored;
    acceptor.close(ignored);
}

void Listener::listen(int port) {
    if (port < 0 || port > std::numeric_limits<std::uint16_t>::max())
        throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    if (const auto error = adopt(acceptor, ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)))
        throw std::system_error(error);

    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind({asio::ip::address_v4::loopback(), static_cast<std::uint16_t>(port)});
    acceptor.listen(kBacklog);
    boundPort = acceptor.local_endpoint().port();
}

void Listener::awaitConnection() {
    acceptor.async_wait(tcp::acceptor::wait_read, [this](const std::error_code&) { acceptConnection(); });
}

void Listener::acceptConnection() {
    if (!acceptor.is_open())
        return;

    tcp::socket socket(acceptor.get_executor());
    if (adopt(socket, ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC))) {
        // With no descriptor left the connection stays pending, and trying again at once would spin.
        retryTimer.expires_after(kRetryDelay);
        retryTimer.async_wait([this](const std::error_code&) { awaitConnection(); });
        return;
    }
    awaitConnection();

    // A run is answered with several small frames, and Nagle's algorithm would hold the later ones for 40 ms.
    std::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    onAccepted(std::move(socket));
}

} // namespace zelk
