/*
 * Checks that an atomic write leaves either the whole new content or the whole old one. Failures
 * come from a limit on file size, a writer that returns false and a path that is a folder.
 */
#include "state/AtomicFile.h"

#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace {

/// Makes writes beyond a size fail, as they do on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous);
        // Only the soft limit is lowered, so the destructor can raise it again without privileges.
        const rlimit limit{bytes, previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    // The signal's default action would end the process; ignored, the write fails with an error
    // instead. This initializer runs before the constructor's body sets the limit.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
};

struct AtomicFile : testing::Test {
    vorn::test::TemporaryDirectory scratch;
    // The folder is not there yet, so the first write has to make it.
    juce::File file{(scratch / "new folder/settings.json").string()};
};

} // namespace

TEST_F(AtomicFile, ReplacesTheWholeContent) {
    ASSERT_TRUE(vorn::writeTextAtomically(file, juce::String::repeatedString("old ", 100)).wasOk());
    ASSERT_TRUE(vorn::writeJsonAtomically(file, juce::JSON::parse(R"({"name": "fl\u00fbte"})")).wasOk());
    EXPECT_EQ(juce::JSON::parse(file)["name"].toString().toStdString(), "flûte");
    EXPECT_FALSE(file.loadFileAsString().contains("old"));
}

TEST_F(AtomicFile, AFailureIsReportedAndLeavesOnlyTheOldFile) {
    ASSERT_TRUE(vorn::writeTextAtomically(file, "old").wasOk());

    for (int bytes : {2000, 200000}) {
        const auto result = [&] {
            const FileSizeLimit fullDisk(1000);
            return vorn::writeTextAtomically(file, juce::String::repeatedString("x", bytes));
        }();
        EXPECT_TRUE(result.failed()) << bytes;
    }
    // The byte is written and writeByte gives true, so this writer reports failure with output
    // already made.
    EXPECT_TRUE(vorn::writeFileAtomically(file, [](juce::OutputStream& out) { return !out.writeByte('x'); }).failed());
    EXPECT_TRUE(vorn::writeTextAtomically(file.getParentDirectory(), "over a folder").failed());

    EXPECT_EQ(file.loadFileAsString(), "old");
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}
