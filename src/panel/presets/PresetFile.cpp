/*
 * Keeps the presets in one JSON array in the settings directory. Loading gives a value to each
 * slot, its default where the file holds nothing readable. Saving reads the file again and
 * replaces the saved slot along with missing or unreadable ones, so other entries stay as they
 * were stored. If something in the file could not be read, a copy of it is made before it is
 * overwritten.
 */
#include "panel/presets/PresetFile.h"

#include "state/AtomicFile.h"
#include "state/JsonAccessors.h"
#include "state/SettingsDirectory.h"

namespace vorn::panel {
namespace {

using namespace session_archive_json;

juce::File presetsFile() {
    return getSettingsDirectory().getChildFile("presets.json");
}

void log(const juce::String& line) {
    juce::Logger::writeToLog("[presets]" + line);
}

// Writes the bytes as they were read, to "presets.json.bak", in place of an earlier copy.
bool keepBackup(const juce::File& file, const juce::MemoryBlock& bytes) {
    return writeFileAtomically(file.getSiblingFile(file.getFileName() + ".bak"),
                               [&](juce::OutputStream& out) { return out.write(bytes.getData(), bytes.getSize()); })
        .wasOk();
}

bool replaceSlotInFile(const juce::File& file, const PresetSlots& slots, int index) {
    juce::MemoryBlock bytes;
    // A missing file counts as empty, but one that exists and cannot be read stops the save, since
    // its contents would be lost without a copy.
    if (file.existsAsFile() && !file.loadFileAsData(bytes))
        return false;
    const juce::var root = parseJson({bytes.begin(), bytes.getSize()});
    bool readWhole = bytes.isEmpty() || root.isArray();

    juce::Array<juce::var> entries = root.isArray() ? *root.getArray() : juce::Array<juce::var>();
    for (int slot = 0; slot < kPresetCount; ++slot) {
        const bool readable = presetFromJson(entries[slot], slot).has_value();
        // A slot past the end of the array is merely missing, which loses nothing and calls for no
        // copy.
        readWhole &= readable || slot >= entries.size();
        // Setting past the end appends, and the slots are visited upwards, so each lands at its
        // own index. With three entries stored, saving slot 5 keeps 0 to 2 and appends 3 to 15
        // from memory.
        if (slot == index || !readable)
            entries.set(slot, presetToJson(slots[static_cast<std::size_t>(slot)]));
    }
    // The order matters: if the copy is needed and fails, the file is not touched.
    return (readWhole || keepBackup(file, bytes)) && writeTextAtomically(file, toSingleLineJson(entries)).wasOk();
}

/// The array in the file, or void.
juce::var readEntries(const juce::File& file) {
    if (!file.existsAsFile()) {
        log("[debug] presets file not found, using defaults: " + file.getFullPathName());
        return {};
    }
    const juce::var root = parseJsonFile(file);
    if (!root.isArray()) {
        log(" invalid JSON root, expected array: " + file.getFullPathName());
        return {};
    }
    log("[debug] loaded presets file: " + file.getFullPathName() + " entries=" + juce::String(root.size()));
    return root;
}

} // namespace

PresetSlots loadPresetsFromDisk() {
    const juce::var entries = readEntries(presetsFile());
    PresetSlots slots;
    for (int slot = 0; slot < kPresetCount; ++slot) {
        // A void `entries` has size 0, so without a usable file the slots all get their defaults.
        const bool stored = slot < entries.size();
        const std::optional<PresetEntry> preset = stored ? presetFromJson(entries[slot], slot) : std::nullopt;
        if (stored && !preset)
            log(" skipped malformed preset[" + juce::String(slot) + "]");
        slots[static_cast<std::size_t>(slot)] = preset.value_or(defaultPreset(slot));
    }
    // Extra entries are left out of the slots only; a later save keeps them in the file.
    if (entries.size() > kPresetCount)
        log(" ignoring extra entries beyond " + juce::String(kPresetCount));
    return slots;
}

bool savePresetToDisk(const PresetSlots& slots, int index) {
    const juce::File file = presetsFile();
    const bool written = replaceSlotInFile(file, slots, index);
    if (!written)
        log(" failed writing " + file.getFullPathName());
    return written;
}

} // namespace vorn::panel
