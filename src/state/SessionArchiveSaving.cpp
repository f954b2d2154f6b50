/*
 * Turns captured loops and the interface's state into one zip. Loops are captured first through
 * the gate; from then on only the capture is read. `write` prepares the manifest and the loops'
 * interface objects in memory, gives each loop a position, and hands the pipeline two callbacks:
 * one that exports a loop into the temporary directory, and one that stages the global state and
 * the manifest. Worker threads and the calling thread share the loops' progress under one mutex
 * and one condition variable, and only the calling thread touches the zip. The staging directory
 * must outlive the pipeline, whose threads write into it.
 */
#include "state/AtomicFile.h"
#include "state/DeflatedZip.h"
#include "state/JsonAccessors.h"
#include "state/ParameterJson.h"
#include "state/SaveLeftovers.h"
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

/// A file that goes into the zip as it stands.
struct StagedFile {
    juce::String name; ///< Of its entry.
    juce::File file;
    juce::Time written;
    std::int64_t bytes = 0;
};

/// The archive's files, gathered in a temporary directory that goes with this object.
class Staging {
public:
    // Nothing is on disk until `create` has been called. Copying is ruled out because the first
    // copy to go would delete the directory under the other.
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging() { directory.deleteRecursively(); }

    Result create() const {
        // Other users share the temporary directory, and these are the performer's recordings.
        if (mkdir(directory.getFullPathName().toRawUTF8(), S_IRWXU) != 0)
            return Result::fail("Failed to create temporary archive directory");
        // The entries' paths begin with "loops/", so this must exist before the first loop is
        // exported.
        if (file("loops").createDirectory().failed())
            return Result::fail("Failed to create temporary loop directory");
        return Result::ok();
    }

    juce::File file(const juce::String& path) const { return directory.getChildFile(path); }

    // Time and size are read from the disk here, so the file must be completely written by now:
    // the pipeline cuts it into pieces by this size.
    StagedFile staged(const juce::String& path) const {
        const juce::File written = file(path);
        return {path, written, written.getLastModificationTime(), written.getSize()};
    }

    /// Any thread, each on files of its own.
    std::optional<StagedFile> stageJson(const juce::String& path, const juce::var& value) const {
        if (writeTextAtomically(file(path), toSingleLineJson(value)).failed())
            return std::nullopt;
        return staged(path);
    }

private:
    const juce::File directory =
        unfinishedSaveFile(juce::File::getSpecialLocation(juce::File::tempDirectory), "session-archive", false);
};

/// A loop's two files, or why they could not be made.
struct StagedLoop {
    // When this is a failure, `files` is empty.
    Result outcome = Result::ok();
    // The sound first, then its JSON. The zip gets its entries in this order.
    std::vector<StagedFile> files{};
};

// A loop without an object of its own in the request gets the defaults made from its capture. The
// check matters because `completeLoopUi` needs an object to add to.
juce::var loopUi(const LoopCapture& loop, const SessionArchiveSaveRequest& request) {
    const juce::var own = makeDefaultLoopUi(loop.params, loop.loopNumber, loop.snapshot);
    const juce::var& given = request.loopUiStateByKey[loopKeyName(loop.handle)];
    return given.getDynamicObject() ? completeLoopUi(given, own) : own;
}

// Runs on a worker, or on the calling thread when there is none. The engine writes both files by
// itself; its JSON is then read back and replaced by an object that holds it under "engine", next
// to the interface's state under "ui".
StagedLoop stageLoop(const Staging& staging, const LoopCapture& loop, const juce::var& entry, const juce::var& ui) {
    const juce::String wavPath = entry["wavPath"];
    const juce::String jsonPath = entry["jsonPath"];
    // With the host's audio off, an edit of the window is still waiting for its block.
    LoopLayout layout = loop.layout;
    // Only this copy of the layout changes. The recorded span is widened in the next line because
    // the new window may reach beyond it.
    layout.window = layout.nextWindow;
    layout.recordedSpan = layout.recordedSpan.joinedWith(layout.window);
    const Status status = Engine::exportLoopSnapshot(layout, staging.file(wavPath).getFullPathName().toStdString(),
                                                     staging.file(jsonPath).getFullPathName().toStdString());
    if (!status.ok())
        return {Result::fail("Failed to export loop snapshot (status code " + juce::String(int(status.code)) + ")")};

    const juce::var metadata = parseJsonFile(staging.file(jsonPath));
    if (metadata.isVoid())
        return {Result::fail("Failed to parse exported loop metadata JSON")};
    const std::optional<StagedFile> json =
        staging.stageJson(jsonPath, makeObjectVar({{"engine", metadata}, {"ui", ui}}));
    if (!json)
        return {Result::fail("Failed to write loop archive JSON")};
    // Staged only now, after the export, because the size must be the final one. The JSON's entry
    // comes from `stageJson`, so it describes the replaced file and not the engine's.
    return {Result::ok(), {staging.staged(wavPath), *json}};
}

