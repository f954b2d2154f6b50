#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

/// Collects what any thread writes to JUCE's log. It must outlive those threads, so declare it first.
class LogCapture final : private juce::Logger {
public:
    LogCapture() { setCurrentLogger(this); }
    ~LogCapture() override { setCurrentLogger(previous); }

    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex);
        return captured;
    }

    /// The number of lines that have this text in them.
    int count(std::string_view text) const {
        const auto hasText = [text](const std::string& line) { return line.find(text) != std::string::npos; };
        return static_cast<int>(std::ranges::count_if(lines(), hasText));
    }

    bool contains(std::string_view text) const { return count(text) > 0; }

    void clear() {
        const std::lock_guard lock(mutex);
        captured.clear();
    }

private:
    void logMessage(const juce::String& message) override {
        const std::lock_guard lock(mutex);
        captured.push_back(message.toStdString());
    }

    juce::Logger* const previous = getCurrentLogger();
    mutable std::mutex mutex;
    std::vector<std::string> captured;
};

} // namespace vorn::test
