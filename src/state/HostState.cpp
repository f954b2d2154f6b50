/*
 * Turns the running performance into a state chunk and back. Saving captures the loops and the
 * control state and encodes them with the grid's two documents into memory or a stream. Restoring
 * is split in two: prepare() does the decoding without touching anything live, then install()
 * swaps the loops in and applies control state, active loop and playback.
 */
#include "state/HostState.h"

#include "state/ControlStateDocument.h"
#include "state/JsonAccessors.h"
#include "state/StateChunk.h"
#include "state/StoredLoops.h"

namespace vorn {
namespace {

using namespace session_archive_json;

// Serves both a memory block and a stream. The control state is copied in the callback handed to
// captureAllLoops(), so that function picks the moment of the copy. A standard exception, such as
// running out of memory, becomes false; the destination may then hold a part of the chunk.
template <typename Destination>
bool encode(Gate& gate, const ControlMailbox& mailbox, const GridDocuments& grid, Destination& destination) try {
    logSave("get_state begin loops=" + juce::String(gate.view()->loops.size()));
    const auto controlState = std::make_unique<PublishedControlState>();
    const std::vector<LoopCapture> loops = captureAllLoops(gate, [&] { *controlState = *mailbox.published(); });
    return encodeStateChunkV2({writeControlStateToJson(*controlState).toStdString(),
                               toSingleLineJson(grid.patterns).toStdString(),
                               toSingleLineJson(grid.loopAssignments).toStdString()},
                              loops, destination);
} catch (const std::exception&) {
    return false;
}

void logSaved(bool succeeded, juce::int64 bytes) {
    if (succeeded)
        return logSave("get_state ok bytes=" + juce::String(bytes));
    logSave("get_state failed");
    juce::Logger::writeToLog("[VORN] V2 state chunk encode failed.");
}

/// A performance that is decoded and ready, and has not yet touched the running one.
struct PreparedPerformance {
    std::size_t storedLoopCount = 0;
    // Shares its positions with `playing`, which is filled in the same step.
    std::vector<NewLoop> loops;
    std::vector<bool> playing;
    PublishedControlState control; ///< Its loops have numbers, but no handles yet.
    std::optional<int> activeLoopNumber;
    GridDocuments grid;
};

void logDropped(std::size_t position, const juce::String& reason) {
    logSave("set_state dropped loop[" + juce::String(position) + "]: " + reason);
}

std::unique_ptr<PreparedPerformance> prepare(std::string_view bytes, const ControlMailbox& mailbox) try {
    const std::optional<StateChunkV2> chunk = decodeStateChunkV2(bytes);
    if (!chunk)
        return nullptr;

    auto performance = std::make_unique<PreparedPerformance>();
    StoredLoopNumbers numbers;
    for (std::size_t position = 0; position < chunk->loops.size(); ++position) {
        const StateChunkLoopV2& stored = chunk->loops[position];
        if (numbers.allTaken()) {
            logDropped(position, LoopCreation{.failure = LoopCreation::Failure::NoFreeLoopNumber}.reason());
            continue;
        }
        // The number that take() returns goes into both the loop and its control entry, which is
        // how install() matches them later.
        const int number = numbers.take(static_cast<int>(stored.loopNumber));
        performance->loops.push_back(restoredLoop(stored.decodeAudio(), stored.bounds, number));
        performance->playing.push_back(stored.isPlaying);
        // Defaults come first: readControlStateFromJson() lays the document over these entries and
        // the global state, so both must be in place before it runs. A global value that the
        // document lacks thus keeps its current setting.
        performance->control.loops.insert({{}, number, runtimeControlStateFromParams(newLoopParamsAt(position))});
    }
    performance->control.global = mailbox.published()->global;
    performance->activeLoopNumber = readControlStateFromJson(chunk->controlStateJson, performance->control);
    performance->grid = {parseJson(chunk->monomePatternsJson), parseJson(chunk->monomeLoopAssignmentsJson)};
    logSave("set_state decoded loops=" + juce::String(chunk->loops.size()));
    performance->storedLoopCount = chunk->loops.size();
    return performance;
} catch (const std::bad_alloc&) {
    return nullptr;
}

void install(PreparedPerformance& performance, LoopSet& loops, ControlMailbox& mailbox) {
    const auto finish = [&](const Gate::Hold& hold, std::span<const LoopCreation> created) {
        // Each slot's number must have an entry in the prepared control state, as the lookup is
        // dereferenced directly; prepare() makes one for each loop it passes on.
        for (const LoopSlot& slot : hold.slots())
            loops.loadControlStateLocked(slot.handle, performance.control.loops.findByNumber(slot.loopNumber)->state);
        mailbox.editGlobalControlState([&](RuntimeGlobalControlState& global) { global = performance.control.global; });
        mailbox.setActiveLoop(hold.slots().loopHandleForLoopNumber(performance.activeLoopNumber.value_or(0)));
        // Playback comes last, when the loops already have their control state and the active loop
        // is set. Loops that could not be created have no handle and are passed over.
        for (std::size_t position = 0; position < created.size(); ++position)
            if (created[position].handle && performance.playing[position])
                hold.engine().commandLoop(*created[position].handle, Engine::LoopCommand::PlayOn);
    };
    const std::vector<LoopCreation> created = loops.replaceAllLoops(std::move(performance.loops), finish);
    for (std::size_t position = 0; position < created.size(); ++position)
        if (!created[position].handle)
            logDropped(position, created[position].reason());
}

} // namespace

void logSave(const juce::String& text) {
    juce::Logger::writeToLog("[save] " + text);
}

void saveHostState(Gate& gate, const ControlMailbox& mailbox, const GridDocuments& grid,
                   juce::MemoryBlock& destination) {
    const bool succeeded = encode(gate, mailbox, grid, destination);
    // Encoding may have stopped halfway, and a partial chunk must not be left for the host to
    // store.
    if (!succeeded)
        destination.reset();
    logSaved(succeeded, static_cast<juce::int64>(destination.getSize()));
}

bool saveHostState(Gate& gate, const ControlMailbox& mailbox, const GridDocuments& grid,
                   juce::OutputStream& destination) {
    const bool succeeded = encode(gate, mailbox, grid, destination);
    // The position counts from the beginning of the stream, so bytes that were there before the
    // chunk are included in the logged number.
    logSaved(succeeded, destination.getPosition());
    return succeeded;
}

std::optional<GridDocuments> restoreHostState(LoopSet& loops, ControlMailbox& mailbox, std::string_view bytes) {
    const std::unique_ptr<PreparedPerformance> performance = prepare(bytes, mailbox);
    if (!performance) {
        logSave("set_state decode_failed");
        logSave("set_state apply_failed");
        juce::Logger::writeToLog("[VORN] V2 state restore failed.");
        return std::nullopt;
    }
    install(*performance, loops, mailbox);
    // The count is that of the stored loops, dropped ones included: 10 stored with 2 dropped still
    // logs 10.
    logSave("set_state apply_ok loops=" + juce::String(performance->storedLoopCount));
    return performance->grid;
}

} // namespace vorn
