/*
 * Replaces a file by writing a full copy beside it and renaming that over the target. The text and
 * JSON writers both end in writeFileAtomically, whose longer form does the work: create the
 * folder, write and sync the copy, rename it, and delete it if a step failed. The target is not
 * touched before the rename, so the order of these steps is what keeps the old content whole.
 */
#include "state/AtomicFile.h"

#include <filesystem>

namespace vorn {
namespace {

juce::Result writeAndSync(const juce::File& file, const std::function<bool(juce::OutputStream&)>& write) {
    // A FileOutputStream appends to a file that exists already, so the copy's name must be unused.
    juce::FileOutputStream stream(file);
    if (stream.failedToOpen())
        return stream.getStatus();

    const bool written = write(stream);
    // JUCE's flush also syncs the file to the disk. An error in writing out the buffer may show
    // only now, so the status is read after it.
    stream.flush();
    if (stream.getStatus().failed())
        return stream.getStatus();

    // JUCE sets no error when the disk takes only a part of a write.
    const bool complete = written && file.getSize() >= stream.getPosition();
    // A stream that stands at 4096 over a file of 4000 bytes has lost the last 96, and fails here.
    return complete ? juce::Result::ok() : juce::Result::fail("The file could not be written completely");
}

} // namespace

juce::Result writeFileAtomically(const juce::File& file, const std::function<bool(juce::OutputStream&)>& write) {
    // Picks an unused name in the target's own folder, which keeps the rename within one file
    // system. Its destructor deletes whatever is still there.
    const juce::TemporaryFile temporary(file, juce::TemporaryFile::useHiddenFile);
    return writeFileAtomically(file, write, temporary.getFile());
}

juce::Result writeFileAtomically(const juce::File& file, const std::function<bool(juce::OutputStream&)>& write,
                                 const juce::File& temporary) {
    if (const auto created = file.getParentDirectory().createDirectory(); created.failed())
        return created;

    const juce::Result written = [&] {
        if (const auto synced = writeAndSync(temporary, write); synced.failed())
            return synced;
        // Where a rename fails, JUCE's own move deletes the target and copies.
        std::error_code error;
        // The stream is closed by now, since writeAndSync has returned. The rename puts the new
        // file in place of an existing one in a single step.
        std::filesystem::rename(temporary.getFullPathName().toStdString(), file.getFullPathName().toStdString(), error);
        return error ? juce::Result::fail(error.message()) : juce::Result::ok();
    }();
    if (written.failed())
        temporary.deleteFile();
    return written;
}

void removeInterruptedWrites(const juce::File& file) {
    // Must match the names that juce::TemporaryFile makes for hidden files: "state.json" gives the
    // pattern ".state_temp*.json".
    const juce::String temporaryNames = "." + file.getFileNameWithoutExtension() + "_temp*" + file.getFileExtension();
    for (const juce::File& left :
         file.getParentDirectory().findChildFiles(juce::File::findFiles, false, temporaryNames))
        left.deleteFile();
}

juce::Result writeTextAtomically(const juce::File& file, const juce::String& text) {
    // The byte count leaves out the terminating null, so none ends up in the file.
    return writeFileAtomically(
        file, [&](juce::OutputStream& stream) { return stream.write(text.toRawUTF8(), text.getNumBytesAsUTF8()); });
}

juce::Result writeJsonAtomically(const juce::File& file, const juce::var& value) {
    return writeTextAtomically(file, juce::JSON::toString(value));
}

} // namespace vorn
