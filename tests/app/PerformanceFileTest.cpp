/*
 * Saves and restores a performance through the real file at its usual location and compares the
 * bytes on disk with what the rig's state holds. The cases are the ones where audio could be lost:
 * a file that cannot be read, a save that fails halfway, and leftovers of a save that never ended.
 * The fixture gives the rig one short loop of known sound first, so that a saved state has audio
 * in it.
 */
#include "app/PerformanceFile.h"

#include "state/AtomicFile.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace vorn::test {
namespace {

juce::MemoryBlock contentOf(const juce::File& file) {
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

class KeptPerformance : public testing::Test {
protected:
    KeptPerformance() {
        rig->loops().deleteLoop(rig.loop());
        rig.addLoopOf(0.1, sineSource(440.0));
    }

    int filesInFolder() const { return file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles); }

    const juce::File file = PerformanceFile::usualLocation();
    ProcessorRig rig;
};

TEST_F(KeptPerformance, IsSetAsideWhenItCannotBeReadAndNeverOverwritten) {
    const juce::MemoryBlock whole = rig.saveState();
    // The first lacks only its last byte. The second needs its length spelled out, 8 letters and 4
    // bytes, because its zeros would end a C string early.
    const juce::MemoryBlock unreadable[] = {{whole.getData(), whole.getSize() - 1}, {"VORNSTV2\x63\0\0\0", 12}};
    std::vector<juce::File> kept;
    for (const juce::MemoryBlock& bytes : unreadable) {
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        PerformanceFile performance;
        const juce::Result restored = performance.restore(rig.processor());
        ASSERT_TRUE(restored.failed());
        kept.emplace_back(restored.getErrorMessage().fromLastOccurrenceOf("kept as ", false, false));

        // A failed restore must leave the processor as it was, or this save would differ from
        // `whole`.
        EXPECT_TRUE(performance.save(rig.processor()).wasOk());
        EXPECT_TRUE(contentOf(file) == whole);
    }
    // Compared after both rounds, so that a second file set aside under the first one's name would
    // show.
    EXPECT_TRUE(contentOf(kept[0]) == unreadable[0]);
    EXPECT_TRUE(contentOf(kept[1]) == unreadable[1]);
}

TEST_F(KeptPerformance, SurvivesASaveOnAFullDisk) {
    PerformanceFile performance;
    ASSERT_TRUE(performance.restore(rig.processor()).wasOk()) << "No file is no failure.";
    ASSERT_TRUE(performance.save(rig.processor()).wasOk());
    const juce::MemoryBlock before = contentOf(file);
    rig.addLoopOf(1.0, sineSource(220.0));

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // The longer loop makes the new state larger than the old file, so the write hits this limit
    // partway.
    const rlimit small{before.getSize(), usual.rlim_max};
    // By default this signal ends the process; ignored, it lets the write return an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const juce::Result saved = performance.save(rig.processor());
    // Lifted before the checks, since the limit holds for every file this process writes. Only the
    // soft limit was lowered, so it can be raised again.
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_TRUE(saved.failed());
    EXPECT_TRUE(contentOf(file) == before);
    EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(KeptPerformance, LeavesNothingOfAnInterruptedSaveOnTheDisk) {
    ASSERT_TRUE(PerformanceFile().save(rig.processor()).wasOk());
    juce::File unfinished;
    const auto noteItsName = [&](juce::OutputStream& stream) {
        unfinished = dynamic_cast<juce::FileOutputStream&>(stream).getFile();
        return false;
    };
    ASSERT_TRUE(writeFileAtomically(file, noteItsName).failed());
    // The failed save has removed its file, so an empty one of the same name stands in for what a
    // killed process leaves.
    ASSERT_TRUE(unfinished.create().wasOk());

    EXPECT_TRUE(PerformanceFile().restore(rig.processor()).wasOk());
    EXPECT_FALSE(unfinished.exists());
    EXPECT_TRUE(file.existsAsFile());
}

} // namespace
} // namespace vorn::test
