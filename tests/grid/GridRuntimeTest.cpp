#include "grid/device/GridRuntime.h"

#include "grid/KeyLog.h"
#include "grid/device/JuceMonomeHost.h"
#include "grid/device/OscSocket.h"
#include "support/LogCapture.h"
#include "support/TemporaryDirectory.h"
#include "support/WaitUntil.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>

namespace vorn::test {
namespace {

using monome::GridDeviceInfo;
using monome::GridRuntime;

/// The far end of a pseudo-terminal that the stand-in library takes for a grid.
class SerialGrid {
public:
    // The terminal must be unlocked before its other end can be opened, and it is set to raw mode
    // so that key bytes pass through unchanged. The link comes before the description, which is
    // named after it.
    SerialGrid(const std::filesystem::path& device, const std::string& description) {
        unlockpt(fd);
        termios mode{};
        cfmakeraw(&mode);
        tcsetattr(fd, TCSANOW, &mode);
        std::filesystem::create_symlink(ptsname(fd), device);
        std::ofstream(device.string() + ".grid") << description;
    }

    ~SerialGrid() { unplug(); }

    // May run twice, by hand and from the destructor: the exchange leaves -1 behind, and closing
    // that does nothing but fail.
    void unplug() { close(std::exchange(fd, -1)); }

    void key(char x, char y, bool pressed) const {
        const char bytes[] = {pressed, x, y};
        ASSERT_EQ(write(fd, bytes, sizeof bytes), 3);
    }

    bool receives(std::string_view lines) {
        return waitUntil([&] {
            // Reads whatever has arrived without waiting and keeps it in `calls`. A line may thus
            // come in pieces, and text from earlier calls still counts as received.
            for (char byte; read(fd, &byte, 1) == 1;)
                calls += byte;
            return calls.find(lines) != calls.npos;
        });
    }

private:
    int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    std::string calls;
};

struct SerialRuntime : testing::Test {
    TemporaryDirectory dev;
    monome::GridSearch search{.deviceDirectory = dev.path(), .serialLibrary = SERIAL_LIBRARY_STAND_IN};
    KeyLog log;
};

TEST_F(SerialRuntime, ListsEachGridOnceInPathOrder) {
    // `alias` has the same id as `first`, so only the earlier path is listed. The two with "-" for
    // an id cannot be told to be the same and both stay. The modem's name, the empty description
    // and the regular file below keep the others out.
    const SerialGrid second(dev / "ttyUSB0", "8 8 m2 none"), first(dev / "ttyACM1", "16 8 m1 none"),
        alias(dev / "ttyUSB1", "16 8 m1 none"), anonymous(dev / "cu.usb0", "8 8 - none"),
        anonymousToo(dev / "cu.usb1", "8 8 - none"), modem(dev / "ttyS0", "8 8 m3 none"), mute(dev / "ttyACM0", "");
    std::ofstream(dev / "ttyACM5") << "a regular file";
    std::ofstream(dev / "ttyACM5.grid") << "8 8 m4 none";

    std::vector<std::string> names;
    for (const auto& grid : GridRuntime::enumerateDevices(search))
        names.push_back(std::filesystem::path(grid.devicePath).filename());
    EXPECT_THAT(names, testing::ElementsAre("cu.usb0", "cu.usb1", "ttyACM1", "ttyUSB0"));
}

TEST_F(SerialRuntime, PlaysTheFirstGridThatWorksUntilItIsUnplugged) {
    const SerialGrid mute(dev / "ttyACM0", ""), deaf(dev / "ttyACM1", "8 8 m0 deaf");
    SerialGrid grid(dev / "ttyUSB0", "16 8 m1 no-levels");
    GridRuntime runtime(search);
    runtime.setKeyHandler(log.handler());

    ASSERT_TRUE(runtime.connectFirstAvailable());
    EXPECT_EQ(runtime.connectedDevice(), (GridDeviceInfo{dev / "ttyUSB0", "m1", "stand-in", "", 8, 16}));

    EXPECT_TRUE(runtime.led(1, 2, 7));
    EXPECT_TRUE(runtime.ledLevel(3, 4, 20));
    EXPECT_FALSE(runtime.ledLevelMap8x8(0, 0, nullptr));
    EXPECT_TRUE(runtime.sendLevelMap8x8(8, 0, {9}));
    // The lines must follow each other directly, so the refused null map sent nothing. Level 7
    // becomes a plain 1 for `led`, and 20 is cut to 15 for `ledLevel`.
    EXPECT_TRUE(grid.receives("all 0\nset 1 2 1\nlevel_set 3 4 15\nlevel_map 8 0 9 0\n"));

    EXPECT_TRUE(runtime.poll(0));
    grid.key(9, 3, true);
    grid.key(9, 3, false);
    EXPECT_TRUE(waitUntil([&] { return runtime.poll(10) && log.keys() == Keys{{9, 3, true}, {9, 3, false}}; }));

    grid.unplug();
    EXPECT_TRUE(waitUntil([&] { return !runtime.poll(10); }));
    runtime.disconnect();
    EXPECT_FALSE(runtime.clear() || runtime.poll(0) || runtime.connectedDevice());
}

TEST_F(SerialRuntime, FindsNoGridWithoutAUsableLibrary) {
    const SerialGrid grid(dev / "ttyUSB0", "16 8 m1 none");
    // The first library does not exist. The second can be loaded but has none of the grid
    // functions.
    for (const char* library : {"libnot-installed.so.1", "libm.so.6"}) {
        search.serialLibrary = library;
        EXPECT_FALSE(GridRuntime(search).connectFirstAvailable()) << library;
        EXPECT_TRUE(GridRuntime::enumerateDevices(search).empty()) << library;
    }
}

TEST_F(SerialRuntime, ServesTheHostWhenSerialOscDoesNotAnswer) {
    const LogCapture lines;
    // Port 0 lets the system pick a free one. The socket is bound but nobody replies on it, so
    // discovery has to run into its timeout.
    const auto silentDaemon = monome::OscSocket::bind(0);
    search.serialOscPort = silentDaemon->port();
    SerialGrid grid(dev / "ttyUSB0", "8 8 m1 none");
    JuceMonomeHost host(
        log.handler(), [](int, int, std::vector<float>& values) { values.back() = 1.0f; }, search);
    host.start();

    ASSERT_TRUE(grid.receives("level_map 0 0 0 15\n"));
    EXPECT_EQ(host.getConnectionState().transport, JuceMonomeHost::Transport::LibMonome);
    EXPECT_TRUE(lines.contains("[monome] serialosc discovery timed out"));
    EXPECT_TRUE(lines.contains("using libmonome (serialosc unavailable) " + (dev / "ttyUSB0").string() + " (8x8)"));

    grid.key(2, 5, true);
    // The press has to arrive before the cable is pulled, since the host then owes a release for
    // the key that is still down.
    ASSERT_TRUE(waitUntil([&] { return !log.keys().empty(); }));
    grid.unplug();
    ASSERT_TRUE(waitUntil([&] { return !host.getConnectionState().connected; }));
    EXPECT_EQ(log.keys(), (Keys{{2, 5, true}, {2, 5, false}}));
}

} // namespace
} // namespace vorn::test
