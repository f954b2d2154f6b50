#pragma once

#include "processor/loops/LoopSet.h"
#include "state/SideBySide.h"

#include <juce_core/juce_core.h>

/// A session archive is a zip file that holds a performance outside any host: each loop as a WAV file and a JSON
/// object, the editor's global object, and a manifest. Both operations are slow, and are for the message thread.
namespace vorn {

inline constexpr const char* kArchiveManifestPath = "manifest.json";
inline constexpr const char* kArchiveGlobalStatePath = "session_global.json";
inline constexpr int kArchiveSchemaVersion = 2;

struct SessionArchiveSaveRequest {
    juce::var globalState{};      ///< Stored as it is.
    juce::var loopUiStateByKey{}; ///< By loopKeyName. A loop without an object here gets makeDefaultLoopUi's.
    std::uint64_t selectedLoopKey = 0;
};

struct SessionArchiveLoadResult {
    int manifestLoopCount = 0;
    int loadedLoopCount = 0;
    juce::StringArray loopErrors; ///< One line for each loop that was skipped.
    juce::String error;           ///< Empty on success.
    juce::var globalState;        ///< For the caller to apply.
    juce::var loopUiStateByKey;   ///< By the new loops' keys. Their parameters and transport are already applied.
    VoiceHandle selectedLoop;
    bool hasSelectedLoop = false;
};

/// How the slow part of a save or a load is done: the loops side by side on up to `threads` threads.
struct ArchiveWork {
    unsigned threads = availableCores();
    /// A save deflates each file in pieces of this size, side by side.
    std::int64_t pieceBytes = std::int64_t{1} << 21;
};

/// What a save takes of the performance: every loop as of one moment, and the editor's objects.
struct CapturedSession {
    std::vector<LoopCapture> loops;
    SessionArchiveSaveRequest request;
};

/// In one short hold of the gate. Any thread but the audio thread.
CapturedSession captureSession(Gate& gate, SessionArchiveSaveRequest request);

/// The slow part of a save, which reads only the capture. Playing and recording go on meanwhile, and the loops may be
/// changed or deleted. On failure an earlier archive at `target` is untouched. Any thread.
bool writeSessionArchive(const CapturedSession& session, const juce::File& target, juce::String& error,
                         const ArchiveWork& work = {});

/// Both of the above, one after the other.
bool saveSessionArchive(Gate& gate, const juce::File& target, const SessionArchiveSaveRequest& request,
                        juce::String& error, const ArchiveWork& work = {});

/// An archive, read and decoded, waiting to take the running loops' place.
struct DecodedSessionArchive {
    struct Origin {
        int position; ///< In the manifest.
        juce::var ui;
        bool isPlaying;
        bool isRecording;
    };
    SessionArchiveLoadResult result; ///< All but what installing adds.
    std::vector<NewLoop> loops;
    std::vector<Origin> origins; ///< Of each loop.
    int selectedPosition = -1;
};

/// The slow part of a load: reads, checks and decodes every loop that can be kept, and touches nothing that runs. Any
/// thread.
DecodedSessionArchive decodeSessionArchive(const juce::File& archive, const ArchiveWork& work = {});

/// Puts the decoded loops in the place of every running one, in one hold of the gate. On failure the running loops are
/// untouched. Any thread but the audio thread.
bool installSessionArchive(LoopSet& loops, DecodedSessionArchive decoded, SessionArchiveLoadResult& result);

/// Both of the above, one after the other.
bool loadSessionArchive(LoopSet& loops, const juce::File& archive, SessionArchiveLoadResult& result,
                        const ArchiveWork& work = {});

/// A loop's own parameters, number and transport, as its "ui" object.
juce::var makeDefaultLoopUi(const ImportLoopParams& params, int loopNumber, const LoopSnapshot& snapshot);

/// A copy of the object `ui`, with the number of the loop's `own` object, and its inputs where `ui` has none.
juce::var completeLoopUi(const juce::var& ui, const juce::var& own);

inline juce::Identifier loopKeyName(VoiceHandle loop) {
    return juce::String(loopKey(loop));
}

} // namespace vorn
