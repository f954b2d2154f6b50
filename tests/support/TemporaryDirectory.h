#pragma once

#include <filesystem>

namespace vorn::test {

/// A new, empty directory, removed with its contents at the end of the scope.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return directory; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return directory / name; }

private:
    std::filesystem::path directory;
};

} // namespace vorn::test
