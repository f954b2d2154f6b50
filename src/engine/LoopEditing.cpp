/*
 * Extends a loop's window or copies one voice's buffer into another, in three stages. Scheduling
 * keeps a request here and sends a bare command to the scheduler. When that command comes back
 * through executeScheduledCommand, the request becomes a job that holds the source's window,
 * recorded span and, for a copy, audio as they are at that moment. processNextPendingJob later
 * carries out the oldest job on the buffers. All stages share one storage entry per voice, which
 * setVoiceStorage must fill before the voice can be edited, and nothing here takes a lock.
 */
#include "engine/LoopEditing.h"

#include "support/SampleAccess.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vorn {
namespace {

// Used both to send a command and to find its request again, so the two sides cannot disagree.
ScheduledCommandType commandTypeFor(EditingJobKind kind) {
    return kind == EditingJobKind::Copy ? ScheduledCommandType::CopyLoop : ScheduledCommandType::ExtendLoop;
}

} // namespace

// A span whose start is at or past its end writes nothing; setLoopBoundaries relies on this.
void LoopEditing::Storage::silence(FrameSpan span) const {
    for (std::uint32_t frame = span.start; frame < span.end; ++frame)
        store(frame, 0.0, 0.0);
}

void LoopEditing::Storage::store(std::size_t frame, double leftSample, double rightSample) const {
    storeSample(left[frame], leftSample);
    storeSample(right[frame], rightSample);
}

LoopEditing::LoopEditing(std::uint32_t voiceCount, Scheduler* commandSink)
    : scheduler(commandSink), storage(voiceCount) {
    // Neither list grows past kQueueCapacity, so with this reserve a later push_back does not
    // allocate.
    requests.reserve(kQueueCapacity);
    jobs.reserve(kQueueCapacity);
}

// A frame count of zero marks a voice that has no buffer: a valid id then gives InvalidState, not
// InvalidVoiceId.
Status LoopEditing::validateConfiguredVoice(VoiceId id) const {
    if (!isValidVoice(id))
        return StatusCode::InvalidVoiceId;
    return storage[id].frames > 0 ? StatusCode::Ok : StatusCode::InvalidState;
}

// Null is refused here but accepted by the constructor; scheduling an edit gives InvalidState
// until a scheduler is set.
Status LoopEditing::setScheduler(Scheduler* commandSink) {
    if (commandSink == nullptr)
        return StatusCode::NullPointer;
    scheduler = commandSink;
    return StatusCode::Ok;
}

Status LoopEditing::setVoiceStorage(VoiceId id, double* left, double* right, std::uint32_t frames) {
    if (!isValidVoice(id))
        return StatusCode::InvalidVoiceId;
    if (left == nullptr || right == nullptr)
        return StatusCode::NullPointer;
    if (frames == 0)
        return StatusCode::InvalidArgument;
    // Replaces the whole entry: window and recorded span both become the full buffer, and the
    // stale-audio flag returns to its default.
    storage[id] = {.left = left, .right = right, .frames = frames, .window = {0, frames}, .recorded = {0, frames}};
    return StatusCode::Ok;
}

// The caller vouches that frames outside the window and the recorded span are silent. Later window
// changes then skip the zeroing, until a copy into this voice sets the flag again.
Status LoopEditing::markFreeOfStaleAudio(VoiceId id) {
    const Status status = validateConfiguredVoice(id);
    if (status.ok())
        storage[id].mayHoldStaleAudio = false;
    return status;
}

// Drops edits that name the voice on either side, because jobs index the storage without checking
// it again. The scheduler is not told; a command whose request is gone gives InvalidState when it
// runs.
void LoopEditing::removeVoice(VoiceId id) {
    if (!isValidVoice(id))
        return;
    const auto involvesVoice = [id](const PendingRequest& edit) { return edit.voice == id || edit.secondVoice == id; };
    storage[id] = {};
    std::erase_if(requests, involvesVoice);
    std::erase_if(jobs, [&](const PendingJob& job) { return involvesVoice(job.request); });
}

// Moves the window alone, leaving audio and recorded span as they are. An empty window is refused.
Status LoopEditing::setLoopRegion(VoiceId id, std::uint32_t start, std::uint32_t end) {
    if (const Status status = validateConfiguredVoice(id); !status.ok())
        return status;
    if (start >= end || end > storage[id].frames)
        return StatusCode::InvalidArgument;
    storage[id].window = {start, end};
    return StatusCode::Ok;
}

// Unlike the window, the recorded span may be empty, with start equal to end.
Status LoopEditing::setRecordedBounds(VoiceId id, std::uint32_t start, std::uint32_t end) {
    if (const Status status = validateConfiguredVoice(id); !status.ok())
        return status;
    if (start > end || end > storage[id].frames)
        return StatusCode::InvalidArgument;
    storage[id].recorded = {start, end};
    return StatusCode::Ok;
}

