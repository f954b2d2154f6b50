#include "support/Subprocess.h"

#include <gmock/gmock.h>

#include <cstdlib>

using namespace vorn::test;
namespace fs = std::filesystem;

namespace {

/// Ardour without a display, with the bundle installed in the scratch home. A test is a Lua script in ardour/.
struct Ardour : testing::Test {
    void SetUp() override {
        const auto installed = home / ".vst3/VORN.vst3";
        fs::create_directories(installed);
        fs::copy(VORN_BUNDLE, installed, fs::copy_options::recursive);

        // Ardour distrusts a scan made in the same second as the library was written.
        for (const auto& file : fs::recursive_directory_iterator(installed))
            fs::last_write_time(file, file.last_write_time() - std::chrono::minutes(1));

        const auto scan = runProgram(
            {"env", "LD_LIBRARY_PATH=/usr/lib/ardour7", "/usr/lib/ardour7/ardour-vst3-scanner", "-f", installed});
        ASSERT_TRUE(scan.succeeded) << scan.output;
    }

    void play(const std::string& scenario) const {
        const fs::path scripts = ARDOUR_SCENARIOS;
        const auto run = runProgram({"ardour7-lua", scripts / "Harness.lua", scripts / scenario, home / "session"});
        ASSERT_TRUE(run.succeeded) << run.output;
        EXPECT_THAT(run.output, testing::HasSubstr("scenario passed"));
    }

    const fs::path home = std::getenv("HOME");
};

} // namespace

TEST_F(Ardour, PlaysThroughThePlugInAndReloadsTheSession) {
    play("PlayAndReload.lua");
}