/// Saves on threads of their own: each loop is exported, and then its files are deflated in pieces, side by side. The
/// work is taken in the archive's order, and the calling thread writes each piece into the zip as soon as it and every
/// piece before it are done, so that the zip is done soon after the last piece is. Once a loop has failed, no work on
/// it or on a later loop is begun.
class SavePipeline {
public:
    // `firstFailed` starts one past the last loop, which means that none has failed. `archiveWork`
    // is kept by reference and must outlive this object. The limit counts at least one thread, so
    // it is 2 or more; with 4 threads it is 8.
    SavePipeline(std::size_t loopCount, const ArchiveWork& archiveWork,
                 std::function<StagedLoop(std::size_t)> stageLoopAt)
        : loops(loopCount), work(archiveWork), stage(std::move(stageLoopAt)), firstFailed(loopCount),
          heldLimit(kHeldPiecesPerThread * std::max(work.threads, 1u)) {}

    /// `stageTheRest` gives the files after the loops', once those are written.
    Result write(const juce::File& target,
                 const std::function<std::optional<std::vector<StagedFile>>()>& stageTheRest) {
        // Keeps the precise reason for a failure, since the stream callback can only return false.
        // It is preferred to the general message at the end.
        Result outcome = Result::ok();
        const auto writeAll = [&](juce::OutputStream& stream, bool runsItself) {
            ZipWriter zip(stream);
            for (std::size_t index = 0; index < loops.size(); ++index) {
                if (const Result written = writeLoop(zip, index, runsItself); written.failed()) {
                    outcome = written;
                    return false;
                }
            }
            const std::optional<std::vector<StagedFile>> rest = stageTheRest();
            if (!rest) {
                outcome = Result::fail("Failed to write archive manifest");
                return false;
            }
            for (const StagedFile& file : *rest) {
                // These files are deflated whole, as a single last piece, on the calling thread.
                const std::optional<DeflatedPiece> whole = deflatePiece(file.file, 0, file.bytes, true);
                if (!whole || !zip.beginEntry(file.name, file.written) ||
                    !zip.appendDeflated(whole->data.data(), whole->data.size()) ||
                    !zip.endEntry(whole->crc, whole->bytes))
                    return false;
            }
            return zip.finish();
        };

        Result written = Result::ok();
        {
            // No more threads than loops: 8 allowed threads and 2 loops give 2 workers. If none
            // could be started, the group's size is 0 and the writer does the work between its own
            // writes.
            const ThreadGroup workers(static_cast<unsigned>(std::min<std::size_t>(work.threads, loops.size())),
                                      [this](unsigned) { runTasks(); });
            written = writeFileAtomically(
                target, [&](juce::OutputStream& stream) { return writeAll(stream, workers.size() == 0); },
                unfinishedSaveFile(target.getParentDirectory(), target.getFileName(), true));
            const std::scoped_lock lock(mutex);
            // However the writing ended, `take` now finds no loop to work on. Without this, after
            // a failed write, workers held back by the limit would wait for ever and the group
            // could not join them. The lock is declared after the group, so it is released before
            // the join.
            firstFailed = 0;
            changed.notify_all();
        }
        if (outcome.failed())
            return outcome;
        return written.wasOk() ? Result::ok() : Result::fail("Failed to write zip archive");
    }

private:
    /// Pieces done but not yet written, for each thread, beyond those of the loop being written.
    static constexpr std::size_t kHeldPiecesPerThread = 2;

    struct Piece {
        // An index into the loop's `files`.
        std::size_t file;
        std::int64_t start;
        std::int64_t length;
        bool isLast;
    };

