/*
 * Answers a grid client over UDP from a listener thread, while the test's thread sends keys and
 * inspects what arrived. The constructor points the process-wide grid search at the daemon socket,
 * which announces the devices; the client then talks to the grid socket and names its own port
 * there. That port, the LED levels and the message counts are shared by both threads under one
 * mutex.
 */
#include "support/SerialOscStandIn.h"

#include "grid/device/GridTransport.h"
#include "support/WaitUntil.h"

namespace vorn::test {

using monome::kQuadSide;
using monome::ReceivedOscMessage;

SerialOscStandIn::SerialOscStandIn(Setup setupToPlay) : setup(std::move(setupToPlay)) {
    monome::GridSearch::processDefault() = {.serialOscPort = daemonPort(), .deviceDirectory = {}};
    // Started last, once the sockets are bound. The listener is also the last member, so it is
    // stopped and joined before the sockets and the mutex it uses are destroyed.
    listener = std::jthread([this](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            daemon->receive(0, [this](const auto& message) { answerAsDaemon(message); });
            grid->receive(2, [this](const auto& message) { answerAsGrid(message); });
        }
    });
}

SerialOscStandIn::~SerialOscStandIn() {
    monome::GridSearch::processDefault() = previousSearch;
}

void SerialOscStandIn::key(int x, int y, bool pressed) {
    send({"/monome/grid/key", x, y, pressed ? 1 : 0});
}

// Only the notice is sent; the grid socket stays open and goes on answering.
void SerialOscStandIn::unplug() {
    send({"/serialosc/remove", juce::String(setup.grid.id)});
}

// Uses the port from the client's latest /sys/port message, so the client must have connected
// first.
void SerialOscStandIn::send(const juce::OSCMessage& message) {
    const std::scoped_lock lock(mutex);
    grid->send(clientPort, message);
}

void SerialOscStandIn::sendBytes(std::string_view datagram) {
    const std::scoped_lock lock(mutex);
    juce::DatagramSocket().write(monome::kLoopbackAddress, clientPort, datagram.data(),
                                 static_cast<int>(datagram.size()));
}

bool SerialOscStandIn::awaitDelivery() {
    const auto roundTrip = [this] {
        // Read before sending, so that a quick answer is not missed. The mutex is not held across
        // the round trip, because the listener needs it to count the answer.
        const int before = receivedCount("/sys/info");
        send(juce::OSCMessage("/serialosc/add"));
        return waitUntil([&] { return receivedCount("/sys/info") > before; });
    };
    // The client answers before it hands on the keys that came with the question.
    return roundTrip() && roundTrip();
}

int SerialOscStandIn::level(int x, int y) const {
    const std::scoped_lock lock(mutex);
    return levels.contains({x, y}) ? levels.at({x, y}) : -1;
}

int SerialOscStandIn::receivedCount(const std::string& address) const {
    const std::scoped_lock lock(mutex);
    return received.contains(address) ? received.at(address) : 0;
}

void SerialOscStandIn::answerAsDaemon(const ReceivedOscMessage& message) {
    // The mutex is not recursive, so replies under this lock go straight through the sockets and
    // not through send.
    const std::scoped_lock lock(mutex);
    ++received[message.address];
    if (message.address != "/serialosc/list" || message.types != "si")
        return;

    const auto announce = [&](const Device& device, int port) {
        daemon->send(message.intAt(1), {"/serialosc/device", juce::String(device.id), juce::String(device.type), port});
    };
    // The others come first, so the client hears of the silent devices before the one that
    // answers.
    for (const auto& device : setup.others)
        announce(device, silent->port());
    announce(setup.grid, grid->port());
}

void SerialOscStandIn::answerAsGrid(const ReceivedOscMessage& message) {
    const std::scoped_lock lock(mutex);
    ++received[message.address];
    if (message.address == "/sys/port") {
        clientPort = message.intAt(0);
    } else if (message.address == "/sys/info") {
        // The reply goes to the port named in the question, which need not be the clientPort
        // stored above.
        grid->send(message.intAt(0), {"/sys/prefix", juce::String(setup.prefix)});
        grid->send(message.intAt(0), {"/sys/id", juce::String(setup.grid.id)});
        grid->send(message.intAt(0), {"/sys/size", setup.size.cols, setup.size.rows});
    } else if (message.address.ends_with("/grid/led/level/map")) {
        showQuad(message);
    } else if (message.address.ends_with("/grid/led/level/all")) {
        for (auto& [key, level] : levels)
            level = message.intAt(0);
    }
}

// The first two arguments are the quad's corner and the rest its levels, row by row. With a side
// of 8 and the corner at (8, 0), key 10 is argument 12 and lands on (10, 1). The caller holds the
// mutex.
void SerialOscStandIn::showQuad(const ReceivedOscMessage& message) {
    for (int key = 0; key < kQuadSide * kQuadSide; ++key)
        levels[{message.intAt(0) + key % kQuadSide, message.intAt(1) + key / kQuadSide}] = message.intAt(2 + key);
}

} // namespace vorn::test
