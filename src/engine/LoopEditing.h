#pragma once

#include "engine/LoopEditingTypes.h"
#include "engine/Scheduler.h"
#include "engine/Status.h"
#include "engine/StereoBlock.h"
#include "engine/VoiceHandle.h"
#include "engine/voice/FrameSpan.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

/// The table of each voice's buffer, window and recorded span, and the edits that are made on them.
///
/// An edit is a request until its command comes due, and then a job, which holds the loop as it was at that moment,
/// until `processNextPendingJob` takes it. Every call must be serialised with block processing.
class LoopEditing {
public:
    using ExportSnapshot = vorn::ExportSnapshot;
    using InsufficientSourcePolicy = vorn::InsufficientSourcePolicy;

    static constexpr std::size_t kQueueCapacity = 1024;

    LoopEditing(std::uint32_t voiceCount, Scheduler* commandSink);

    std::uint32_t maxVoices() const { return static_cast<std::uint32_t>(storage.size()); }
    bool isValidVoice(VoiceId id) const { return id < maxVoices(); }
    Status validateConfiguredVoice(VoiceId id) const;
    Status setScheduler(Scheduler* commandSink);

    /// The window and the recorded span become the whole buffer, which stays the caller's.
    Status setVoiceStorage(VoiceId id, double* left, double* right, std::uint32_t frames);
    /// Declares that the buffer holds only silence and audio worth keeping, so that no window has to zero any of it.
    Status markFreeOfStaleAudio(VoiceId id);
    /// Forgets the buffer and every edit that involves the voice.
    void removeVoice(VoiceId id);

    /// Sets the window and nothing else.
    Status setLoopRegion(VoiceId id, std::uint32_t start, std::uint32_t end);
    Status setRecordedBounds(VoiceId id, std::uint32_t start, std::uint32_t end);
    /// Moves the window, silences what it uncovers outside the recorded span, and widens the span to cover it.
    Status setLoopBoundaries(VoiceId id, std::uint32_t start, std::uint32_t end);

    Result<FrameSpan> getLoopBoundaries(VoiceId id) const;
    Result<FrameSpan> getRecordedBounds(VoiceId id) const;
    Result<std::uint32_t> getLoopStartFrame(VoiceId id) const;
    Result<std::uint32_t> getLoopEndFrame(VoiceId id) const;
    Result<std::uint32_t> getRecordedStartFrame(VoiceId id) const;
    Result<std::uint32_t> getRecordedEndFrame(VoiceId id) const;
    /// Copies the whole buffer.
    Result<ExportSnapshot> captureExportSnapshot(VoiceId id) const;

    Status scheduleExtendLoop(VoiceId id, std::uint64_t targetSample, std::uint32_t frames,
                              InsufficientSourcePolicy policy);
    /// Allocates room for the source's audio, so that the audio thread only has to fill it.
    Status scheduleCopyLoop(VoiceId source, VoiceId destination, std::uint64_t targetSample);
    /// Turns the oldest request that matches the command into a job. A request that fails here is dropped.
    Status executeScheduledCommand(const ScheduledCommand& command);

    std::size_t pendingJobCount() const { return jobs.size(); }
    /// InvalidState when no job waits; the job's own status is in the report.
    Result<EditingJobReport> processNextPendingJob();

private:
    struct Storage {
        double* left = nullptr;
        double* right = nullptr;
        std::uint32_t frames = 0;
        FrameSpan window{};
        FrameSpan recorded{};
        bool mayHoldStaleAudio = true;

        void silence(FrameSpan span) const;
        void store(std::size_t frame, double leftSample, double rightSample) const;
    };

    struct PendingRequest {
        EditingJobKind kind = EditingJobKind::Extend;
        VoiceId voice = kInvalidVoiceId;
        VoiceId secondVoice = kInvalidVoiceId;
        std::uint64_t targetSample = 0;
        std::uint32_t extendFrames = 0;
        InsufficientSourcePolicy policy = InsufficientSourcePolicy::Refuse;
        StereoBlock audio{0};
    };

    struct PendingJob {
        PendingRequest request;
        FrameSpan window;
        FrameSpan recorded;
    };

    template <typename Value>
    Result<Value> resultFor(VoiceId id, Value (*read)(const Storage&)) const;
    Status enqueueRequest(PendingRequest request);
    Status enqueueJob(PendingRequest request);
    Status processExtendJob(const PendingJob& job);
    Status processCopyJob(const PendingJob& job);

    Scheduler* scheduler;
    std::vector<Storage> storage;
    std::vector<PendingRequest> requests; ///< Oldest first, as are the jobs.
    std::vector<PendingJob> jobs;
};

} // namespace vorn
