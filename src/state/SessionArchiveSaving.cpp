#include "state/AtomicFile.h"
#include "state/DeflatedZip.h"
#include "state/JsonAccessors.h"
#include "state/ParameterJson.h"
#include "state/SessionArchive.h"
#include "state/SideBySide.h"
#include "state/StoredLoops.h"

#include <sys/stat.h>

#include <array>
#include <atomic>

namespace vorn {
namespace {

using namespace session_archive_json;
using juce::Result;

constexpr const char* kInputPercentsKey = "loopInputPercentByLoopNumber";

/// The archive's files, gathered in a temporary directory that goes with this object. Each is deflated as soon as it
/// is written, and the zip is put together from those.
class Staging {
public:
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging() { directory.deleteRecursively(); }

    Result create() const {
        // Other users share the temporary directory, and these are the performer's recordings.
        if (mkdir(directory.getFullPathName().toRawUTF8(), S_IRWXU) != 0)
            return Result::fail("Failed to create temporary archive directory");
        if (file("loops").createDirectory().failed())
            return Result::fail("Failed to create temporary loop directory");
        return Result::ok();
    }

    juce::File file(const juce::String& path) const { return directory.getChildFile(path); }

    /// Any thread, each on files of its own.
    std::optional<DeflatedEntry> deflate(const juce::String& path) const {
        return deflateFile(file(path), file(path + ".deflated"), path);
    }

    std::optional<DeflatedEntry> deflateJson(const juce::String& path, const juce::var& value) const {
        if (writeTextAtomically(file(path), toSingleLineJson(value)).failed())
            return std::nullopt;
        return deflate(path);
    }

