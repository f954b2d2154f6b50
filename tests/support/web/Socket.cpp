/*
 * Wraps a descriptor in buffered, blocking reads and complete writes. Bytes from the peer collect
 * in `received`, and `consumed` marks how far callers have read, so whatever arrives beyond one
 * read serves the next. The reads refill the buffer through receiveMore(), which drops the
 * consumed part first; an offset into the buffer is therefore stale after a refill.
 */
#include "support/web/Socket.h"

#include "support/WaitUntil.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace vorn::test {
namespace {

// With a timeout set on the socket, EAGAIN means that time ran out, so it is reported as
// ETIMEDOUT.
[[noreturn]] void fail(const char* operation) {
    throw std::system_error(errno == EAGAIN ? ETIMEDOUT : errno, std::generic_category(), operation);
}

} // namespace

Socket Socket::connectTo(int port, const std::string& address) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        throw std::invalid_argument("not a numeric address: " + address);
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> peer(found, freeaddrinfo);

    // The Socket owns the descriptor before connect() runs, so a failure there still closes it.
    Socket socket(::socket(peer->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0), kPatience);
    if (connect(socket.descriptor, peer->ai_addr, peer->ai_addrlen) != 0)
        fail("connect");
    return socket;
}

Socket::Socket(int openDescriptor, std::chrono::milliseconds patience) : descriptor(openDescriptor) {
    // Rounds up to whole seconds: 300 ms becomes 1 s, where rounding down would give 0, which
    // turns the timeout off.
    const timeval timeout{std::chrono::ceil<std::chrono::seconds>(patience).count(), 0};
    for (const int option : {SO_RCVTIMEO, SO_SNDTIMEO})
        setsockopt(descriptor, SOL_SOCKET, option, &timeout, sizeof timeout);
}

Socket::Socket(Socket&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)), received(std::move(other.received)), consumed(other.consumed) {}

Socket::~Socket() {
    if (descriptor >= 0)
        close(descriptor);
}

void Socket::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE.
        // send() may take only part of the bytes, hence the loop.
        const auto sent = send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0)
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        else if (errno != EINTR)
            fail("send");
    }
}

std::string Socket::read(std::size_t byteCount) {
    while (received.size() - consumed < byteCount)
        requireMore();
    return received.substr(std::exchange(consumed, consumed + byteCount), byteCount);
}

// Searches again from `consumed` after each refill, as a delimiter can be split between two
// chunks. With "200 OK\r\nHost" buffered, "\r\n" yields "200 OK" and leaves "Host".
std::string Socket::readUntil(std::string_view delimiter) {
    while (received.find(delimiter, consumed) == std::string::npos)
        requireMore();
    std::string text = read(received.find(delimiter, consumed) - consumed);
    consumed += delimiter.size();
    return text;
}

std::string Socket::readToEnd() {
    while (receiveMore()) {
    }
    return read(received.size() - consumed);
}

void Socket::vanish() {
    // Lingering for zero seconds makes close() reset the connection rather than end it in order.
    const linger resetAtOnce{1, 0};
    setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &resetAtOnce, sizeof resetAtOnce);
    close(std::exchange(descriptor, -1));
}

bool Socket::receiveMore() {
    received.erase(0, std::exchange(consumed, 0));
    char chunk[1 << 16];
    const auto count = TEMP_FAILURE_RETRY(recv(descriptor, chunk, sizeof chunk, 0));
    // A reset counts as the end of the stream, like an orderly close.
    if (count < 0 && errno != ECONNRESET)
        fail("recv");
    if (count <= 0)
        return false;
    received.append(chunk, static_cast<std::size_t>(count));
    return true;
}

void Socket::requireMore() {
    if (!receiveMore())
        throw std::runtime_error("the peer ended the connection");
}

// A refusal or a timeout gives false, but an address that is not numeric still throws
// std::invalid_argument.
bool isListening(int port, const std::string& address) {
    try {
        Socket::connectTo(port, address);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace vorn::test
