/*
 * Starts a program with fork and exec, sends its output to a file in a scratch directory, and
 * reaps it by polling. `exitCode` is the hub: the destructor, `sendSignal` and `runProgram` all go
 * through it to learn whether the process still exists.
 */
#include "support/Subprocess.h"

#include "support/WaitUntil.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vorn::test {
namespace {

constexpr int kSignalExitBase = 128;
constexpr int kCannotRunExit = 127;

pid_t start(std::vector<std::string>& command, const std::filesystem::path& outputFile) {
    std::vector<char*> arguments;
    for (auto& word : command)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    // Built before the fork, as the child of a threaded program should not allocate memory.
    const auto complaint = "cannot run " + command.front() + ": run scripts/setup --tests\n";

    const pid_t id = fork();
    if (id < 0)
        throw std::system_error(errno, std::generic_category(), command.front());
    if (id > 0)
        return id;

    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The copies that dup2 makes stay open across exec, while the descriptors opened here close.
    dup2(open("/dev/null", O_RDONLY | O_CLOEXEC), STDIN_FILENO);
    dup2(open(outputFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR), STDOUT_FILENO);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    execvp(arguments.front(), arguments.data());
    [[maybe_unused]] const auto written = write(STDERR_FILENO, complaint.data(), complaint.size());
    // Skips the exit handlers and buffers inherited from the test.
    _exit(kCannotRunExit);
}

} // namespace

Subprocess::Subprocess(std::vector<std::string> command) : id(start(command, scratch / "output")) {}

Subprocess::~Subprocess() {
    if (exitCode())
        return;

    kill(id, SIGTERM);
    if (!waitUntil([this] { return exitCode().has_value(); })) {
        kill(id, SIGKILL);
        waitpid(id, nullptr, 0);
    }
}

std::optional<int> Subprocess::exitCode() {
    // Once reaped, the id may pass to another process, so the result is kept and never asked for
    // again. Ended by SIGTERM, 15, it is 143.
    if (int status = 0; !ending && waitpid(id, &status, WNOHANG) == id)
        ending = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalExitBase + WTERMSIG(status);
    return ending;
}

void Subprocess::sendSignal(int signal) {
    if (!exitCode())
        kill(id, signal);
}

std::string Subprocess::output() const {
    std::ostringstream text;
    text << std::ifstream(scratch / "output").rdbuf();
    return text.str();
}

Outcome runProgram(std::vector<std::string> command) {
    Subprocess program(std::move(command));
    const bool ended = waitUntil([&] { return program.exitCode().has_value(); }, std::chrono::minutes(2));
    return {ended && program.exitCode() == 0, program.output()};
}

} // namespace vorn::test