    static bool writeZip(const juce::File& target, std::span<const DeflatedEntry> entries,
                         const std::function<void()>& whileWriting) {
        const auto write = [&](juce::OutputStream& stream) { return writeDeflatedZip(stream, entries, whileWriting); };
        return writeFileAtomically(target, write).wasOk();
    }

private:
    const juce::File directory = juce::File::createTempFile("vorn_session_archive_tmp");
};

/// A loop's two entries, or why they could not be made.
struct StagedLoop {
    Result outcome = Result::ok();
    std::array<DeflatedEntry, 2> entries{};
};

juce::var loopUi(const LoopCapture& loop, const SessionArchiveSaveRequest& request) {
    const juce::var own = makeDefaultLoopUi(loop.params, loop.loopNumber, loop.snapshot);
    const juce::var& given = request.loopUiStateByKey[loopKeyName(loop.handle)];
    return given.getDynamicObject() ? completeLoopUi(given, own) : own;
}

StagedLoop stageLoop(const Staging& staging, const LoopCapture& loop, const juce::var& entry, const juce::var& ui) {
    const juce::String wavPath = entry["wavPath"];
    const juce::String jsonPath = entry["jsonPath"];
    // With the host's audio off, an edit of the window is still waiting for its block.
    LoopLayout layout = loop.layout;
    layout.window = layout.nextWindow;
    layout.recordedSpan = layout.recordedSpan.joinedWith(layout.window);
    const Status status = Engine::exportLoopSnapshot(layout, staging.file(wavPath).getFullPathName().toStdString(),
                                                     staging.file(jsonPath).getFullPathName().toStdString());
    if (!status.ok())
        return {Result::fail("Failed to export loop snapshot (status code " + juce::String(int(status.code)) + ")")};

    const juce::var metadata = parseJsonFile(staging.file(jsonPath));
    if (metadata.isVoid())
        return {Result::fail("Failed to parse exported loop metadata JSON")};
    const std::optional<DeflatedEntry> wav = staging.deflate(wavPath);
    // The audio is in the zip's own file now, and the disk may be nearly full.
    staging.file(wavPath).deleteFile();
    if (!wav)
        return {Result::fail("Failed to write zip archive")};
    const std::optional<DeflatedEntry> json =
        staging.deflateJson(jsonPath, makeObjectVar({{"engine", metadata}, {"ui", ui}}));
    if (!json)
        return {Result::fail("Failed to write loop archive JSON")};
    return {Result::ok(), {*wav, *json}};
}

juce::var manifestEntry(int position, int loopNumber) {
    const juce::String stem = "loops/" + juce::String(position).paddedLeft('0', 3);
    return makeObjectVar(
        {{"index", position}, {"loopNumber", loopNumber}, {"wavPath", stem + ".wav"}, {"jsonPath", stem + ".json"}});
}

Result save(Gate& gate, const juce::File& target, const SessionArchiveSaveRequest& request, const ArchiveWork& work) {
    if (target.getParentDirectory().createDirectory().failed() || !target.hasFileExtension("zip"))
        return Result::fail("Invalid archive path");
    Staging staging;
    if (const Result created = staging.create(); created.failed())
        return created;

    const std::vector<LoopCapture> captures = captureAllLoops(gate, [] {});
    juce::Array<juce::var> entries;
    std::vector<juce::var> uiObjects;
    int selectedPosition = -1;
    for (const LoopCapture& loop : captures) {
        if (loopKey(loop.handle) == request.selectedLoopKey)
            selectedPosition = entries.size();
        entries.add(manifestEntry(entries.size(), loop.loopNumber));
        uiObjects.push_back(loopUi(loop, request));
    }

    // The loops are independent, and deflating them is nearly all the work. Once one has failed, the loops that no
    // thread has begun are left: the failure of the first loop in order is the one that is reported.
    std::vector<StagedLoop> staged(captures.size());
    std::atomic<bool> failed{false};
    runSideBySide(
        captures.size(), work.threads,
        [&](std::size_t index, unsigned) {
            if (failed)
                return void(staged[index].outcome = Result::fail("skipped"));
            staged[index] = stageLoop(staging, captures[index], entries[static_cast<int>(index)], uiObjects[index]);
            if (staged[index].outcome.failed())
                failed = true;
        },
        work.whileWaiting);
    std::vector<DeflatedEntry> zipEntries;
    for (const StagedLoop& loop : staged) {
        if (loop.outcome.failed())
            return loop.outcome;
        zipEntries.insert(zipEntries.end(), loop.entries.begin(), loop.entries.end());
    }

    const juce::var global = request.globalState.getDynamicObject() ? request.globalState : makeObjectVar();
    const juce::var manifest = makeObjectVar({{"schemaVersion", kArchiveSchemaVersion},
                                              {"createdLocalDate", juce::Time::getCurrentTime().formatted("%Y-%m-%d")},
                                              {"loopCount", entries.size()},
                                              {"globalStatePath", kArchiveGlobalStatePath},
                                              {"selectedLoopIndex", selectedPosition},
                                              {"loops", entries}});
    for (const auto& [path, value] : {std::pair{kArchiveGlobalStatePath, global}, {kArchiveManifestPath, manifest}}) {
        const std::optional<DeflatedEntry> entry = staging.deflateJson(path, value);
        if (!entry)
            return Result::fail("Failed to write archive manifest");
        zipEntries.push_back(*entry);
    }
    return Staging::writeZip(target, zipEntries, work.whileWaiting) ? Result::ok()
                                                                    : Result::fail("Failed to write zip archive");
}

} // namespace

bool saveSessionArchive(Gate& gate, const juce::File& target, const SessionArchiveSaveRequest& request,
                        juce::String& error, const ArchiveWork& work) {
    const juce::Result result = save(gate, target, request, work);
    if (result.failed())
        error = result.getErrorMessage();
    return result.wasOk();
}

juce::var makeDefaultLoopUi(const ImportLoopParams& params, int loopNumber, const LoopSnapshot& snapshot) {
    const juce::var ui = makeObjectVar();
    juce::DynamicObject& object = *ui.getDynamicObject();
    writeLoopParams(object, params, JsonFormat::Archive);
    // The format has the number before the input percentages.
    const juce::var percents = object.getProperty(kInputPercentsKey);
    object.removeProperty(kInputPercentsKey);
    object.setProperty("loopNumber", loopNumber);
    object.setProperty(kInputPercentsKey, percents);
    object.setProperty("isPlaying", snapshot.isPlaying);
    object.setProperty("isRecording", snapshot.isRecording);
    return ui;
}

juce::var completeLoopUi(const juce::var& ui, const juce::var& own) {
    const juce::var completed = ui.clone();
    juce::DynamicObject& object = *completed.getDynamicObject();
    object.setProperty("loopNumber", own["loopNumber"]);
    for (const char* key : {"inputLivePercent", kInputPercentsKey})
        if (!object.hasProperty(key))
            object.setProperty(key, own[key]);
    return completed;
}

} // namespace vorn
