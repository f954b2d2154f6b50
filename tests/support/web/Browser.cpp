#include "support/web/Browser.h"

#include "support/WaitUntil.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace vorn::test {
namespace {

// The driver gives up first, because it can say what it was waiting for.
constexpr auto kStepTimeout = 2 * kPatience;
constexpr auto kReplyTimeout = 2 * kStepTimeout;

/// Starts the driver with the socket as its input and its output, and closes our copy of the socket.
pid_t spawnDriver(int socket) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);

    const std::string timeoutMs = std::to_string(kStepTimeout.count());
    const char* arguments[] = {VORN_NODE, VORN_BROWSER_DRIVER, VORN_PLAYWRIGHT, timeoutMs.c_str(), nullptr};
    pid_t process = 0;
    const int error = posix_spawn(&process, VORN_NODE, &actions, nullptr, const_cast<char**>(arguments), environ);

    posix_spawn_file_actions_destroy(&actions);
    close(socket);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), VORN_NODE);
    return process;
}

} // namespace

Browser::Browser() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    channel.emplace(ends[0], kReplyTimeout);
    driver = spawnDriver(ends[1]);
}

Browser::~Browser() {
    // At the end of its input the driver closes the browser and exits.
    channel.reset();
    waitpid(driver, nullptr, 0);
}

nlohmann::json Browser::run(const std::string& script, const nlohmann::json& argument) {
    channel->write(nlohmann::json{{"script", script}, {"argument", argument}}.dump() + "\n");
    const auto reply = nlohmann::json::parse(channel->readUntil("\n"));
    if (const std::string fault = reply.at("fault"); !fault.empty())
        throw std::runtime_error(fault);
    return reply.at("value");
}

} // namespace vorn::test
