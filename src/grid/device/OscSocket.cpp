#include "grid/device/OscSocket.h"

#include <fcntl.h>

namespace vorn::monome {
namespace {

// A peer that never pauses must not keep the caller from its other work.
constexpr int kMaxDatagramsPerReceive = 256;

} // namespace

std::unique_ptr<OscSocket> OscSocket::bind(int port) {
    auto bound = std::make_unique<OscSocket>();
    auto& socket = bound->socket;

    // JUCE lets sockets share a port, where one would take the other's datagrams, and lets child processes keep them.
    socket.setEnablePortReuse(false);
    fcntl(socket.getRawSocketHandle(), F_SETFD, FD_CLOEXEC);

    if (!socket.bindToPort(port, kLoopbackAddress) || !bound->sender.connectToSocket(socket, kLoopbackAddress, port))
        return nullptr;
    return bound;
}

bool OscSocket::send(int toPort, const juce::OSCMessage& message) {
    return sender.sendToIPAddress(kLoopbackAddress, toPort, message);
}

bool OscSocket::receive(int timeoutMs, const std::function<void(const ReceivedOscMessage&)>& handler) {
    for (int received = 0; received < kMaxDatagramsPerReceive; ++received) {
        const int ready = socket.waitUntilReady(true, received == 0 ? timeoutMs : 0);
        if (ready <= 0)
            return ready == 0;
        const int length = std::max(socket.read(datagram.data(), static_cast<int>(datagram.size()), false), 0);
        if (const auto message = ReceivedOscMessage::decode({datagram.data(), static_cast<std::size_t>(length)}))
            handler(*message);
    }
    return true;
}

} // namespace vorn::monome
