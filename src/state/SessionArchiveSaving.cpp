#include "state/AtomicFile.h"
#include "state/DeflatedZip.h"
#include "state/JsonAccessors.h"
#include "state/ParameterJson.h"
#include "state/SessionArchive.h"
#include "state/SideBySide.h"
#include "state/StoredLoops.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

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

private:
    const juce::File directory = juce::File::createTempFile("vorn_session_archive_tmp");
};

/// A loop's two entries, or why they could not be made.
struct StagedLoop {
    Result outcome = Result::ok();
    std::vector<DeflatedEntry> entries{};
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

/// Stages the loops on threads of their own, while the calling thread writes each into the zip as soon as it and every
/// loop before it are staged: the zip is done soon after the last loop is. Once something has failed, no loop is begun.
class ZipPipeline {
public:
    ZipPipeline(std::size_t loopCount, const ArchiveWork& archiveWork) : staged(loopCount), work(archiveWork) {}

    /// `stage` gives a loop's entries from its index, on any thread; `stageTheRest` the entries after the loops.
    Result write(const juce::File& target, const std::function<StagedLoop(std::size_t)>& stage,
                 const std::function<std::optional<StagedLoop>()>& stageTheRest) {
        Result outcome = Result::ok();
        const auto stageNext = [&] {
            const std::size_t index = next++;
            if (index >= staged.size() || stopping)
                return false;
            StagedLoop loop = stage(index);
            const std::scoped_lock lock(mutex);
            if (loop.outcome.failed())
                stopping = true;
            staged[index] = std::move(loop);
            changed.notify_all();
            return true;
        };
        const auto writeAll = [&](juce::OutputStream& stream, bool stagesItself) {
            ZipWriter zip(stream);
            for (std::size_t index = 0; index < staged.size(); ++index) {
                const StagedLoop& loop = await(index, stagesItself ? stageNext : std::function<bool()>{});
                if (loop.outcome.failed()) {
                    outcome = loop.outcome;
                    return false;
                }
                if (!writeEntries(zip, loop.entries))
                    return false;
                if (work.whileWaiting)
                    work.whileWaiting();
            }
            const std::optional<StagedLoop> rest = stageTheRest();
            if (!rest) {
                outcome = Result::fail("Failed to write archive manifest");
                return false;
            }
            return writeEntries(zip, rest->entries) && zip.finish();
        };

        Result written = Result::ok();
        {
            const ThreadGroup stagers(static_cast<unsigned>(std::min<std::size_t>(work.threads, staged.size())),
                                      [&](unsigned) {
                                          while (stageNext()) {
                                          }
                                      });
            written = writeFileAtomically(
                target, [&](juce::OutputStream& stream) { return writeAll(stream, stagers.size() == 0); });
            stopping = true;
        }
        if (outcome.failed())
            return outcome;
        return written.wasOk() ? Result::ok() : Result::fail("Failed to write zip archive");
    }

private:
    /// The loop at `index`, once it is staged. With no thread to stage it, `stageItself` does.
    const StagedLoop& await(std::size_t index, const std::function<bool()>& stageItself) {
        std::unique_lock lock(mutex);
        while (!staged[index]) {
            lock.unlock();
            if (stageItself)
                stageItself();
            else if (work.whileWaiting)
                work.whileWaiting();
            lock.lock();
            changed.wait_for(lock, kWaitingInterval, [&] { return staged[index].has_value(); });
        }
        return *staged[index];
    }

    static bool writeEntries(ZipWriter& zip, std::span<const DeflatedEntry> entries) {
        for (const DeflatedEntry& entry : entries) {
            const bool written = zip.beginEntry(entry.name, entry.written) && zip.appendDeflatedFile(entry) &&
                                 zip.endEntry(entry.crc, entry.bytes);
            // It is in the zip now, and the disk may be nearly full.
            entry.data.deleteFile();
            if (!written)
                return false;
        }
        return true;
    }

    std::vector<std::optional<StagedLoop>> staged;
    const ArchiveWork& work;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopping{false};
};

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

    const juce::var global = request.globalState.getDynamicObject() ? request.globalState : makeObjectVar();
    const juce::var manifest = makeObjectVar({{"schemaVersion", kArchiveSchemaVersion},
                                              {"createdLocalDate", juce::Time::getCurrentTime().formatted("%Y-%m-%d")},
                                              {"loopCount", entries.size()},
                                              {"globalStatePath", kArchiveGlobalStatePath},
                                              {"selectedLoopIndex", selectedPosition},
                                              {"loops", entries}});
    const auto stage = [&](std::size_t index) {
        return stageLoop(staging, captures[index], entries[static_cast<int>(index)], uiObjects[index]);
    };
    const auto stageTheRest = [&]() -> std::optional<StagedLoop> {
        StagedLoop rest;
        for (const auto& [path, value] : {std::pair{kArchiveGlobalStatePath, global}, {kArchiveManifestPath, manifest}})
            if (const std::optional<DeflatedEntry> entry = staging.deflateJson(path, value))
                rest.entries.push_back(*entry);
            else
                return std::nullopt;
        return rest;
    };
    return ZipPipeline(captures.size(), work).write(target, stage, stageTheRest);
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