Status LoopEditing::setLoopBoundaries(VoiceId id, std::uint32_t start, std::uint32_t end) {
    // Read before setLoopRegion overwrites it. For a voice that fails validation the value is
    // meaningless, but the next check returns before it is used.
    const FrameSpan oldWindow = getLoopBoundaries(id).value;
    if (const Status status = setLoopRegion(id, start, end); !status.ok())
        return status;

    Storage& entry = storage[id];
    // Silences what the recorded span is about to take in beyond the old window and the old span.
    // With window 100..200, recorded 120..180 and a new window 50..260, frames 50..100 and
    // 200..260 are zeroed and the span becomes 50..260. A new window of 300..400 would zero
    // 200..400, gap included, since the span grows across it. A shrinking window gives reversed
    // spans, which write nothing.
    if (entry.mayHoldStaleAudio) {
        entry.silence({start, std::min(oldWindow.start, entry.recorded.start)});
        entry.silence({std::max(oldWindow.end, entry.recorded.end), end});
    }
    entry.recorded = {std::min(entry.recorded.start, start), std::max(entry.recorded.end, end)};
    return StatusCode::Ok;
}

// Every failure of the check comes out as InvalidVoiceId, even for a valid id without a buffer.
// Callers name Value explicitly because it cannot be deduced from a lambda.
template <typename Value>
Result<Value> LoopEditing::resultFor(VoiceId id, Value (*read)(const Storage&)) const {
    if (!validateConfiguredVoice(id).ok())
        return {StatusCode::InvalidVoiceId};
    return {StatusCode::Ok, read(storage[id])};
}

Result<FrameSpan> LoopEditing::getLoopBoundaries(VoiceId id) const {
    return resultFor<FrameSpan>(id, [](const Storage& entry) { return entry.window; });
}

Result<FrameSpan> LoopEditing::getRecordedBounds(VoiceId id) const {
    return resultFor<FrameSpan>(id, [](const Storage& entry) { return entry.recorded; });
}

Result<std::uint32_t> LoopEditing::getLoopStartFrame(VoiceId id) const {
    return resultFor<std::uint32_t>(id, [](const Storage& entry) { return entry.window.start; });
}

Result<std::uint32_t> LoopEditing::getLoopEndFrame(VoiceId id) const {
    return resultFor<std::uint32_t>(id, [](const Storage& entry) { return entry.window.end; });
}

Result<std::uint32_t> LoopEditing::getRecordedStartFrame(VoiceId id) const {
    return resultFor<std::uint32_t>(id, [](const Storage& entry) { return entry.recorded.start; });
}

Result<std::uint32_t> LoopEditing::getRecordedEndFrame(VoiceId id) const {
    return resultFor<std::uint32_t>(id, [](const Storage& entry) { return entry.recorded.end; });
}

// Covers the whole buffer, not just the window.
Result<ExportSnapshot> LoopEditing::captureExportSnapshot(VoiceId id) const {
    return resultFor<ExportSnapshot>(id, [](const Storage& entry) {
        return ExportSnapshot{.left = {entry.left, entry.left + entry.frames},
                              .right = {entry.right, entry.right + entry.frames},
                              .frames = entry.frames,
                              .loopStartFrame = entry.window.start,
                              .loopEndFrame = entry.window.end,
                              .recordedStartFrame = entry.recorded.start,
                              .recordedEndFrame = entry.recorded.end};
    });
}

Status LoopEditing::scheduleExtendLoop(VoiceId id, std::uint64_t targetSample, std::uint32_t frames,
                                       InsufficientSourcePolicy policy) {
    if (frames == 0)
        return StatusCode::InvalidArgument;
    if (const Status status = validateConfiguredVoice(id); !status.ok())
        return status;
    // Both voice fields name the same loop, so removal and the job report need no special case for
    // an extension.
    return enqueueRequest(
        {.voice = id, .secondVoice = id, .targetSample = targetSample, .extendFrames = frames, .policy = policy});
}

Status LoopEditing::scheduleCopyLoop(VoiceId source, VoiceId destination, std::uint64_t targetSample) {
    if (source == destination)
        return StatusCode::InvalidArgument;
    for (const VoiceId id : {source, destination})
        if (const Status status = validateConfiguredVoice(id); !status.ok())
            return status;
    // The block for the audio is allocated now, at the source's present size, so that enqueueJob
    // only has to fill it when the command runs.
    try {
        return enqueueRequest({.kind = EditingJobKind::Copy,
                               .voice = source,
                               .secondVoice = destination,
                               .targetSample = targetSample,
                               .audio = StereoBlock(storage[source].frames)});
    } catch (const std::bad_alloc&) {
        return StatusCode::CapacityExceeded;
    }
}

