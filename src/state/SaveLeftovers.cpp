/*
 * Names unfinished saves so that their writer can be found again, and clears away those whose
 * writer is gone. The name is stem, mark, process number, a dash and random hex digits; writerOf
 * takes apart what unfinishedSaveFile puts together, so the two must change together.
 */
#include "state/SaveLeftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>

namespace vorn {
namespace {

constexpr const char* kMark = ".vorn-saving-";

/// The process that wrote a file of that name, if it has one.
std::optional<pid_t> writerOf(const juce::String& name) {
    // The last mark counts, since the stem may contain one too.
    const int mark = name.lastIndexOf(kMark);
    if (mark < 0)
        return std::nullopt;
    const juce::String rest = name.substring(mark + juce::String(kMark).length());
    const juce::String number = rest.upToFirstOccurrenceOf("-", false, false);
    // Nine digits always fit an int; a longer number could overflow into that of another process.
    if (number.isEmpty() || !number.containsOnly("0123456789") || number.length() > 9 || !rest.contains("-"))
        return std::nullopt;
    return static_cast<pid_t>(number.getIntValue());
}

bool isRunning(pid_t process) {
    // Signal 0 delivers nothing and only tests for the process. An error other than ESRCH, such as
    // EPERM for another user's process, counts as running, so its file stays.
    return process == getpid() || kill(process, 0) == 0 || errno != ESRCH;
}

} // namespace

juce::File unfinishedSaveFile(const juce::File& folder, const juce::String& stem, bool hidden) {
    const juce::String random = juce::String::toHexString(juce::Random::getSystemRandom().nextInt64());
    return folder.getChildFile((hidden ? "." : "") + stem + kMark + juce::String(getpid()) + "-" + random);
}

void removeWhatKilledSavesLeft(const juce::File& folder) {
    for (const juce::File& left :
         folder.findChildFiles(juce::File::findFilesAndDirectories, false, juce::String("*") + kMark + "*")) {
        const std::optional<pid_t> writer = writerOf(left.getFileName());
        struct stat status {};
        // Not followed: a link is removed, never what it points to.
        if (!writer || isRunning(*writer) || lstat(left.getFullPathName().toRawUTF8(), &status) != 0 ||
            status.st_uid != getuid())
            continue;
        if (S_ISDIR(status.st_mode))
            left.deleteRecursively(false);
        else
            left.deleteFile();
    }
}

} // namespace vorn
