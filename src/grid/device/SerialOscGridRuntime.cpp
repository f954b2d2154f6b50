/*
 * Finds a grid through the serialosc daemon, shakes hands with it, then passes its keys on and
 * sends it LED levels. connect() runs these steps in order, repeating the requests until the
 * answers have changed the peer state. Incoming messages go through oscMessageReceived(), which
 * only records what they say; discover(), shakeHands() and poll() act on the record. An active
 * peer has a socket, and disconnect() drops both.
 */
#include "grid/device/SerialOscGridRuntime.h"

#include "grid/device/GridLog.h"
#include "grid/device/WorkerTiming.h"

#include <random>

using namespace vorn::monome;

namespace {

constexpr int kFirstReceivePort = 20000;
constexpr int kLastReceivePort = 59999;
constexpr int kBindAttempts = 64;
constexpr int kHighestPort = 65535;

// Any local program can announce grids, and must not be able to fill the host's memory with them.
constexpr std::size_t kMaxDiscoveredGrids = 64;

constexpr std::chrono::milliseconds kAnswerTimeout{2000};
constexpr std::chrono::milliseconds kAskInterval{250};
constexpr int kStopCheckIntervalMs = 4;

/// Anything that serialosc serves is a grid, unless it is an arc, which has encoders and no keys.
bool isGridType(const juce::String& type) {
    return type.containsNonWhitespaceChars() && !type.containsIgnoreCase("arc");
}

bool isLegalInOscAddress(char character) {
    return character > ' ' && character <= '~' && std::string_view("#*,?[]{}").find(character) == std::string::npos;
}

// A bare cast would turn -1 into 4294967295; here it becomes 0.
unsigned coordinateOf(std::int32_t value) {
    return static_cast<unsigned>(std::max(value, 0));
}

} // namespace

std::optional<GridDeviceInfo> SerialOscGridRuntime::connect(std::stop_token stop) {
    // A grid left over in the peer state would count as found at once.
    disconnect();
    if (!openSocket() || !discover(stop) || !shakeHands(stop)) {
        disconnect();
        return std::nullopt;
    }
    // clear() sends only to an active peer, so this comes first. Its result is ignored: a clear
    // that is not sent does not undo the connection.
    peer.active = true;
    clear();
    return GridDeviceInfo{.devicePath = "serialosc:" + peer.chosen.id,
                          .serial = peer.chosen.id,
                          .friendlyName = peer.chosen.type,
                          .protocol = "serialosc",
                          .rows = peer.size.rows,
                          .cols = peer.size.cols};
}

// The key handler stays, and serves the next connection too.
void SerialOscGridRuntime::disconnect() {
    socket.reset();
    peer = {};
}

void SerialOscGridRuntime::setKeyHandler(KeyHandler handler) {
    keyHandler = std::move(handler);
}

bool SerialOscGridRuntime::poll(int timeoutMs) {
    if (!peer.active)
        return false;

    // Keys may have been queued during the handshake already. With something to handle, the socket
    // is drained but not waited on.
    const bool hasNews = !peer.pendingKeys.empty() || peer.rescanRequested || peer.activeRemoved;
    const bool socketWorks = receive(hasNews ? 0 : timeoutMs);

    // The daemon notifies once for each request, so the request is renewed.
    if (std::exchange(peer.rescanRequested, false)) {
        askDaemon("/serialosc/notify");
        sendToActiveDevice({"/sys/info", socket->port()});
    }
    // The queue is moved out first, so a handler that disconnects does not destroy the keys being
    // walked through. Keys that came before a removal or a socket failure are still delivered.
    for (const auto& key : std::exchange(peer.pendingKeys, {}))
        if (keyHandler)
            keyHandler(key.x, key.y, key.down);
    return socketWorks && !peer.activeRemoved;
}

bool SerialOscGridRuntime::sendLevelMap8x8(unsigned xOffset, unsigned yOffset, const QuadLevels& levels) {
    auto message = ledMessage("/grid/led/level/map");
    message.addInt32(static_cast<std::int32_t>(xOffset));
    message.addInt32(static_cast<std::int32_t>(yOffset));
    for (const int level : levels)
        message.addInt32(std::min(level, kMaxLedLevel));
    return peer.active && sendToActiveDevice(message);
}

bool SerialOscGridRuntime::clear() {
    auto message = ledMessage("/grid/led/level/all");
    message.addInt32(0);
    return peer.active && sendToActiveDevice(message);
}

bool SerialOscGridRuntime::openSocket() {
    std::random_device random;
    std::uniform_int_distribution ports(kFirstReceivePort, kLastReceivePort);
    for (int attempt = 0; attempt < kBindAttempts && !socket; ++attempt)
        socket = OscSocket::bind(ports(random));
    if (!socket) {
        logGrid("serialosc receiver bind failed");
        logGrid("serialosc setup failed");
    }
    return socket != nullptr;
}

bool SerialOscGridRuntime::discover(const std::stop_token& stop) {
    const char* failure = "serialosc discovery timed out";
    bool askedBefore = false;
    const auto ask = [&] {
        const bool notifySent = askDaemon("/serialosc/notify");
        const bool listSent = askDaemon("/serialosc/list");
        // Both requests have to go out the first time. Later failures are passed over, and the
        // wait goes on until its time is up.
        if (std::exchange(askedBefore, true) || (notifySent && listSent))
            return true;
        failure = notifySent ? "serialosc list request failed" : "serialosc notify request failed";
        return false;
    };
    // noteDevice() admits ports from 1 to 65535, so 0 means that no grid has been chosen.
    const auto found = [this] { return peer.chosen.port > 0; };

    if (askUntil(ask, found, stop))
        logGrid("serialosc discovered id=" + peer.chosen.id + " type=" + peer.chosen.type +
                " port=" + std::to_string(peer.chosen.port));
    else if (!stop.stop_requested())
        logGrid(failure);
    return found();
}

