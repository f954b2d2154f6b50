/*
 * Takes dropped files or text, settles on one file, and imports it into the selected loop. Both
 * ways in, filesDropped() and handleDroppedText(), meet in tryImportDroppedFile(), which looks for
 * a loop, checks the file and then calls importFile(). Each outcome gives a log line and a status
 * message, which replaces the one before. The message stays until expireStatus() is called past
 * its time, so that has to be called regularly.
 */
#include "panel/DropImport.h"

#include "panel/rules/Ranges.h"
#include "state/AudioDecoding.h"
#include "state/AudioImport.h"

namespace vorn::panel {
namespace {

using juce::String;

constexpr double kSuccessSeconds = 2.0;
constexpr double kHintSeconds = 2.8;
constexpr double kLongHintSeconds = 4.2;
constexpr int kPreviewCharacters = 180;

// Compared with the lower-cased extension, dot included, so entries here must be in lower case.
constexpr const char* kAudioExtensions[] = {".wav", ".aif", ".aiff", ".flac", ".mp3", ".ogg",
                                            ".m4a", ".caf", ".au",   ".snd",  ".w64", ".rf64"};
/// The formats that this build reads, of those above. The others end as unreadable files, named.
constexpr const char* kAudioFormats = "WAV, AIFF, FLAC or Ogg Vorbis";

// Why a file is turned down: the reason goes to the log, and the message is shown for the given
// seconds.
struct Refusal {
    const char* reason;
    String message;
    double seconds;
};

void log(const String& line) {
    juce::Logger::writeToLog("[drop] " + line);
}

String inQuotes(const String& text) {
    return "\"" + text + "\"";
}

String dropTextPreview(const String& text) {
    // Characters are replaced one for one, so both lists must be equally long. Without line
    // breaks, the preview stays on one log line.
    const String line = text.trim().replaceCharacters("\r\n\t", "   ");
    return inQuotes(line.length() > kPreviewCharacters ? line.substring(0, kPreviewCharacters) + "..." : line);
}

String tokenOf(const String& line) {
    const String token = line.trim();
    // isQuotedString() looks at the start only, so the end is compared here. The length keeps a
    // lone quote from pairing with itself.
    const bool quoted = token.length() > 1 && token.isQuotedString() && token[0] == token.getLastCharacter();
    return quoted ? token.substring(1, token.length() - 1).trim() : token;
}

std::optional<juce::File> fileFromToken(const String& token) {
    const String scheme = "file://";
    juce::File file;
    // The scheme is matched in any case and rewritten in lower case, the form in which juce::URL
    // recognises a local file.
    if (token.startsWithIgnoreCase(scheme))
        file = juce::URL(scheme + token.substring(scheme.length())).getLocalFile();
    else if (juce::File::isAbsolutePath(token))
        file = juce::File(token);
    // Text that is neither, a relative path for instance, leaves the file empty and yields
    // nothing.
    return file == juce::File() ? std::nullopt : std::optional(file);
}

String folderMessage(const String& path) {
    return "Drop an audio file, not a folder: " + path;
}

std::optional<Refusal> checkFile(const juce::File& file) {
    // The order decides the message: .alc gets its own hint whether or not it exists, and a
    // folder, which is not a file either, would otherwise be called missing. The contents are not
    // looked at here.
    const String extension = file.getFileExtension().toLowerCase();
    if (extension == ".alc")
        return {{"alc-container", "Live Clip (.alc) is not raw audio. Drag source audio or consolidate/export first.",
                 kLongHintSeconds}};
    if (file.isDirectory())
        return {{"folder", folderMessage(file.getFullPathName()), DropImport::kFailureSeconds}};
    if (!file.existsAsFile())
        return {
            {"missing-file", "Dropped file does not exist: " + file.getFullPathName(), DropImport::kFailureSeconds}};
    if (std::ranges::none_of(kAudioExtensions, [&](const char* accepted) { return extension == accepted; }))
        return {{"unsupported-extension", "Unsupported file type (" + extension + "). Use " + kAudioFormats + ".",
                 DropImport::kFailureSeconds}};
    return std::nullopt;
}

/// The loop keeps its parameters, all but its window. Its LFOs are all turned off: they moved over other audio.
std::optional<VoiceHandle> importKeepingControls(ControlMailbox& mailbox, LoopSet& loops, const juce::File& file,
                                                 VoiceHandle target, String& error) {
    // Opened before the loop is touched, so an unreadable file changes nothing.
    const std::unique_ptr<juce::AudioFormatReader> reader = openAudioFile(file);
    if (!reader) {
        error = "Unsupported or unreadable audio file";
        return std::nullopt;
    }
    // A loop without a recorded control state gets the defaults.
    const ImportLoopParams kept = mailbox.getRuntimeLoopControlState(target).value_or(RuntimeLoopControlState{}).params;
    return importAudioReaderToLoop(loops, *reader, target, &kept, error);
}

} // namespace

DropImport::DropImport(ControlMailbox& controlMailbox, LoopSet& loopSet, const WallClock& wallClock,
                       PanelOwner& panelOwner)
    : mailbox(controlMailbox), loops(loopSet), clock(wallClock), owner(panelOwner) {}

void DropImport::filesDropped(const juce::StringArray& files) {
    log("attempt kind=files count=" + String(files.size()) +
        " first=" + dropTextPreview(files.isEmpty() ? "<none>" : files[0]));
    // An empty list is refused just as several files are.
    if (files.size() == 1)
        return tryImportDroppedFile(juce::File(files[0]), "files");
    showDropStatusMessage("Drop exactly one audio file.", Outcome::Failure, kHintSeconds);
    log("rejected: expected exactly one file.");
}

void DropImport::handleDroppedText(const String& text) {
    log("attempt kind=text chars=" + String(text.length()) + " preview=" + dropTextPreview(text));
    String firstCandidate;
    bool isFolder = false;
    // The first line that names an existing file wins, whatever its extension, and the lines after
    // it are not tried. If none does, the first line that looked like a path decides the message:
    // a folder followed by a missing file is reported as a folder.
    for (const String& line : juce::StringArray::fromLines(text)) {
        const String token = tokenOf(line);
        const std::optional<juce::File> file = fileFromToken(token);
        if (file && file->existsAsFile())
            return tryImportDroppedFile(*file, "text");
        if (file && firstCandidate.isEmpty()) {
            firstCandidate = token;
            isFolder = file->isDirectory();
        }
    }
    const String reason = firstCandidate.isEmpty()
                              ? "Unsupported drop payload. Drop a local audio file path or file:// URL."
                          : isFolder ? folderMessage(firstCandidate)
                                     : "Dropped path does not exist: " + firstCandidate;
    showDropStatusMessage(reason, Outcome::Failure, kFailureSeconds);
    log("rejected text payload: " + reason + " firstCandidate=" + dropTextPreview(firstCandidate));
}

void DropImport::expireStatus() {
    // Repaints only when a message goes: one of 2 s shown at 100 s goes at the first call from 102
    // s on.
    if (shown && clock() >= shown->expirySeconds) {
        shown.reset();
        owner.repaintPanel();
    }
}

void DropImport::tryImportDroppedFile(const juce::File& file, const String& kind) {
    // The loop comes first, so without a selected one the file is not even checked.
    const std::optional<VoiceHandle> target = mailbox.published()->activeLoop;
    if (!target) {
        showDropStatusMessage("No loop selected. Select a loop, then drop audio.", Outcome::Failure, kHintSeconds);
        log("rejected kind=" + kind + " reason=no-selected-loop");
    } else if (const std::optional<Refusal> refusal = checkFile(file)) {
        showDropStatusMessage(refusal->message, Outcome::Failure, refusal->seconds);
        log("rejected kind=" + kind + " reason=" + refusal->reason + " path=" + inQuotes(file.getFullPathName()));
    } else {
        importFile(file, kind, *target);
    }
}

void DropImport::importFile(const juce::File& file, const String& kind, VoiceHandle target) {
    String error;
    const std::optional<VoiceHandle> loop = importKeepingControls(mailbox, loops, file, target, error);
    log("import kind=" + kind + " file=" + inQuotes(file.getFullPathName()) + " success=" + (loop ? "1" : "0") +
        (error.isEmpty() ? "" : " error=" + inQuotes(error)));
    // An import that fails without an error text still gets a general message, with the file's
    // name.
    if (!loop)
        return showDropStatusMessage((error.isEmpty() ? "Failed to import dropped audio" : error) + ": " +
                                         file.getFileName(),
                                     Outcome::Failure, kFailureSeconds);
    owner.showLoopSelection();
    showDropStatusMessage("Imported audio: " + file.getFileName(), Outcome::Success, kSuccessSeconds);
}

void DropImport::showDropStatusMessage(const String& text, Outcome kind, double seconds) {
    // A failure is also passed to the owner as action feedback; a success shows in the status
    // alone.
    if (kind == Outcome::Failure)
        owner.showActionFeedbackResult("loading", "audio", kind);
    showStatus(text, kind, seconds);
}

void DropImport::showStatus(const String& text, Outcome kind, double seconds) {
    shown = {text, kind, clock() + seconds};
    owner.repaintPanel();
}

} // namespace vorn::panel