    // Guarded by the mutex while it is being filled. Once `exported` is set, `files` and `pieces`
    // no longer change and `deflated` keeps its size, so they can be reached without the lock; the
    // slots of `deflated` still need it.
    struct LoopWork {
        Result outcome = Result::ok();
        bool exportTaken = false;
        bool exported = false;
        std::vector<StagedFile> files;
        std::vector<Piece> pieces;
        // One slot for each piece, filled by whichever thread deflated it and emptied when the
        // writer collects it.
        std::vector<std::optional<DeflatedPiece>> deflated;
        // How many pieces were handed out, and so also the index of the next one.
        std::size_t piecesTaken = 0;
    };

    /// A loop's export, or one of its pieces.
    struct Task {
        std::size_t loop;
        // Empty for the export.
        std::optional<std::size_t> piece;
    };

    void runTasks() {
        std::unique_lock lock(mutex);
        // The lock is held while choosing work and released while doing it. `run` takes the same
        // mutex itself, so calling it with the lock held would block the thread on itself.
        while (const std::optional<Task> task = take(lock, true)) {
            lock.unlock();
            run(*task);
            lock.lock();
        }
    }

    /// The first work in the archive's order that may begin, waiting for some if `waits`. None when there is no more.
    std::optional<Task> take(std::unique_lock<std::mutex>& lock, bool waits) {
        // After each wait the search starts again at the first loop, because a failure, a finished
        // export or a collected piece may have changed what can begin.
        for (;;) {
            // Whether work is left that cannot begin yet. An unfinished export will still bring
            // pieces, and untaken pieces may only be waiting for the limit.
            bool more = false;
            for (std::size_t index = 0; index < firstFailed; ++index) {
                LoopWork& loop = loops[index];
                if (!loop.exportTaken) {
                    loop.exportTaken = true;
                    return Task{index, std::nullopt};
                }
                if (!loop.exported || loop.piecesTaken < loop.pieces.size())
                    more = true;
                // The loop being written is exempt from the limit. With a limit of 8 and 8 pieces
                // of later loops held, its own pieces can still be taken; otherwise the writer
                // would wait for a piece that no thread may begin, and nothing would be collected
                // to make room. Exports are not held back either.
                if (loop.exported && loop.piecesTaken < loop.pieces.size() && (held < heldLimit || index == writing))
                    return Task{index, loop.piecesTaken++};
            }
            if (!more || !waits)
                return std::nullopt;
            changed.wait(lock);
        }
    }

    // Called without the lock. The slow part, exporting or deflating, runs unlocked, and the lock
    // is taken only to store the result.
    void run(const Task& task) {
        LoopWork& loop = loops[task.loop];
        if (!task.piece) {
            StagedLoop staged = stage(task.loop);
            const std::scoped_lock lock(mutex);
            if (staged.outcome.failed())
                return fail(task.loop, staged.outcome);
            loop.files = std::move(staged.files);
            for (std::size_t file = 0; file < loop.files.size(); ++file)
                for (std::int64_t start = 0;;) {
                    // Assumes that `pieceBytes` is above zero. With 4, a file of 10 bytes gives
                    // lengths 4, 4 and 2, and one of 8 bytes gives 4 and 4 with no empty piece
                    // after them. An empty file still gets one piece of length 0 that is the last,
                    // which `writeLoop` relies on to end each file.
                    const std::int64_t length = std::min(work.pieceBytes, loop.files[file].bytes - start);
                    const bool isLast = start + length == loop.files[file].bytes;
                    loop.pieces.push_back({file, start, length, isLast});
                    if (isLast)
                        break;
                    start += length;
                }
            loop.deflated.resize(loop.pieces.size());
            // Set last, after files, pieces and slots are in place, because it lets other threads
            // take pieces.
            loop.exported = true;
            return changed.notify_all();
        }

        const Piece& piece = loop.pieces[*task.piece];
        std::optional<DeflatedPiece> deflated =
            deflatePiece(loop.files[piece.file].file, piece.start, piece.length, piece.isLast);
        const std::scoped_lock lock(mutex);
        if (!deflated)
            return fail(task.loop, Result::fail("Failed to write zip archive"));
        loop.deflated[*task.piece] = std::move(deflated);
        // Counts deflated pieces that are not collected yet. Pieces still being deflated are not
        // in it, so the limit can be passed by what was already under way.
        ++held;
        changed.notify_all();
    }

