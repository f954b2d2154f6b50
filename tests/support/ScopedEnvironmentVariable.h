/*
 * Copies the variable's old value, sets the new one, and puts the old state back on destruction,
 * so nested scopes unwind correctly. It changes the whole process's environment, so no other
 * thread should be using that meanwhile.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace vorn::test {

/// Sets an environment variable, or unsets it for `std::nullopt`, until the end of the scope.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string variable, const std::optional<std::string>& value)
        : name(std::move(variable)) {
        // Copied before set, which may invalidate the pointer; if the variable was absent,
        // previous stays empty and the destructor unsets it.
        if (const char* current = std::getenv(name.c_str()))
            previous = current;
        set(value);
    }

    ~ScopedEnvironmentVariable() { set(previous); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) const {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    std::string name;
    std::optional<std::string> previous;
};

} // namespace vorn::test
