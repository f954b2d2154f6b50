/*
 * Finds grids among the serial device files and drives one through a library loaded at run time. A
 * connection is a non-null device handle: `connect` opens it, records its description, registers
 * the key handlers and darkens the grid, and `disconnect` closes it. Keys are delivered from
 * within `poll`: the library calls a static handler, which gets the object back from its user data
 * and passes the key to the stored handler. The LED calls return false without a connection.
 */
#include "grid/device/GridRuntime.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vorn::monome {
namespace {

constexpr int kOpenAttempts = 6;
constexpr std::chrono::milliseconds kOpenRetryPause{100};

// A terminal that has hung up stays readable for ever, so draining it needs a bound.
constexpr int kMaxEventsPerPoll = 1024;

bool hasSerialDeviceName(const std::filesystem::path& path) {
    const std::string name = path.filename();
    return std::ranges::any_of(std::array{"ttyACM", "ttyUSB", "tty.usb", "cu.usb"},
                               [&](const char* prefix) { return name.starts_with(prefix); });
}

// A scan error ends the iteration instead of throwing, so a missing directory gives an empty list.
// The sort makes the order repeatable; it goes by characters, so ttyACM10 comes before ttyACM2.
std::vector<std::string> listCandidateDevices(const std::filesystem::path& directory) {
    std::vector<std::string> paths;
    std::error_code scanError;
    for (std::filesystem::directory_iterator entry(directory, scanError), end; entry != end;
         entry.increment(scanError)) {
        std::error_code typeError;
        if (hasSerialDeviceName(entry->path()) && entry->is_character_file(typeError))
            paths.push_back(entry->path());
    }
    std::ranges::sort(paths);
    return paths;
}

// The texts are copied, so the result outlives the device. A null text becomes an empty one, since
// a string cannot be built from null.
GridDeviceInfo describe(const SerialLibrary& library, SerialLibrary::Device* device, const std::string& path) {
    const auto textOf = [](const char* text) { return text != nullptr ? text : ""; };
    return {.devicePath = path,
            .serial = textOf(library.getSerial(device)),
            .friendlyName = textOf(library.getFriendlyName(device)),
            .protocol = textOf(library.getProto(device)),
            .rows = library.getRows(device),
            .cols = library.getCols(device)};
}

// The predicate is never true, so only the timeout or a stop request ends the wait; a stray
// wake-up goes back to waiting. The mutex guards nothing, but the wait requires one.
void pauseUnlessStopped(std::chrono::milliseconds duration, const std::stop_token& stop) {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    std::condition_variable_any().wait_for(lock, stop, duration, [] { return false; });
}

} // namespace

GridRuntime::GridRuntime(const GridSearch& search)
    : deviceDirectory(search.deviceDirectory), library(SerialLibrary::load(search.serialLibrary)) {}

GridRuntime::~GridRuntime() {
    disconnect();
}

std::vector<GridDeviceInfo> GridRuntime::enumerateDevices(const GridSearch& search) {
    std::vector<GridDeviceInfo> grids;
    const auto serial = SerialLibrary::load(search.serialLibrary);
    if (!serial)
        return grids;

    for (const auto& path : listCandidateDevices(search.deviceDirectory)) {
        auto* device = serial->open(path.c_str());
        if (device == nullptr)
            continue;
        auto grid = describe(*serial, device, path);
        serial->close(device);
        // The first path wins: of cu.usbX and tty.usbX with one serial, the cu path is kept. Grids
        // without a serial cannot be told apart, so each is listed.
        if (grid.serial.empty() || std::ranges::find(grids, grid.serial, &GridDeviceInfo::serial) == grids.end())
            grids.push_back(std::move(grid));
    }
    return grids;
}