bool SerialOscGridRuntime::shakeHands(const std::stop_token& stop) {
    // An id noted during discovery does not count; it has to arrive again after this point.
    peer.gotId = false;
    peer.size = {};
    peer.ledPrefix = kDefaultPrefix;

    const auto ask = [this] {
        // The grid sends its keys to the host and port it was told, so both are set before its
        // details are asked for.
        return sendToActiveDevice({"/sys/host", juce::String(kLoopbackAddress)}) &&
               sendToActiveDevice({"/sys/port", socket->port()}) && sendToActiveDevice({"/sys/info", socket->port()});
    };
    // The prefix is not waited for. Until it comes, LED messages go out under the default one.
    const auto answered = [this] { return peer.gotId && peer.size.isUsable(); };

    // An empty id can end the wait, but does not make a connection.
    if (askUntil(ask, answered, stop))
        return !peer.chosen.id.empty();
    if (!stop.stop_requested())
        logGrid("serialosc info handshake timed out");
    return false;
}

bool SerialOscGridRuntime::askUntil(const std::function<bool()>& ask, const std::function<bool()>& answered,
                                    const std::stop_token& stop) {
    const auto start = WorkerClock::now();
    auto nextAsk = start;
    // Asks at once and then every 250 ms, at most 8 times within the 2 s, as a datagram may get
    // lost. The waits in between are short, so that a stop request is noticed soon.
    for (auto now = start; now - start < kAnswerTimeout && !stop.stop_requested(); now = WorkerClock::now()) {
        if (now >= nextAsk) {
            if (!ask())
                return false;
            nextAsk = now + kAskInterval;
        }
        if (!receive(kStopCheckIntervalMs))
            return false;
        if (answered())
            return true;
    }
    return false;
}

bool SerialOscGridRuntime::askDaemon(const char* address) {
    return socket->send(daemonPort, {address, juce::String(kLoopbackAddress), socket->port()});
}

bool SerialOscGridRuntime::sendToActiveDevice(const juce::OSCMessage& message) {
    return socket->send(peer.chosen.port, message);
}

juce::OSCMessage SerialOscGridRuntime::ledMessage(const char* command) const {
    return juce::OSCMessage(juce::String(peer.ledPrefix + command));
}

bool SerialOscGridRuntime::receive(int timeoutMs) {
    return socket->receive(timeoutMs, [this](const ReceivedOscMessage& message) { oscMessageReceived(message); });
}

void SerialOscGridRuntime::oscMessageReceived(const ReceivedOscMessage& message) {
    // The type tags are checked before an argument is read, since intAt() and textAt() throw on a
    // value of another type. Further arguments are ignored.
    const auto is = [&](std::string_view address, std::string_view types) {
        return message.address == address && message.startsWithTypes(types);
    };

    // The address begins with the grid's own prefix, as in /monome/grid/key, so only its end is
    // compared.
    if (message.address.ends_with("/grid/key") && message.startsWithTypes("iii")) {
        peer.pendingKeys.push_back(
            {coordinateOf(message.intAt(0)), coordinateOf(message.intAt(1)), message.intAt(2) != 0});
    } else if (is("/serialosc/device", "ssi")) {
        noteDevice({message.textAt(0), message.textAt(1), message.intAt(2)});
    } else if (is("/serialosc/remove", "s") && !message.textAt(0).empty()) {
        // A removal with no id, or an empty one, falls through to the next case and only asks for
        // a rescan.
        peer.rescanRequested = true;
        peer.discovered.erase(message.textAt(0));
        peer.activeRemoved = peer.activeRemoved || message.textAt(0) == peer.chosen.id;
    } else if (is("/serialosc/add", "") || is("/serialosc/remove", "")) {
        peer.rescanRequested = true;
    } else if (is("/sys/id", "s") && (peer.chosen.id.empty() || peer.chosen.id == message.textAt(0))) {
        // Once a grid is chosen, the id of another is ignored; with no id known, the first to
        // arrive is taken.
        peer.chosen.id = message.textAt(0);
        peer.gotId = true;
    } else if (is("/sys/size", "ii")) {
        peer.size = {.cols = message.intAt(0), .rows = message.intAt(1)};
    } else if (is("/sys/prefix", "s")) {
        peer.ledPrefix = normalisedPrefix(message.textAt(0));
    }
}

void SerialOscGridRuntime::noteDevice(const DiscoveredDevice& device) {
    auto& grids = peer.discovered;
    if (isGridType(device.type) && device.port > 0 && device.port <= kHighestPort)
        grids[device.id] = device;
    else
        grids.erase(device.id);

    // A 65th grid pushes out the largest id, which leaves the choice of the smallest untouched.
    if (grids.size() > kMaxDiscoveredGrids)
        grids.erase(std::prev(grids.end()));
    // The map is sorted by id, so its first entry has the smallest. With no grid left, the last
    // choice stands.
    if (!grids.empty())
        peer.chosen = grids.begin()->second;
}

std::string SerialOscGridRuntime::normalisedPrefix(std::string prefix) {
    // ledMessage() puts the prefix before commands that start with a slash, so "monome/" has to
    // become "/monome" to give "/monome/grid/led/level/map". JUCE throws on an address with
    // illegal characters or without a leading slash, hence the default for the first and the added
    // slash for the second.
    if (prefix.empty() || !std::ranges::all_of(prefix, isLegalInOscAddress))
        return kDefaultPrefix;
    if (!prefix.starts_with('/'))
        prefix.insert(prefix.begin(), '/');
    while (prefix.size() > 1 && prefix.ends_with('/'))
        prefix.pop_back();
    return prefix;
}
