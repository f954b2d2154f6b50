#pragma once

#include "support/TemporaryDirectory.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

/// Another program, found on the PATH. It is ended at the end of the scope, or if the test dies.
class Subprocess {
public:
    explicit Subprocess(std::vector<std::string> command);
    ~Subprocess();
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    /// Nothing while it runs; then its exit code, or 128 plus the signal that ended it.
    std::optional<int> exitCode();

    void sendSignal(int signal);

    /// What it has written so far, to standard output and error.
    std::string output() const;

private:
    TemporaryDirectory scratch;
    pid_t id;
    std::optional<int> ending;
};

struct Outcome {
    /// False too when the program did not end within two minutes.
    bool succeeded;
    std::string output;
};

/// Runs a program to its end.
Outcome runProgram(std::vector<std::string> command);

} // namespace vorn::test
