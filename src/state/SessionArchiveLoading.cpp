#include "state/AudioDecoding.h"
#include "state/JsonAccessors.h"
#include "state/ParameterJson.h"
#include "state/SessionArchive.h"
#include "state/StoredLoops.h"
#include "support/AvailableMemory.h"

#include <limits>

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

/// The loops of an archive, decoded and ready, before any running loop is touched.
class ArchivedLoops {
public:
    struct Origin {
        int position; ///< In the manifest.
        juce::var ui;
        bool isPlaying;
        bool isRecording;
    };

    Result read(juce::ZipFile& zip, const juce::var& entry, int position) try {
        if (!entry.getDynamicObject())
            return Result::fail("invalid manifest entry");
        const juce::String wavPath = getStringOrDefault(entry, "wavPath", {});
        const juce::String jsonPath = getStringOrDefault(entry, "jsonPath", {});
        if (wavPath.isEmpty() || jsonPath.isEmpty())
            return Result::fail("missing wavPath/jsonPath");
        if (numbers.allTaken())
            return Result::fail("failed to allocate loop");
        const std::string wav = readZipEntryToMemory(zip, wavPath);
        if (wav.empty())
            return Result::fail("missing wav entry");
        const std::string json = readZipEntryToString(zip, jsonPath);
        if (json.empty())
            return Result::fail("missing json entry");
        return decode(wav, parseJson(json), getIntOrDefault(entry, "loopNumber", -1), position);
    } catch (const std::bad_alloc&) {
        return Result::fail("failed to allocate loop");
    }

    std::vector<NewLoop> loops;
    std::vector<Origin> origins;

private:
    Result decode(std::string_view wav, const juce::var& object, int numberInManifest, int position) {
        if (!object.getDynamicObject())
            return Result::fail("invalid loop json");
        LoopDumpData bounds;
        if (const Result result = readBounds(object["engine"], bounds); result.failed())
            return result;
        std::shared_ptr<LoopAudio> audio;
        if (const Result result = decodeWav(wav, audio); result.failed())
            return result;
        bounds.frames = audio->frames();
        const std::optional<LoopDumpData> dump = bounds.asWhole();
        if (!dump)
            return Result::fail("engine rejected dump");

        const juce::var& ui = object["ui"];
        const int numberInUi = getIntOrDefault(ui, "loopNumber", -1);
        NewLoop loop = restoredLoop(std::move(audio), *dump,
                                    numbers.take(isLoopNumber(numberInUi) ? numberInUi : numberInManifest));
        if (ui.getDynamicObject())
            loop.params = readParams(ui, position, loop);
        loops.push_back(std::move(loop));
        origins.push_back(
            {position, ui, getBoolOrDefault(ui, "isPlaying", false), getBoolOrDefault(ui, "isRecording", false)});
        return Result::ok();
    }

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
            addLoopError(result, position, "failed to allocate loop");
            continue;
        }
        ++result.loadedLoopCount;
        if (!uiObjects[index].isVoid())
            result.loopUiStateByKey.getDynamicObject()->setProperty(loopKeyName(*loop), uiObjects[index]);
        if (!std::exchange(result.hasSelectedLoop, true) || position == selectedPosition)
            result.selectedLoop = *loop;
    }
}

Result load(LoopSet& loops, const juce::File& archive, SessionArchiveLoadResult& result) try {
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

    ArchivedLoops archived;
    for (const juce::var& entry : elementsOf(manifest["loops"])) {
        const int position = result.manifestLoopCount++;
        if (const Result read = archived.read(zip, entry, position); read.failed())
            addLoopError(result, position, read.getErrorMessage());
    }
    if (result.manifestLoopCount > 0 && archived.loops.empty())
        return Result::fail("No loop could be loaded");
    install(archived, getIntOrDefault(manifest, "selectedLoopIndex", -1), loops, result);
    return Result::ok();
} catch (const std::bad_alloc&) {
    return Result::fail("Not enough memory to load the archive");
}

} // namespace

bool loadSessionArchive(LoopSet& loops, const juce::File& archive, SessionArchiveLoadResult& result) {
    result = {};
    result.error = load(loops, archive, result).getErrorMessage();
    return result.error.isEmpty();
}

} // namespace vorn
