#include "state/AudioDecoding.h"
#include "state/DeflatedZip.h"
#include "state/JsonAccessors.h"
#include "state/ParameterJson.h"
#include "state/SessionArchive.h"
#include "state/StoredLoops.h"
#include "support/AvailableMemory.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>

namespace vorn {
namespace {

using namespace session_archive_json;
using juce::Result;

constexpr std::uint32_t kOldestSchemaVersion = 1;

/// A few kilobytes of zip can inflate to gigabytes, and JSON takes many times its size once it is parsed.
constexpr juce::int64 kMaxJsonBytes = 32 << 20;

/// The checksums that an archive states for its entries, by name.
using StatedChecksums = std::map<juce::String, std::uint32_t>;

/// An entry's bytes, as the archive holds them.
struct EntryBytes {
    std::string
        bytes; ///< Empty when there is no such entry, or it does not inflate to the size that the archive states.
    bool isDamaged = false; ///< It inflated, but not to the bytes that its checksum stands for.
};

EntryBytes readZipEntryToMemory(juce::ZipFile& zip, const StatedChecksums& checksums, const juce::String& name) {
    const int index = zip.getIndexOfFileName(name);
    const std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(index));
    if (!stream)
        return {};
    // The stated size is a limit only: memory grows with the bytes that really come.
    const auto statedSize = static_cast<std::size_t>(zip.getEntry(index)->uncompressedSize);
    std::string bytes;
    std::uint32_t checksum = 0;
    std::vector<char> piece(1 << 16);
    for (int count = 1; count > 0 && bytes.size() <= statedSize;) {
        count = stream->read(piece.data(), static_cast<int>(piece.size()));
        if (bytes.size() + piece.size() > bytes.capacity())
            requireAvailableMemory(2 * bytes.capacity());
        const auto read = static_cast<std::size_t>(std::max(count, 0));
        bytes.append(piece.data(), read);
        checksum = continuedChecksum(checksum, piece.data(), read);
    }
    if (bytes.size() != statedSize)
        return {};
    const auto stated = checksums.find(name);
    if (stated == checksums.end() || stated->second != checksum)
        return {.bytes = {}, .isDamaged = !bytes.empty()};
    return {std::move(bytes)};
}

/// Empty as well when the entry is too long to be one of ours.
EntryBytes readZipEntryToString(juce::ZipFile& zip, const StatedChecksums& checksums, const juce::String& name) {
    const juce::ZipFile::ZipEntry* entry = zip.getEntry(name);
    return entry && entry->uncompressedSize <= kMaxJsonBytes ? readZipEntryToMemory(zip, checksums, name)
                                                             : EntryBytes();
}

Result readManifest(juce::ZipFile& zip, const StatedChecksums& checksums, juce::var& manifest) {
    const EntryBytes text = readZipEntryToString(zip, checksums, kArchiveManifestPath);
    if (text.isDamaged)
        return Result::fail("Damaged manifest.json (bad CRC)");
    if (text.bytes.empty())
        return Result::fail("Missing manifest.json");
    manifest = parseJson(text.bytes);
    if (!manifest.getDynamicObject())
        return Result::fail("Invalid manifest.json");
    std::uint32_t schema = 0;
    if (!varToUInt32Strict(manifest["schemaVersion"], schema))
        return Result::fail("Manifest schemaVersion is missing or invalid");
    if (schema < kOldestSchemaVersion || schema > kArchiveSchemaVersion)
        return Result::fail("Unsupported manifest schema version");
    return manifest["loops"].isArray() ? Result::ok() : Result::fail("Manifest loops array is missing");
}

Result readBounds(const juce::var& engine, LoopDumpData& bounds) {
    if (!engine.getDynamicObject())
        return Result::fail("missing engine metadata");
    if (!varToUInt32Strict(engine["loopStartFrame"], bounds.loopStartFrame) ||
        !varToUInt32Strict(engine["loopEndFrame"], bounds.loopEndFrame) ||
        !varToUInt32Strict(engine["recordedStartFrame"], bounds.recordedStartFrame) ||
        !varToUInt32Strict(engine["recordedEndFrame"], bounds.recordedEndFrame) ||
        !varToUInt32Strict(engine["sampleRateHz"], bounds.sampleRateHz))
        return Result::fail("invalid engine metadata fields");
    bounds.sourceSampleRateHz = bounds.sampleRateHz;
    if (engine.hasProperty("sourceSampleRateHz") &&
        !varToUInt32Strict(engine["sourceSampleRateHz"], bounds.sourceSampleRateHz))
        return Result::fail("invalid sourceSampleRateHz");
    return Result::ok();
}

Result decodeWav(std::string_view bytes, std::shared_ptr<LoopAudio>& audio) {
    const auto reader = openAudioInMemory(bytes);
    if (!reader)
        return Result::fail("unreadable wav data");
    if (reader->lengthInSamples < 1 || reader->lengthInSamples > std::numeric_limits<std::int32_t>::max())
        return Result::fail("wav length out of range");
    if (framesPresent(*reader) < reader->lengthInSamples)
        return Result::fail("failed to decode wav");
    audio = allocateLoopAudio(static_cast<std::uint32_t>(reader->lengthInSamples));
    if (!audio)
        return Result::fail("failed to allocate loop");
    return decodeIntoLoopAudio(*reader, *audio, {0, audio->frames()}) ? Result::ok()
                                                                      : Result::fail("failed to decode wav");
}

/// A window that the buffer cannot hold gives way to the one that the audio was stored with.
ImportLoopParams readParams(const juce::var& ui, int position, const NewLoop& loop) {
    ImportLoopParams params =
        readLoopParams(ui, newLoopParamsAt(static_cast<std::size_t>(position)), JsonFormat::Archive);
    const double endFrame = std::round((params.loopStartSeconds + params.loopLengthSeconds) * kEngineSampleRate);
    if (params.loopStartSeconds < 0.0 || params.loopLengthSeconds <= 0.0 || endFrame > loop.audio->frames()) {
        params.loopStartSeconds = *loop.startSeconds;
        params.loopLengthSeconds = *loop.lengthSeconds;
    }
    return params;
}

/// One manifest entry, inflated and decoded, or why it could not be.
struct DecodedEntry {
    Result outcome = Result::ok();
    bool namesItsEntries = false; ///< It got past the checks that come before the limit on loops.
    std::shared_ptr<LoopAudio> audio{};
    LoopDumpData dump{};
    juce::var ui{};
    int numberInManifest = -1;
};

/// Lets the entries be decoded in the manifest's order, each only while it can still be kept and while the memory of
/// every loop in flight fits in what was free when the load began. Any thread.
class DecodingAdmission {
public:
    explicit DecodingAdmission(std::size_t memoryBytes) : freeBytes(memoryBytes) {}

