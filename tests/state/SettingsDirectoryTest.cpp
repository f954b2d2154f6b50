/*
 * Walks one test through the fallbacks for the settings directory: the environment variable first,
 * then the home directory once that variable is empty, then the current directory. Each step also
 * checks that the directory exists on disk by the time its path is returned.
 */
#include "state/SettingsDirectory.h"

#include "support/ScopedEnvironmentVariable.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace vorn::test;

namespace {

void expectSettingsAt(const std::filesystem::path& path) {
    EXPECT_EQ(getSettingsDirectory().getFullPathName().toStdString(), path.string());
    EXPECT_TRUE(is_directory(path));
}

} // namespace

TEST(SettingsDirectory, IsTheChosenOneThenTheHomeOneThenTheCurrentOne) {
    const TemporaryDirectory scratch;
    const ScopedEnvironmentVariable chosen("VORN_SETTINGS_DIR", scratch / "new/réglages");
    expectSettingsAt(scratch / "new/réglages");

    const ScopedEnvironmentVariable emptied("VORN_SETTINGS_DIR", "");
    const ScopedEnvironmentVariable home("HOME", scratch.path());
    expectSettingsAt(scratch / ".config/VORN");

    // A regular file in place of .config keeps any directory from being made beneath it, which
    // forces the last fallback.
    remove_all(scratch / ".config");
    std::ofstream(scratch / ".config") << "a file in the way";
    const auto previous = std::filesystem::current_path();
    current_path(scratch.path());
    // The system reports the current directory with symbolic links resolved, so the expected path
    // is resolved too.
    expectSettingsAt(canonical(scratch.path()) / "VORN");
    current_path(previous);
}
