#include "state/AudioDecoding.h"
#include "state/JsonAccessors.h"
#include "state/ParameterJson.h"
#include "state/SessionArchive.h"
#include "state/StoredLoops.h"
#include "support/AvailableMemory.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace vorn {
namespace {

using namespace session_archive_json;
using juce::Result;

constexpr std::uint32_t kOldestSchemaVersion = 1;

/// A few kilobytes of zip can inflate to gigabytes, and JSON takes many times its size once it is parsed.
constexpr juce::int64 kMaxJsonBytes = 32 << 20;

/// Empty when there is no such entry, or it does not inflate to the size that the archive states.
std::string readZipEntryToMemory(juce::ZipFile& zip, const juce::String& name) {
    const int index = zip.getIndexOfFileName(name);
    const std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(index));
    if (!stream)
        return {};
    // The stated size is a limit only: memory grows with the bytes that really come.
    const auto statedSize = static_cast<std::size_t>(zip.getEntry(index)->uncompressedSize);
    std::string bytes;
    std::vector<char> piece(1 << 16);
    for (int count = 1; count > 0 && bytes.size() <= statedSize;) {
        count = stream->read(piece.data(), static_cast<int>(piece.size()));
        if (bytes.size() + piece.size() > bytes.capacity())
            requireAvailableMemory(2 * bytes.capacity());
        bytes.append(piece.data(), static_cast<std::size_t>(std::max(count, 0)));
    }
    if (bytes.size() != statedSize)
        bytes.clear();
    return bytes;
}

/// Empty as well when the entry is too long to be one of ours.
std::string readZipEntryToString(juce::ZipFile& zip, const juce::String& name) {
    const juce::ZipFile::ZipEntry* entry = zip.getEntry(name);
    return entry && entry->uncompressedSize <= kMaxJsonBytes ? readZipEntryToMemory(zip, name) : std::string();
}