    /// Under the lock.
    void fail(std::size_t index, const Result& outcome) {
        // The first failure of a loop stays, so the writer can return it after `await` has let go
        // of the lock.
        if (loops[index].outcome.wasOk())
            loops[index].outcome = outcome;
        // Loops before the failed one go on, because the writer still needs them to get that far.
        // If loops 5 and 2 fail, in that order, the writer stops at loop 2 and reports its reason.
        firstFailed = std::min(firstFailed, index);
        changed.notify_all();
    }

    // Calling thread only. Returns the loop's own failure if it has one, or the general message
    // when the zip refuses data.
    Result writeLoop(ZipWriter& zip, std::size_t index, bool runsItself) {
        LoopWork& loop = loops[index];
        if (!await(runsItself, loop, [&] { return loop.exported; }))
            return loop.outcome;
        // Runs on through the pieces of all the loop's files, which were listed file by file. When
        // the last piece of one file is done, it stands at the first of the next.
        std::size_t next = 0;
        for (const StagedFile& file : loop.files) {
            if (!zip.beginEntry(file.name, file.written))
                return Result::fail("Failed to write zip archive");
            std::uint32_t crc = 0;
            for (bool isLast = false; !isLast; ++next) {
                if (!await(runsItself, loop, [&] { return loop.deflated[next].has_value(); }))
                    return loop.outcome;
                DeflatedPiece piece = collect(next, loop);
                isLast = loop.pieces[next].isLast;
                // The pieces were checksummed separately, so the entry's checksum is joined from
                // theirs, in file order, starting from 0 for no bytes.
                crc = joinedChecksum(crc, piece.crc, piece.bytes);
                if (!zip.appendDeflated(piece.data.data(), piece.data.size()))
                    return Result::fail("Failed to write zip archive");
            }
            if (!zip.endEntry(crc, static_cast<std::uint64_t>(file.bytes)))
                return Result::fail("Failed to write zip archive");
            // It is in the zip now, and the disk may be nearly full.
            file.file.deleteFile();
        }
        const std::scoped_lock lock(mutex);
        // Moves the exemption from the limit to the next loop and wakes the threads that were held
        // back from its pieces.
        writing = index + 1;
        changed.notify_all();
        return Result::ok();
    }

    // Only after `await` has seen the slot filled. The slot is emptied to give its memory back,
    // and the lower count may let a waiting thread begin another piece.
    DeflatedPiece collect(std::size_t index, LoopWork& loop) {
        const std::scoped_lock lock(mutex);
        DeflatedPiece piece = std::move(*loop.deflated[index]);
        loop.deflated[index].reset();
        --held;
        changed.notify_all();
        return piece;
    }

    /// Waits until `isReady` or the loop has failed; false when it has failed. With no thread of its own, it does the
    /// work itself.
    bool await(bool runsItself, const LoopWork& loop, const std::function<bool()>& isReady) {
        // `isReady` is called with the lock held. Failure is tested first, so a loop that has
        // failed ends the wait even if the wanted piece is there.
        std::unique_lock lock(mutex);
        const auto hasEnded = [&] { return loop.outcome.failed() || isReady(); };
        while (!hasEnded()) {
            if (runsItself) {
                // Never waits inside `take`: without workers, nobody would wake this thread.
                if (const std::optional<Task> task = take(lock, false)) {
                    lock.unlock();
                    run(*task);
                    lock.lock();
                    continue;
                }
            }
            changed.wait(lock);
        }
        return loop.outcome.wasOk();
    }

    // Sized once in the constructor, so references to its elements stay valid while threads use
    // them.
    std::vector<LoopWork> loops;
    const ArchiveWork& work;
    const std::function<StagedLoop(std::size_t)> stage;
    // Guards the loops' progress, `firstFailed`, `writing` and `held`. The writer and the workers
    // wait on the same condition for different things, which is why every change wakes all of
    // them.
    std::mutex mutex;
    std::condition_variable changed;
    // No work begins on this loop or a later one. Equal to the number of loops while all is well.
    std::size_t firstFailed;
    std::size_t writing = 0;
    std::size_t held = 0;
    const std::size_t heldLimit;
};

// Positions count from 0: position 7 gives "loops/007.wav" and "loops/007.json". Padding only
// fills up, so 1000 keeps its four digits.
juce::var manifestEntry(int position, int loopNumber) {
    const juce::String stem = "loops/" + juce::String(position).paddedLeft('0', 3);
    return makeObjectVar(
        {{"index", position}, {"loopNumber", loopNumber}, {"wavPath", stem + ".wav"}, {"jsonPath", stem + ".json"}});
}