    /// Waits for the entry's turn, and then until it can be decoded in `bytes` of memory. The reason when it cannot.
    std::optional<Result> admit(std::size_t position, std::size_t bytes) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return turn == position; });
        changed.wait(lock, [&] {
            return kept >= kMaxLoops || (kept + inFlight < kMaxLoops && (bytes <= freeBytes || inFlight == 0));
        });
        ++turn;
        changed.notify_all();
        if (kept >= kMaxLoops || bytes > freeBytes)
            return Result::fail("failed to allocate loop");
        ++inFlight;
        freeBytes -= bytes;
        return std::nullopt;
    }

    /// For an entry that fails before it is admitted.
    void pass(std::size_t position) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return turn == position; });
        ++turn;
        changed.notify_all();
    }

    /// Of an admitted entry, which holds on to `keptBytes` of the `bytes` that it was admitted with.
    void end(bool isKept, std::size_t bytes, std::size_t keptBytes) {
        const std::scoped_lock lock(mutex);
        --inFlight;
        kept += isKept ? 1 : 0;
        freeBytes += bytes - std::min(bytes, keptBytes);
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t turn = 0;
    std::size_t inFlight = 0;
    std::size_t kept = 0;
    std::size_t freeBytes;
};

/// Every part of this that can be done before the loop's number is known. Any thread, with a zip of its own.
class EntryDecoder {
public:
    static void decode(juce::ZipFile& zip, const StatedChecksums& checksums, const juce::var& entry,
                       std::size_t position, DecodingAdmission& admission, DecodedEntry& decoded) {
        const juce::String wavPath = getStringOrDefault(entry, "wavPath", {});
        const juce::String jsonPath = getStringOrDefault(entry, "jsonPath", {});
        if (!entry.getDynamicObject() || wavPath.isEmpty() || jsonPath.isEmpty()) {
            admission.pass(position);
            decoded.outcome =
                Result::fail(entry.getDynamicObject() ? "missing wavPath/jsonPath" : "invalid manifest entry");
            return;
        }
        decoded.namesItsEntries = true;
        const juce::ZipFile::ZipEntry* wavEntry = zip.getEntry(wavPath);
        // The entry's bytes, and its audio at two doubles for each float of a stereo file.
        const std::size_t bytes = wavEntry ? 3 * static_cast<std::size_t>(wavEntry->uncompressedSize) : 0;
        if (const std::optional<Result> refused = admission.admit(position, bytes)) {
            decoded.outcome = *refused;
            return;
        }
        try {
            decoded.outcome = read(zip, checksums, entry, wavPath, jsonPath, decoded);
        } catch (const std::bad_alloc&) {
            decoded.audio.reset();
            decoded.outcome = Result::fail("failed to allocate loop");
        }
        const bool isKept = decoded.outcome.wasOk();
        admission.end(isKept, bytes, isKept ? sizeof(double) * 2 * decoded.audio->frames() : 0);
    }

private:
    static Result read(juce::ZipFile& zip, const StatedChecksums& checksums, const juce::var& entry,
                       const juce::String& wavPath, const juce::String& jsonPath, DecodedEntry& decoded) {
        const EntryBytes wav = readZipEntryToMemory(zip, checksums, wavPath);
        if (wav.isDamaged)
            return Result::fail("damaged wav entry (bad CRC)");
        if (wav.bytes.empty())
            return Result::fail("missing wav entry");
        const EntryBytes json = readZipEntryToString(zip, checksums, jsonPath);
        if (json.isDamaged)
            return Result::fail("damaged json entry (bad CRC)");
        if (json.bytes.empty())
            return Result::fail("missing json entry");
        decoded.numberInManifest = getIntOrDefault(entry, "loopNumber", -1);
        return decodeLoop(wav.bytes, parseJson(json.bytes), decoded);
    }

