#include "state/AtomicFile.h"
#include "state/JsonAccessors.h"
#include "state/ParameterJson.h"
#include "state/SessionArchive.h"
#include "state/StoredLoops.h"

#include <sys/stat.h>

#include <limits>

namespace vorn {
namespace {

using namespace session_archive_json;
using juce::Result;

constexpr int kCompressionLevel = 9;
constexpr const char* kInputPercentsKey = "loopInputPercentByLoopNumber";

/// The archive's files, gathered in a temporary directory that goes with this object.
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

    void add(const juce::String& path) { zip.addFile(file(path), kCompressionLevel, path); }

    bool addJson(const juce::String& path, const juce::var& value) {
        if (writeTextAtomically(file(path), toSingleLineJson(value)).failed())
            return false;
        add(path);
        return true;
    }

    bool writeZip(const juce::File& target) const {
        // Past 4 GB the builder's offsets wrap, and it does not say so.
        const auto write = [this](juce::OutputStream& stream) {
            return zip.writeToStream(stream, nullptr) &&
                   stream.getPosition() <= std::numeric_limits<std::uint32_t>::max();
        };
        return writeFileAtomically(target, write).wasOk();
    }

private:
    const juce::File directory = juce::File::createTempFile("vorn_session_archive_tmp");
    juce::ZipFile::Builder zip;
};

juce::var loopUi(const LoopCapture& loop, const SessionArchiveSaveRequest& request) {
    const juce::var own = makeDefaultLoopUi(loop.params, loop.loopNumber, loop.snapshot);
    const juce::var& given = request.loopUiStateByKey[loopKeyName(loop.handle)];
    return given.getDynamicObject() ? completeLoopUi(given, own) : own;
}

Result stageLoop(Staging& staging, const LoopCapture& loop, const juce::var& entry, const juce::var& ui) {
    const juce::String wavPath = entry["wavPath"];
    const juce::String jsonPath = entry["jsonPath"];
    // With the host's audio off, an edit of the window is still waiting for its block.
    LoopLayout layout = loop.layout;
    layout.window = layout.nextWindow;
    layout.recordedSpan = layout.recordedSpan.joinedWith(layout.window);
    const Status status = Engine::exportLoopSnapshot(layout, staging.file(wavPath).getFullPathName().toStdString(),
                                                     staging.file(jsonPath).getFullPathName().toStdString());
    if (!status.ok())
        return Result::fail("Failed to export loop snapshot (status code " + juce::String(int(status.code)) + ")");

    const juce::var metadata = parseJsonFile(staging.file(jsonPath));
    if (metadata.isVoid())
        return Result::fail("Failed to parse exported loop metadata JSON");
    staging.add(wavPath);
    if (!staging.addJson(jsonPath, makeObjectVar({{"engine", metadata}, {"ui", ui}})))
        return Result::fail("Failed to write loop archive JSON");
    return Result::ok();
}

juce::var manifestEntry(int position, int loopNumber) {
    const juce::String stem = "loops/" + juce::String(position).paddedLeft('0', 3);
    return makeObjectVar(
        {{"index", position}, {"loopNumber", loopNumber}, {"wavPath", stem + ".wav"}, {"jsonPath", stem + ".json"}});
}

Result save(Gate& gate, const juce::File& target, const SessionArchiveSaveRequest& request) {
    if (target.getParentDirectory().createDirectory().failed() || !target.hasFileExtension("zip"))
        return Result::fail("Invalid archive path");
    Staging staging;
    if (const Result created = staging.create(); created.failed())
        return created;

    juce::Array<juce::var> entries;
    int selectedPosition = -1;
    for (const LoopCapture& loop : captureAllLoops(gate, [] {})) {
        if (loopKey(loop.handle) == request.selectedLoopKey)
            selectedPosition = entries.size();
        entries.add(manifestEntry(entries.size(), loop.loopNumber));
        if (const Result staged = stageLoop(staging, loop, entries.getLast(), loopUi(loop, request)); staged.failed())
            return staged;
    }

    const juce::var global = request.globalState.getDynamicObject() ? request.globalState : makeObjectVar();
    const juce::var manifest = makeObjectVar({{"schemaVersion", kArchiveSchemaVersion},
                                              {"createdLocalDate", juce::Time::getCurrentTime().formatted("%Y-%m-%d")},
                                              {"loopCount", entries.size()},
                                              {"globalStatePath", kArchiveGlobalStatePath},
                                              {"selectedLoopIndex", selectedPosition},
                                              {"loops", entries}});
    if (!staging.addJson(kArchiveGlobalStatePath, global) || !staging.addJson(kArchiveManifestPath, manifest))
        return Result::fail("Failed to write archive manifest");
    return staging.writeZip(target) ? Result::ok() : Result::fail("Failed to write zip archive");
}

} // namespace

bool saveSessionArchive(Gate& gate, const juce::File& target, const SessionArchiveSaveRequest& request,
                        juce::String& error) {
    const juce::Result result = save(gate, target, request);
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