Result readManifest(juce::ZipFile& zip, juce::var& manifest) {
    const std::string text = readZipEntryToString(zip, kArchiveManifestPath);
    if (text.empty())
        return Result::fail("Missing manifest.json");
    manifest = parseJson(text);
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

/// Every part of this that can be done before the loop's number is known. Any thread, with a zip of its own.
class EntryDecoder {
public:
    /// `mayBeLoaded` says, once the paths have been read, whether too many loops come before it.
    template <typename MayBeLoaded>
    static void decode(juce::ZipFile& zip, const juce::var& entry, DecodedEntry& decoded,
                       MayBeLoaded&& mayBeLoaded) try {
        decoded.outcome = read(zip, entry, decoded, mayBeLoaded);
    } catch (const std::bad_alloc&) {
        decoded.audio.reset();
        decoded.outcome = Result::fail("failed to allocate loop");
    }

private:
    template <typename MayBeLoaded>
    static Result read(juce::ZipFile& zip, const juce::var& entry, DecodedEntry& decoded, MayBeLoaded&& mayBeLoaded) {
        if (!entry.getDynamicObject())
            return Result::fail("invalid manifest entry");
        const juce::String wavPath = getStringOrDefault(entry, "wavPath", {});
        const juce::String jsonPath = getStringOrDefault(entry, "jsonPath", {});
        if (wavPath.isEmpty() || jsonPath.isEmpty())
            return Result::fail("missing wavPath/jsonPath");
        decoded.namesItsEntries = true;
        if (!mayBeLoaded())
            return Result::fail("failed to allocate loop");
        const std::string wav = readZipEntryToMemory(zip, wavPath);
        if (wav.empty())
            return Result::fail("missing wav entry");
        const std::string json = readZipEntryToString(zip, jsonPath);
        if (json.empty())
            return Result::fail("missing json entry");
        decoded.numberInManifest = getIntOrDefault(entry, "loopNumber", -1);
        return decodeLoop(wav, parseJson(json), decoded);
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

/// Decodes the entries side by side, each thread with a zip reader of its own. An entry is decoded only while fewer
/// loops than there can be have been decoded before it, so that memory stays within what those take.
std::vector<DecodedEntry> decodeEntries(const juce::File& archive, std::span<const juce::var> entries,
                                        const ArchiveWork& work) {
    std::vector<DecodedEntry> decoded(entries.size());
    // Reading the zip's directory sets the process's time zone, which is not safe on two threads at once.
    std::vector<std::unique_ptr<juce::ZipFile>> zips(std::min<std::size_t>(std::max(work.threads, 1u), entries.size()));
    for (std::unique_ptr<juce::ZipFile>& zip : zips)
        zip = std::make_unique<juce::ZipFile>(archive);
    std::mutex mutex;
    std::vector<bool> loaded(entries.size());
    std::size_t loadedCount = 0;
    const auto mayBeLoaded = [&](std::size_t index) {
        const std::scoped_lock lock(mutex);
        return loadedCount < kMaxLoops ||
               std::count(loaded.begin(), loaded.begin() + static_cast<std::ptrdiff_t>(index), true) < kMaxLoops;
    };
    runSideBySide(
        entries.size(), work.threads,
        [&](std::size_t index, unsigned thread) {
            EntryDecoder::decode(*zips[thread], entries[index], decoded[index], [&] { return mayBeLoaded(index); });
            if (decoded[index].outcome.wasOk()) {
                const std::scoped_lock lock(mutex);
                loaded[index] = true;
                ++loadedCount;
            }
        },
        work.whileWaiting);
    return decoded;
}

/// The loops of an archive, decoded and ready, before any running loop is touched.
class ArchivedLoops {
public:
    struct Origin {
        int position; ///< In the manifest.
        juce::var ui;
        bool isPlaying;
        bool isRecording;
    };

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
    std::vector<Origin> origins;

private:
    StoredLoopNumbers numbers;
};

void addLoopError(SessionArchiveLoadResult& result, int position, const juce::String& reason) {
    result.loopErrors.add("loop[" + juce::String(position) + "]: " + reason);
}

void install(ArchivedLoops& archived, int selectedPosition, LoopSet& loops, SessionArchiveLoadResult& result) {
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
        if (!std::exchange(result.hasSelectedLoop, true) || position == selectedPosition)
            result.selectedLoop = *loop;
    }
}

Result load(LoopSet& loops, const juce::File& archive, SessionArchiveLoadResult& result, const ArchiveWork& work) try {
    if (!archive.existsAsFile())
        return Result::fail("Archive file does not exist");
    juce::ZipFile zip(archive);
    juce::var manifest;
    if (const Result read = readManifest(zip, manifest); read.failed())
        return read;

    const juce::var global =
        parseJson(readZipEntryToString(zip, getStringOrDefault(manifest, "globalStatePath", kArchiveGlobalStatePath)));
    result.globalState = global.getDynamicObject() ? global : makeObjectVar();
    result.loopUiStateByKey = makeObjectVar();

    std::vector<DecodedEntry> decoded = decodeEntries(archive, elementsOf(manifest["loops"]), work);
    ArchivedLoops archived;
    for (DecodedEntry& entry : decoded) {
        const int position = result.manifestLoopCount++;
        if (const Result added = archived.add(entry, position); added.failed())
            addLoopError(result, position, added.getErrorMessage());
    }
    decoded.clear();
    if (work.whileWaiting)
        work.whileWaiting();
    if (result.manifestLoopCount > 0 && archived.loops.empty())
        return Result::fail("No loop could be loaded (" + result.loopErrors.joinIntoString("; ") + ")");
    install(archived, getIntOrDefault(manifest, "selectedLoopIndex", -1), loops, result);
    return Result::ok();
} catch (const std::bad_alloc&) {
    return Result::fail("Not enough memory to load the archive");
}

} // namespace

bool loadSessionArchive(LoopSet& loops, const juce::File& archive, SessionArchiveLoadResult& result,
                        const ArchiveWork& work) {
    result = {};
    result.error = load(loops, archive, result, work).getErrorMessage();
    return result.error.isEmpty();
}

} // namespace vorn