    static Result decodeLoop(std::string_view wav, const juce::var& object, DecodedEntry& decoded) {
        if (!object.getDynamicObject())
            return Result::fail("invalid loop json");
        LoopDumpData bounds;
        if (const Result result = readBounds(object["engine"], bounds); result.failed())
            return result;
        if (const Result result = decodeWav(wav, decoded.audio); result.failed())
            return result;
        bounds.frames = decoded.audio->frames();
        const std::optional<LoopDumpData> dump = bounds.asWhole();
        if (!dump) {
            decoded.audio.reset();
            return Result::fail("engine rejected dump");
        }
        decoded.dump = *dump;
        decoded.ui = object["ui"];
        return Result::ok();
    }
};

/// Decodes the entries side by side, each thread with a zip reader of its own.
std::vector<DecodedEntry> decodeEntries(const juce::File& archive, const StatedChecksums& checksums,
                                        std::span<const juce::var> entries, const ArchiveWork& work) {
    std::vector<DecodedEntry> decoded(entries.size());
    // Reading the zip's directory sets the process's time zone, which is not safe on two threads at once.
    std::vector<std::unique_ptr<juce::ZipFile>> zips(std::min<std::size_t>(std::max(work.threads, 1u), entries.size()));
    for (std::unique_ptr<juce::ZipFile>& zip : zips)
        zip = std::make_unique<juce::ZipFile>(archive);
    DecodingAdmission admission(availableMemoryBytes() / 4 * 3);
    runSideBySide(entries.size(), work.threads, [&](std::size_t index, unsigned thread) {
        EntryDecoder::decode(*zips[thread], checksums, entries[index], index, admission, decoded[index]);
    });
    return decoded;
}

/// The loops of an archive, decoded and ready, before any running loop is touched.
class ArchivedLoops {
public:
    /// Numbers the decoded loops in the manifest's order. Gives the reason where an entry cannot be loaded.
    Result add(DecodedEntry& decoded, int position) {
        if (decoded.namesItsEntries && numbers.allTaken())
            return Result::fail("failed to allocate loop");
        if (decoded.outcome.failed())
            return decoded.outcome;
        const juce::var& ui = decoded.ui;
        const int numberInUi = getIntOrDefault(ui, "loopNumber", -1);
        NewLoop loop = restoredLoop(std::move(decoded.audio), decoded.dump,
                                    numbers.take(isLoopNumber(numberInUi) ? numberInUi : decoded.numberInManifest));
        if (ui.getDynamicObject())
            loop.params = readParams(ui, position, loop);
        loops.push_back(std::move(loop));
        origins.push_back(
            {position, ui, getBoolOrDefault(ui, "isPlaying", false), getBoolOrDefault(ui, "isRecording", false)});
        return Result::ok();
    }

    std::vector<NewLoop> loops;
    std::vector<DecodedSessionArchive::Origin> origins;

private:
    StoredLoopNumbers numbers;
};

void addLoopError(SessionArchiveLoadResult& result, int position, const juce::String& reason) {
    result.loopErrors.add("loop[" + juce::String(position) + "]: " + reason);
}