bool GridRuntime::connect(const std::string& devicePath, std::stop_token stop) {
    disconnect();
    // The pause follows the last failure too, so a path that never opens costs 6 x 100 ms = 0.6 s,
    // and `connectFirstAvailable` spends that on each such path. A stop request cuts the pause
    // short and ends the attempts.
    for (int attempt = 0; library && !isConnected() && attempt < kOpenAttempts && !stop.stop_requested(); ++attempt) {
        monome = library->open(devicePath.c_str());
        if (!isConnected())
            pauseUnlessStopped(kOpenRetryPause, stop);
    }
    if (!isConnected())
        return false;

    deviceInfo = describe(*library, monome, devicePath);
    if (!registerHandlers()) {
        disconnect();
        return false;
    }
    clear();
    return true;
}

bool GridRuntime::connectFirstAvailable(std::stop_token stop) {
    return library && std::ranges::any_of(listCandidateDevices(deviceDirectory),
                                          [&](const std::string& path) { return connect(path, stop); });
}

void GridRuntime::disconnect() {
    if (isConnected())
        library->close(monome);
    monome = nullptr;
    deviceInfo.reset();
}

void GridRuntime::setKeyHandler(KeyHandler handler) {
    keyHandler = std::move(handler);
}

bool GridRuntime::poll(int timeoutMs) {
    pollfd input{.fd = isConnected() ? library->getFd(monome) : -1, .events = POLLIN, .revents = 0};
    if (input.fd < 0)
        return false;

    // Only the first wait may block; later rounds take what is already there. A timeout leaves
    // `revents` at 0 and counts as healthy, as does an interrupted wait.
    for (int handled = 0; handled < kMaxEventsPerPoll; ++handled) {
        if (::poll(&input, 1, handled == 0 ? timeoutMs : 0) < 0)
            return errno == EINTR || errno == EAGAIN;
        if ((input.revents & POLLIN) == 0)
            break;
        if (library->eventHandleNext(monome) < 0)
            return false;
    }
    // After a hang-up, waiting events are still handled, up to the bound, before the loss is
    // reported.
    return (input.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

bool GridRuntime::led(unsigned x, unsigned y, unsigned on) {
    return isConnected() && library->ledSet(monome, x, y, on != 0 ? 1 : 0) == 0;
}

bool GridRuntime::ledLevel(unsigned x, unsigned y, unsigned level) {
    return isConnected() && library->ledLevelSet(monome, x, y, std::min<unsigned>(level, kMaxLedLevel)) == 0;
}

bool GridRuntime::ledLevelMap8x8(unsigned xOffset, unsigned yOffset, const std::uint8_t* levels) {
    return isConnected() && levels != nullptr && library->ledLevelMap(monome, xOffset, yOffset, levels) == 0;
}

bool GridRuntime::sendLevelMap8x8(unsigned xOffset, unsigned yOffset, const QuadLevels& levels) {
    return ledLevelMap8x8(xOffset, yOffset, levels.data());
}

bool GridRuntime::clear() {
    // Early grids know only on and off.
    return isConnected() && (library->ledLevelAll(monome, 0) == 0 || library->ledAll(monome, 0) == 0);
}

// Registers both handlers or neither. The library keeps `this` as user data, so the object must
// stay at its address while connected.
bool GridRuntime::registerHandlers() {
    using enum SerialLibrary::EventType;
    if (library->registerHandler(monome, ButtonDown, handleButtonDown, this) != 0)
        return false;
    if (library->registerHandler(monome, ButtonUp, handleButtonUp, this) == 0)
        return true;
    library->unregisterHandler(monome, ButtonDown);
    return false;
}

void GridRuntime::dispatchKey(unsigned x, unsigned y, bool pressed) {
    if (keyHandler)
        keyHandler(x, y, pressed);
}

void GridRuntime::handleButtonDown(const SerialLibrary::Event* event, void* userData) {
    static_cast<GridRuntime*>(userData)->dispatchKey(event->x, event->y, true);
}

void GridRuntime::handleButtonUp(const SerialLibrary::Event* event, void* userData) {
    static_cast<GridRuntime*>(userData)->dispatchKey(event->x, event->y, false);
}

} // namespace vorn::monome
