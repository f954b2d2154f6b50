#include "app/PerformanceFile.h"

#include "processor/VORNProcessor.h"
#include "state/AtomicFile.h"
#include "state/SettingsDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vorn {
namespace {

/// The window goes before the save has ended, so the user can start again in time to find the file of the run before.
/// Where the folder cannot be locked, the work goes on without.
class FolderLock {
public:
    explicit FolderLock(const juce::File& folder)
        : descriptor(open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        flock(descriptor, LOCK_EX);
    }
    ~FolderLock() { close(descriptor); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    const int descriptor;
};

bool restoreFrom(const juce::File& file, VORNProcessor& processor) {
    const juce::MemoryMappedFile bytes(file, juce::MemoryMappedFile::readOnly);
    if (bytes.getData() == nullptr)
        return false;
    // A bad sector is an error here, and would be a SIGBUS later. Linux before 5.14 does not know the request.
    if (madvise(bytes.getData(), bytes.getSize(), MADV_POPULATE_READ) != 0 && errno != EINVAL)
        return false;
    return processor.restoreState({static_cast<const char*>(bytes.getData()), bytes.getSize()});
}

} // namespace

juce::File PerformanceFile::usualLocation() {
    return getSettingsDirectory().getChildFile("performance.state");
}

PerformanceFile::PerformanceFile(juce::File location) : file(std::move(location)) {}

juce::Result PerformanceFile::restore(VORNProcessor& processor) {
    const FolderLock lock(file.getParentDirectory());
    removeInterruptedWrites(file);
    holdsUnreadable = file.exists() && !restoreFrom(file, processor);
    if (!holdsUnreadable)
        return juce::Result::ok();

    const juce::File kept = setAside();
    return juce::Result::fail("The last performance could not be read. It has been kept as " + kept.getFullPathName());
}

juce::Result PerformanceFile::save(VORNProcessor& processor) {
    const FolderLock lock(file.getParentDirectory());
    const auto failure = [this](const juce::String& reason) {
        return juce::Result::fail("The performance could not be saved as " + file.getFullPathName() + ": " + reason);
    };
    if (holdsUnreadable && setAside() == file)
        return failure("An earlier one that could not be read is in the way");

    const juce::Result written =
        writeFileAtomically(file, [&](juce::OutputStream& stream) { return processor.saveState(stream); });
    return written.wasOk() ? written : failure(written.getErrorMessage());
}

juce::File PerformanceFile::setAside() {
    const juce::File aside = file.getParentDirectory().getNonexistentChildFile(
        file.getFileNameWithoutExtension() + "-unreadable", file.getFileExtension(), false);
    // Where a rename fails, JUCE's own move goes on to copy and delete.
    const bool moved = std::rename(file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0;
    holdsUnreadable = !moved && file.exists();
    return holdsUnreadable ? file : aside;
}

} // namespace vorn