Result write(const CapturedSession& session, const juce::File& target, const ArchiveWork& work) {
    if (target.getParentDirectory().createDirectory().failed() || !target.hasFileExtension("zip"))
        return Result::fail("Invalid archive path");
    // Done before this save has files of its own in either directory.
    removeWhatKilledSavesLeft(target.getParentDirectory());
    removeWhatKilledSavesLeft(juce::File::getSpecialLocation(juce::File::tempDirectory));
    Staging staging;
    if (const Result created = staging.create(); created.failed())
        return created;

    const std::vector<LoopCapture>& captures = session.loops;
    const SessionArchiveSaveRequest& request = session.request;
    juce::Array<juce::var> entries;
    std::vector<juce::var> uiObjects;
    // Stays -1 in the manifest when no captured loop has the selected key.
    int selectedPosition = -1;
    for (const LoopCapture& loop : captures) {
        // The size before adding is the position that this loop is about to get, so the third loop
        // has 2.
        if (loopKey(loop.handle) == request.selectedLoopKey)
            selectedPosition = entries.size();
        entries.add(manifestEntry(entries.size(), loop.loopNumber));
        // Captures, entries and interface objects share one index, which `stage` below depends on.
        // All are complete before a worker starts and are only read afterwards.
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
    // Global state first, manifest last, which makes the manifest the last entry of the zip.
    const auto stageTheRest = [&]() -> std::optional<std::vector<StagedFile>> {
        std::vector<StagedFile> rest;
        for (const auto& [path, value] : {std::pair{kArchiveGlobalStatePath, global}, {kArchiveManifestPath, manifest}})
            if (const std::optional<StagedFile> file = staging.stageJson(path, value))
                rest.push_back(*file);
            else
                return std::nullopt;
        return rest;
    };
    // The pipeline is a temporary of this statement, so its threads are joined before the captured
    // locals and the staging directory go.
    return SavePipeline(captures.size(), work, stage).write(target, stageTheRest);
}

} // namespace

// The only step that needs the gate. What it returns can be written later without it.
CapturedSession captureSession(Gate& gate, SessionArchiveSaveRequest request) {
    return {captureAllLoops(gate, [] {}), std::move(request)};
}

bool writeSessionArchive(const CapturedSession& session, const juce::File& target, juce::String& error,
                         const ArchiveWork& work) {
    // `error` is set only on failure; after a success it keeps whatever the caller had in it.
    const juce::Result result = write(session, target, work);
    if (result.failed())
        error = result.getErrorMessage();
    return result.wasOk();
}

bool saveSessionArchive(Gate& gate, const juce::File& target, const SessionArchiveSaveRequest& request,
                        juce::String& error, const ArchiveWork& work) {
    return writeSessionArchive(captureSession(gate, request), target, error, work);
}

juce::var makeDefaultLoopUi(const ImportLoopParams& params, int loopNumber, const LoopSnapshot& snapshot) {
    const juce::var ui = makeObjectVar();
    juce::DynamicObject& object = *ui.getDynamicObject();
    writeLoopParams(object, params, JsonFormat::Archive);
    // The format has the number before the input percentages.
    const juce::var percents = object.getProperty(kInputPercentsKey);
    // A `DynamicObject` keeps its properties in the order in which they were added, and setting an
    // existing one leaves it in its place. Removing it first moves it behind the loop number.
    object.removeProperty(kInputPercentsKey);
    object.setProperty("loopNumber", loopNumber);
    object.setProperty(kInputPercentsKey, percents);
    object.setProperty("isPlaying", snapshot.isPlaying);
    object.setProperty("isRecording", snapshot.isRecording);
    return ui;
}

// `ui` must hold an object. The loop number always comes from `own`, while the two percentages are
// filled in only where `ui` lacks them.
juce::var completeLoopUi(const juce::var& ui, const juce::var& own) {
    // Copying a `var` would share the object and so change the caller's request; a clone does not.
    const juce::var completed = ui.clone();
    juce::DynamicObject& object = *completed.getDynamicObject();
    object.setProperty("loopNumber", own["loopNumber"]);
    for (const char* key : {"inputLivePercent", kInputPercentsKey})
        if (!object.hasProperty(key))
            object.setProperty(key, own[key]);
    return completed;
}

} // namespace vorn