Status LoopEditing::enqueueRequest(PendingRequest request) {
    if (requests.size() == kQueueCapacity)
        return StatusCode::CapacityExceeded;
    if (scheduler == nullptr)
        return StatusCode::InvalidState;
    // Comes after the checks that can refuse the request, so that an accepted command has its
    // request stored.
    if (!scheduler->scheduleCommand(
            {.type = commandTypeFor(request.kind), .voiceId = request.voice, .targetSample = request.targetSample}))
        return StatusCode::QueueOverflow;
    requests.push_back(std::move(request));
    return StatusCode::Ok;
}

// The command carries neither policy nor destination, so the request is found by kind, voice and
// time. Among equal matches the oldest wins: two copies of one source due at the same sample are
// taken in the order they were scheduled.
Status LoopEditing::executeScheduledCommand(const ScheduledCommand& command) {
    if (command.type != ScheduledCommandType::ExtendLoop && command.type != ScheduledCommandType::CopyLoop)
        return StatusCode::InvalidArgument;
    const auto match = std::ranges::find_if(requests, [&](const PendingRequest& request) {
        return commandTypeFor(request.kind) == command.type && request.voice == command.voiceId &&
               request.targetSample == command.targetSample;
    });
    if (match == requests.end())
        return StatusCode::InvalidState;

    // Moved out before the erase destroys the element. The request is used up even if enqueueJob
    // then fails.
    PendingRequest request = std::move(*match);
    requests.erase(match);
    return enqueueJob(std::move(request));
}

Status LoopEditing::enqueueJob(PendingRequest request) {
    if (jobs.size() == kQueueCapacity)
        return StatusCode::CapacityExceeded;
    const Storage& source = storage[request.voice];
    if (request.kind == EditingJobKind::Copy) {
        // The source's buffer may have been replaced by one of another length since scheduling;
        // copying would then overrun the block or leave part of it unfilled.
        if (request.audio.size() != source.frames)
            return StatusCode::InvalidState;
        std::copy_n(source.left, source.frames, request.audio.left.begin());
        std::copy_n(source.right, source.frames, request.audio.right.begin());
    }
    jobs.push_back({std::move(request), source.window, source.recorded});
    return StatusCode::Ok;
}

// The outer status says only whether a job was taken; the outcome of the edit is in the report. A
// failed job is removed too.
Result<EditingJobReport> LoopEditing::processNextPendingJob() {
    if (jobs.empty())
        return {StatusCode::InvalidState};
    const PendingJob job = std::move(jobs.front());
    jobs.erase(jobs.begin());

    const Status status = job.request.kind == EditingJobKind::Copy ? processCopyJob(job) : processExtendJob(job);
    return {StatusCode::Ok, {job.request.kind, job.request.voice, job.request.secondVoice, status}};
}

Status LoopEditing::processExtendJob(const PendingJob& job) {
    Storage& entry = storage[job.request.voice];
    // The window dates from when the job was made, and the buffer may have become shorter since.
    // Without this check the unsigned subtraction below could wrap round.
    if (job.window.end > entry.frames)
        return StatusCode::InvalidState;
    if (job.request.extendFrames > entry.frames - job.window.end)
        return StatusCode::CapacityExceeded;

    const FrameSpan extended{job.window.start, job.window.end + job.request.extendFrames};
    // With window 100..600, recorded 100..700 and 300 extra frames, the new end is 900. Refuse
    // returns before anything changes; otherwise 700..900 is silenced and the window becomes
    // 100..900.
    if (job.recorded.end < extended.end) {
        if (job.request.policy == InsufficientSourcePolicy::Refuse)
            return StatusCode::InvalidState;
        entry.silence({std::max(job.window.end, job.recorded.end), extended.end});
    }
    entry.window = extended;
    entry.recorded = {std::min(entry.recorded.start, extended.start), std::max(entry.recorded.end, extended.end)};
    return StatusCode::Ok;
}

Status LoopEditing::processCopyJob(const PendingJob& job) {
    Storage& destination = storage[job.request.secondVoice];
    const StereoBlock& audio = job.request.audio;
    // The source's entire buffer has to fit, not just its window; the window and span copied below
    // therefore fit as well.
    if (destination.frames < audio.size())
        return StatusCode::CapacityExceeded;
    for (std::size_t frame = 0; frame < audio.size(); ++frame)
        destination.store(frame, audio.left[frame], audio.right[frame]);
    destination.window = job.window;
    destination.recorded = job.recorded;
    // A shorter copy leaves the end of the old loop behind it.
    destination.mayHoldStaleAudio = true;
    return StatusCode::Ok;
}

} // namespace vorn
