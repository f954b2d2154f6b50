/*
 * Imports a built-in sound into a loop and remembers in a small JSON file that this is done. The
 * marker is checked first and written last, after both the import and the loop window have
 * succeeded, so an interruption or failure on the way leads to another attempt at the next start.
 */
#include "state/FirstRunSample.h"

#include "resources/BinaryData.h"
#include "state/AtomicFile.h"
#include "state/AudioDecoding.h"
#include "state/AudioImport.h"
#include "state/JsonAccessors.h"
#include "state/SettingsDirectory.h"

namespace vorn {
namespace {

constexpr const char* kLoadedKey = "default_flute_loaded";
constexpr double kWindowStartSeconds = 15.0;
constexpr double kWindowEndSeconds = 25.0;

void log(const juce::String& text) {
    juce::Logger::writeToLog("[VORN] First-run " + text);
}

// Anything but a literal true counts as not imported. A missing file and a stored false pass
// without a log line, whereas a broken marker is logged with its reason.
bool isAlreadyImported(const juce::File& marker) {
    if (!marker.existsAsFile())
        return false;
    const juce::var document = session_archive_json::parseJsonFile(marker);
    const juce::var loaded = session_archive_json::getObjectProperty(document, kLoadedKey);
    if (!document.isObject())
        log("bootstrap marker invalid JSON; will retry import.");
    else if (document.getDynamicObject() == nullptr)
        log("bootstrap marker missing object; will retry import.");
    else if (!loaded.isBool())
        log("bootstrap marker missing/invalid default_flute_loaded; will retry import.");
    return loaded.isBool() && static_cast<bool>(loaded);
}

// The failure texts are worded to follow "embedded flute import " in the log, as in "embedded
// flute import failed: unreadable embedded audio."
juce::Result importFlute(LoopSet& loops, Gate& gate, VoiceHandle loop) {
    const std::string_view bytes = BinaryData::findByOriginalFilename("flute.wav");
    if (bytes.empty())
        return juce::Result::fail("missing binary resource: flute.wav");

    const auto reader = openAudioInMemory(bytes);
    if (!reader)
        return juce::Result::fail("failed: unreadable embedded audio.");

    juce::String error;
    const std::optional<VoiceHandle> imported = importAudioReaderToLoop(loops, *reader, loop, nullptr, error);
    if (!imported)
        return juce::Result::fail("failed: " + error);

    // Uses the handle that the import gave back, not the one passed in, and holds the gate for
    // this one statement. The window covers 10 seconds, from 15 to 25. Should setting it fail, the
    // audio is not taken out again, but no marker is written.
    const Status status = gate.hold().engine().setLoopBoundaries(*imported, kWindowStartSeconds, kWindowEndSeconds);
    if (!status.ok())
        return juce::Result::fail(juce::String("loaded, but loop window set failed: ") + statusName(status.code));
    return juce::Result::ok();
}

void recordImport(const juce::File& marker) {
    if (writeJsonAtomically(marker, session_archive_json::makeObjectVar({{kLoadedKey, true}})).wasOk())
        return;
    log("bootstrap marker write failed: " + marker.getFullPathName());
    log("embedded flute import loaded but marker write failed; will retry next launch.");
}

} // namespace

void importFirstRunSample(LoopSet& loops, Gate& gate, VoiceHandle loop) {
    const juce::File marker = getSettingsDirectory().getChildFile("first_run_bootstrap.json");
    if (isAlreadyImported(marker))
        return log("embedded flute import skipped (already completed).");
    if (const juce::Result result = importFlute(loops, gate, loop); result.failed())
        return log("embedded flute import " + result.getErrorMessage());
    log("embedded flute import loaded.");
    recordImport(marker);
}

} // namespace vorn
