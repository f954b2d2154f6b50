#include "support/Sandbox.h"

#include "grid/device/GridSearch.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vorn::test {
namespace {

constexpr int kPrivateNamespaces = CLONE_NEWNET | CLONE_NEWNS;

/// Anyone but root needs a user namespace to make a network and mounts in. The user keeps their own ids there.
bool unshareNamespaces() {
    if (unshare(kPrivateNamespaces) == 0)
        return true;

    const auto user = geteuid();
    const auto group = getegid();
    if (unshare(CLONE_NEWUSER | kPrivateNamespaces) != 0)
        return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << user << ' ' << user << " 1";
    std::ofstream("/proc/self/gid_map") << group << ' ' << group << " 1";
    return true;
}

void bringLoopbackUp() {
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    request.ifr_flags = IFF_UP;

    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    if (ioctl(control, SIOCSIFFLAGS, &request) != 0)
        throw std::system_error(errno, std::generic_category(), "no private loopback: set VORN_TEST_SHARED_NETWORK=1");
    close(control);
}

/// JACK servers that start at the same time in one /dev/shm take down one another's clients. A system without one
/// has nothing to share.
void mountOwnSharedMemory() {
    if (!std::filesystem::is_directory("/dev/shm"))
        return;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        throw std::system_error(errno, std::generic_category(), "no private /dev/shm: set VORN_TEST_SHARED_NETWORK=1");
}

} // namespace

Sandbox::Sandbox() {
    if (std::getenv("VORN_TEST_SHARED_NETWORK") == nullptr && unshareNamespaces()) {
        bringLoopbackUp();
        mountOwnSharedMemory();
    }

    monome::GridSearch::processDefault().deviceDirectory.clear();

    setenv("HOME", home.path().c_str(), 1);
    setenv("VORN_SETTINGS_DIR", settings.path().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "WAYLAND_DISPLAY"})
        unsetenv(name);

    // JUCE takes an unset DISPLAY to mean ":0".
    const char* display = std::getenv("VORN_TEST_DISPLAY");
    setenv("DISPLAY", display != nullptr ? display : "none", 1);
}

void Sandbox::clear() const {
    for (const auto& directory : {home.path(), settings.path()}) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
        std::filesystem::create_directory(directory);
    }
}

} // namespace vorn::test
