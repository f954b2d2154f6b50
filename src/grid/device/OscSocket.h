#pragma once

#include "grid/device/ReceivedOscMessage.h"

#include <juce_osc/juce_osc.h>

namespace vorn::monome {

inline constexpr const char* kLoopbackAddress = "127.0.0.1";

/// A UDP socket that speaks OSC on the loopback address. One thread may send while another receives.
class OscSocket {
public:
    /// Null when the port is taken. Port 0 is any free one.
    static std::unique_ptr<OscSocket> bind(int port);

    int port() const { return socket.getBoundPort(); }

    bool send(int toPort, const juce::OSCMessage& message);

    /// Waits for a datagram, for ever if the timeout is negative, then hands over the well-formed messages that have
    /// arrived. False when the socket has failed.
    bool receive(int timeoutMs, const std::function<void(const ReceivedOscMessage&)>& handler);

private:
    juce::DatagramSocket socket;
    juce::OSCSender sender;
    std::array<char, 65536> datagram;
};

} // namespace vorn::monome