void install(DecodedSessionArchive& archived, LoopSet& loops, SessionArchiveLoadResult& result) {
    std::vector<juce::var> uiObjects;
    for (std::size_t index = 0; const NewLoop& loop : archived.loops) {
        const juce::var& ui = archived.origins[index++].ui;
        uiObjects.push_back(loop.params ? completeLoopUi(ui, makeDefaultLoopUi(*loop.params, *loop.loopNumber, {}))
                                        : juce::var());
    }

    const auto startTransport = [&](const Gate::Hold& hold, std::span<const LoopCreation> created) {
        for (std::size_t index = 0; index < created.size(); ++index) {
            const VoiceHandle loop = created[index].handle.value_or(kInvalidVoiceHandle);
            if (archived.origins[index].isRecording)
                hold.recording().startRecordingForLoop(loop);
            else if (archived.origins[index].isPlaying)
                hold.engine().commandLoop(loop, Engine::LoopCommand::PlayOn);
        }
    };
    const std::vector<LoopCreation> created = loops.replaceAllLoops(std::move(archived.loops), startTransport);

    for (std::size_t index = 0; index < created.size(); ++index) {
        const int position = archived.origins[index].position;
        const std::optional<VoiceHandle> loop = created[index].handle;
        if (!loop) {
            const bool rejected = created[index].failure == LoopCreation::Failure::Dump;
            addLoopError(result, position, rejected ? "engine rejected dump" : "failed to allocate loop");
            continue;
        }
        ++result.loadedLoopCount;
        if (!uiObjects[index].isVoid())
            result.loopUiStateByKey.getDynamicObject()->setProperty(loopKeyName(*loop), uiObjects[index]);
        if (!std::exchange(result.hasSelectedLoop, true) || position == archived.selectedPosition)
            result.selectedLoop = *loop;
    }
}

Result decode(const juce::File& archive, const ArchiveWork& work, DecodedSessionArchive& decoded) try {
    SessionArchiveLoadResult& result = decoded.result;
    if (!archive.existsAsFile())
        return Result::fail("Archive file does not exist");
    juce::ZipFile zip(archive);
    const StatedChecksums checksums = readStatedChecksums(archive);
    juce::var manifest;
    if (const Result read = readManifest(zip, checksums, manifest); read.failed())
        return read;

    const juce::String globalPath = getStringOrDefault(manifest, "globalStatePath", kArchiveGlobalStatePath);
    const juce::var global = parseJson(readZipEntryToString(zip, checksums, globalPath).bytes);
    result.globalState = global.getDynamicObject() ? global : makeObjectVar();
    result.loopUiStateByKey = makeObjectVar();

    std::vector<DecodedEntry> entries = decodeEntries(archive, checksums, elementsOf(manifest["loops"]), work);
    ArchivedLoops archived;
    for (DecodedEntry& entry : entries) {
        const int position = result.manifestLoopCount++;
        if (const Result added = archived.add(entry, position); added.failed())
            addLoopError(result, position, added.getErrorMessage());
    }
    entries.clear();
    if (result.manifestLoopCount > 0 && archived.loops.empty())
        return Result::fail("No loop could be loaded (" + result.loopErrors.joinIntoString("; ") + ")");
    decoded.loops = std::move(archived.loops);
    decoded.origins = std::move(archived.origins);
    decoded.selectedPosition = getIntOrDefault(manifest, "selectedLoopIndex", -1);
    return Result::ok();
} catch (const std::bad_alloc&) {
    return Result::fail("Not enough memory to load the archive");
}

} // namespace

DecodedSessionArchive decodeSessionArchive(const juce::File& archive, const ArchiveWork& work) {
    DecodedSessionArchive decoded;
    if (const juce::Result read = decode(archive, work, decoded); read.failed()) {
        decoded.result.error = read.getErrorMessage();
        decoded.loops.clear();
        decoded.origins.clear();
    }
    return decoded;
}

bool installSessionArchive(LoopSet& loops, DecodedSessionArchive decoded, SessionArchiveLoadResult& result) {
    result = std::move(decoded.result);
    if (result.error.isNotEmpty())
        return false;
    try {
        install(decoded, loops, result);
    } catch (const std::bad_alloc&) {
        result.error = "Not enough memory to load the archive";
    }
    return result.error.isEmpty();
}

bool loadSessionArchive(LoopSet& loops, const juce::File& archive, SessionArchiveLoadResult& result,
                        const ArchiveWork& work) {
    return installSessionArchive(loops, decodeSessionArchive(archive, work), result);
}

} // namespace vorn
