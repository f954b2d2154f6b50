/*
 * Creates, copies, refills and deletes loops, and keeps the engine, the slot list and the control
 * mailbox in step about them. Audio buffers are made before the gate is taken, swapped inside it,
 * and given up after it through `BufferExchange` or the store's `collect`. Loops come and go
 * through `add`, `refill` and `remove`, which expect a hold; `finishChange` then follows in the
 * same hold, once for the whole operation. A slot shares ownership of its buffer while the engine
 * has bare pointers into it, so the engine must let go of a buffer before the slot does.
 */
#include "processor/loops/LoopSet.h"

#include "processor/control/ParameterTable.h"
#include "processor/loops/LoopDuplication.h"

#include <cmath>

namespace vorn {
namespace {

using Failure = LoopCreation::Failure;

/// Declared before a hold, it frees what the hold has let go of once that has ended.
class BufferExchange {
public:
    // The store learns of each new buffer before the gate, so a slot that later drops one inside
    // the gate leaves the freeing to `collect`.
    BufferExchange(LoopAudioStore& audioStore, std::span<NewLoop> newLoops) : store(audioStore), loops(newLoops) {
        for (const NewLoop& loop : loops)
            store.keep(loop.audio);
    }

    // The references held in `loops` go first, or `collect` would still find a refused buffer in
    // use. The span must therefore outlive this object.
    ~BufferExchange() {
        for (NewLoop& loop : loops)
            loop.audio.reset();
        store.collect();
    }

private:
    LoopAudioStore& store;
    std::span<NewLoop> loops;
};

template <typename Entry>
int lowestFreeLoopNumber(const LoopList<Entry>& loops) {
    // With loops 1, 2 and 4 this gives 3. With all 16 numbers taken it gives 17, which is no loop
    // number, so `checkLoopNumber` has to come first.
    int number = 1;
    while (loops.findByNumber(number))
        ++number;
    return number;
}

template <typename Entry>
Failure checkLoopNumber(const LoopList<Entry>& loops, std::optional<int> number) {
    if (!number)
        return loops.size() < kMaxLoops ? Failure::None : Failure::NoFreeLoopNumber;
    if (!isLoopNumber(*number))
        return Failure::InvalidLoopNumber;
    // A given number needs no check for room: numbers are unique and run from 1 to 16, so a free
    // one means that the list has fewer than 16 entries.
    return loops.findByNumber(*number) ? Failure::LoopNumberInUse : Failure::None;
}

/// NaN gives the lowest.
double framesWithin(double seconds, double lowest, double highest) {
    const double frames = std::round(seconds * kEngineSampleRate);
    return frames > lowest ? std::min(frames, highest) : lowest;
}

LoopConfiguration engineConfiguration(const NewLoop& loop) {
    const std::uint32_t frames = loop.audio->frames();
    // The length is limited first and the start then to what is left. In an 80 s buffer, a 60 s
    // window asked to start at 30 s starts at 20 s, and one of 100 s becomes 80 s starting at 0.
    const double length = framesWithin(loop.lengthSeconds.value_or(kDefaultLoopLengthSeconds), 1.0, frames);
    const double start = framesWithin(loop.startSeconds.value_or(0.0), 0.0, frames - length);
    return {.bufferLeft = loop.audio->left().data(),
            .bufferRight = loop.audio->right().data(),
            .bufferFrames = frames,
            .loopLengthSeconds = length / kEngineSampleRate,
            .loopStartSeconds = start / kEngineSampleRate};
}

Status loadDump(Engine& engine, VoiceHandle handle, const NewLoop& loop) {
    // Works on a copy of the dump, because its pointers and frame count must be those of this
    // loop's own buffer.
    LoopDumpData dump = *loop.dump;
    dump.left = loop.audio->left().data();
    dump.right = loop.audio->right().data();
    dump.frames = loop.audio->frames();
    // A full queue only keeps the next block from announcing a window that is in force already.
    if (const Status status = engine.loadLoopDump(handle, dump); !status.ok() && status != StatusCode::QueueOverflow)
        return status;
    // The window is read back from the engine, which has just taken it from the dump.
    return loop.isEmpty ? engine.restoreEmptyLoop(handle, engine.getLoopLayout(handle).value.window) : Status{};
}

// A full queue is worth one more try: each existing loop first gets its coming window at once, and
// a second refusal goes to the caller.
Result<VoiceHandle> createInEngine(const Gate::Hold& hold, const NewLoop& loop) {
    Engine& engine = hold.engine();
    const Result<VoiceHandle> created = engine.createLoop(engineConfiguration(loop));
    if (created.status != StatusCode::QueueOverflow)
        return created;
    // With the host's audio off, no block comes to run the window changes that fill the queue.
    for (const LoopSlot& slot : hold.slots())
        engine.setLoopWindowNow(slot.handle, engine.getLoopLayout(slot.handle).value.nextWindow);
    return engine.createLoop(engineConfiguration(loop));
}

void takeWindowFromEngine(ImportLoopParams& params, const Engine& engine, VoiceHandle loop) {
    // Takes the window that the loop is changing to, so that a change still in the queue is not
    // lost from the parameters.
    const FrameSpan window = engine.getLoopLayout(loop).value.nextWindow;
    params.loopStartSeconds = window.start / kEngineSampleRate;
    params.loopLengthSeconds = window.length() / kEngineSampleRate;
}

} // namespace

LoopSet::LoopSet(Gate& engineGate, LoopSlots& loopSlots, ControlMailbox& controlMailbox, LoopControls& loopControls,
                 LoopAudioStore& audioStore)
    : gate(engineGate), slots(loopSlots), mailbox(controlMailbox), controls(loopControls), store(audioStore) {}

std::optional<VoiceHandle> LoopSet::createLoop() {
    return createLoopWithBufferFrames(kDefaultLoopBufferFrames, nullptr, kDefaultLoopLengthSeconds,
                                      kLoopPaddingSeconds);
}

std::optional<VoiceHandle> LoopSet::createLoopWithBufferFrames(std::uint32_t requiredFrames, juce::String* error,
                                                               std::optional<double> lengthSeconds,
                                                               std::optional<double> startSeconds,
                                                               std::optional<int> loopNumber) {
    // A request for no frames is refused as that, whatever its number.
    LoopCreation creation{.failure =
                              requiredFrames == 0 ? Failure::None : checkLoopNumber(gate.view()->loops, loopNumber)};
    if (creation.failure == Failure::None) {
        // The number was checked against the published view to spare a useless allocation. Another
        // thread may take it before the hold begins, so `add` checks again.
        NewLoop loop{allocateLoopAudio(requiredFrames, error), loopNumber, lengthSeconds, startSeconds};
        if (!loop.audio)
            return std::nullopt;
        // The order of these locals matters: the hold ends first, then the exchange gives up the
        // buffer, and `loop`, which the exchange refers to, goes last.
        const BufferExchange exchange(store, {&loop, 1});
        const auto hold = gate.hold();
        creation = add(hold, loop);
        finishChange();
    }
    // The gate is open again here, as `reason` allocates a string.
    if (error && !creation.handle)
        *error = creation.reason();
    return creation.handle;
}

std::optional<VoiceHandle> LoopSet::duplicateLoop(VoiceHandle source) {
    std::optional<LoopDuplication> duplication = LoopDuplication::prepare(gate, source);
    if (!duplication)
        return std::nullopt;
    LoopCreation creation;
    {
        // This scope ends the hold and gives up spare references before the logging below, which
        // must run outside the gate.
        const BufferExchange exchange(store, {&duplication->copy(), 1});
        const auto hold = gate.hold();
        // If the source went away while its audio was copied, `creation` stays without a handle
        // and the copy is dropped.
        if (duplication->catchUp(hold))
            creation = add(hold, duplication->copy());
        if (creation.handle)
            duplication->followSource(hold, *creation.handle);
        finishChange();
    }
    if (creation.handle)
        duplication->logIfAsked(gate, *creation.handle);
    return creation.handle;
}

bool LoopSet::deleteLoop(VoiceHandle loop) {
    // The hold has ended when this returns, so the buffer is freed outside the gate.
    const bool deleted = deleteLoopLocked(loop);
    store.collect();
    return deleted;
}

Status LoopSet::clearLoopAudio(VoiceHandle loop) {
    const auto framesOfLoop = [&](const Gate::Hold& hold) {
        return hold.engine().getLoopLayout(loop).value.bufferFrames;
    };
    // The temporary hold ends with this statement, so the allocation below runs outside the gate.
    // An unknown loop shows as 0 frames.
    const std::uint32_t frames = framesOfLoop(gate.hold());
    if (frames == 0)
        return StatusCode::InvalidVoiceId;
    NewLoop silence{allocateLoopAudio(frames)};
    if (!silence.audio)
        return StatusCode::CapacityExceeded;

    const BufferExchange exchange(store, {&silence, 1});
    const auto hold = gate.hold();
    const Status status =
        hold.engine().replaceLoopBuffer(loop, silence.audio->left().data(), silence.audio->right().data(), frames);
    // The slot changes over after the engine has, and not at all if the engine refused; the old
    // buffer then waits for `collect`.
    if (status.ok())
        slots.find(loop)->audio = silence.audio;
    return status;
}

LoopCreation LoopSet::replaceLoop(VoiceHandle target, NewLoop replacement) {
    const BufferExchange exchange(store, {&replacement, 1});
    const auto hold = gate.hold();
    LoopSlot* slot = slots.find(target);
    if (!slot)
        return {.failure = Failure::Engine, .engineStatus = StatusCode::InvalidVoiceId};

    // Both are read before the change, since `remove` destroys the old handle and what the engine
    // knows of it.
    const bool wasPlaying = hold.engine().getPlaybackEnabled(target).value;
    const bool wasActive = mailbox.published()->activeLoop == target;
    LoopCreation creation;
    if (slot->audio->frames() == replacement.audio->frames()) {
        creation = refill(hold, *slot, replacement);
    } else {
        // The number is copied before the removal, after which `slot` no longer points to this
        // loop. The removal must precede `add`, which would otherwise refuse the number as in use.
        replacement.loopNumber = slot->loopNumber;
        remove(hold, target);
        creation = add(hold, replacement);
    }
    if (creation.handle && wasPlaying)
        hold.engine().commandLoop(*creation.handle, Engine::LoopCommand::PlayOn);
    if (wasActive)
        mailbox.setActiveLoop(creation.handle);
    finishChange();
    return creation;
}

std::vector<LoopCreation> LoopSet::replaceAllLoops(std::vector<NewLoop> loops, const FinishReplacement& finish) {
    // Sized before the hold, so that storing the results inside the gate allocates nothing.
    std::vector<LoopCreation> creations(loops.size());
    const BufferExchange exchange(store, loops);
    const auto hold = gate.hold();
    // Removing from the end spares `erase` from moving the remaining slots.
    while (!slots.empty())
        remove(hold, slots[slots.size() - 1].handle);
    if (listener)
        listener->allLoopsRemoved();

    for (std::size_t index = 0; index < loops.size(); ++index) {
        // Two loops that both ask for number 2 get 2 and 1. A 17th loop has no number left to fall
        // back on, and `add` reports that.
        if (checkLoopNumber(slots, loops[index].loopNumber) != Failure::None)
            loops[index].loopNumber.reset();
        creations[index] = add(hold, loops[index]);
    }
    finishChange();
    if (finish)
        finish(hold, creations);
    return creations;
}

LoopSet::SpareLoop LoopSet::createLoopFromSpareLocked(int loopNumber) {
    const auto hold = gate.hold();
    // Checked before `takeSpare`, so that a number in use does not cost the store its spare.
    if (checkLoopNumber(slots, loopNumber) != Failure::None)
        return {};
    const NewLoop loop{store.takeSpare(), loopNumber, kDefaultLoopLengthSeconds, kLoopPaddingSeconds};
    if (!loop.audio)
        return {.spareComing = !store.spareCannotBeMade()};
    const LoopCreation creation = add(hold, loop);
    finishChange();
    return {.handle = creation.handle};
}

bool LoopSet::deleteLoopLocked(VoiceHandle loop) {
    const auto hold = gate.hold();
    if (!slots.find(loop))
        return false;
    remove(hold, loop);
    finishChange();
    return true;
}

void LoopSet::loadControlStateLocked(VoiceHandle loop, const RuntimeLoopControlState& state) {
    // `refill` calls this from within its own hold, so holds have to nest.
    const auto hold = gate.hold();
    LoopSlot* slot = slots.find(loop);
    if (!slot)
        return;
    RuntimeLoopControlState loaded = state;
    control::limitLoopParams(loaded.params);
    // Overwrites whatever window `state` brought, so that the slot and the mailbox record the one
    // that the engine has.
    takeWindowFromEngine(loaded.params, hold.engine(), loop);
    controls.applyLoopCommandBatch(*slot, {.values = loaded, .applyAll = true});
    slot->applied = loaded;
    mailbox.enqueueSetRuntimeLoopControlState(loop, loaded);
}

LoopCreation LoopSet::add(const Gate::Hold& hold, const NewLoop& loop) {
    if (const Failure failure = checkLoopNumber(slots, loop.loopNumber); failure != Failure::None)
        return {.failure = failure};
    Engine& engine = hold.engine();
    const auto [status, handle] = createInEngine(hold, loop);
    if (!status.ok())
        return {.failure = Failure::Engine, .engineStatus = status};
    if (const Status loaded = loop.dump ? loadDump(engine, handle, loop) : Status{}; !loaded.ok()) {
        engine.destroyLoop(handle);
        return {.failure = Failure::Dump, .engineStatus = loaded};
    }

    // The slot stays a local until everything has succeeded, so a failure has just the engine's
    // loop to undo.
    LoopSlot slot{handle, loop.loopNumber.value_or(lowestFreeLoopNumber(slots)), loop.audio};
    LoopUiSnapshot values{loop.params.value_or(newLoopDefaults())};
    control::limitLoopParams(values.params);
    // The defaults carry a window too, but it must not displace the one that came from the
    // configuration or the dump; only given parameters move it.
    const LoopCommandReport report = controls.applyLoopCommandBatch(
        slot, {.values = values, .movesWindow = loop.params.has_value(), .applyAll = true});
    if (!report.ok()) {
        engine.destroyLoop(handle);
        return {.failure = Failure::Params, .paramsReport = report};
    }
    // The engine may have limited the window, so the slot and the mailbox get what it really uses.
    takeWindowFromEngine(slot.applied.params, engine, handle);
    if (loop.params)
        engine.cutToPositionSeconds(handle, slot.applied.params.loopStartSeconds);
    mailbox.initializeRuntimeLoopControlState(handle, slot.loopNumber, slot.applied.params);
    slots.insert(slot);
    return {handle};
}

LoopCreation LoopSet::refill(const Gate::Hold& hold, LoopSlot& slot, const NewLoop& loop) {
    Engine& engine = hold.engine();
    engine.replaceLoopBuffer(slot.handle, loop.audio->left().data(), loop.audio->right().data(), loop.audio->frames());
    slot.audio = loop.audio;
    // The old take's start means nothing in the new audio, and truncating by it would cut the
    // wrong place.
    slot.recordingStart.reset();
    if (const Status loaded = loadDump(engine, slot.handle, loop); !loaded.ok())
        return {.failure = Failure::Dump, .engineStatus = loaded};
    // The dump's window stands here, because `loadControlStateLocked` reads the window from the
    // engine.
    loadControlStateLocked(slot.handle, runtimeControlStateFromParams(loop.params.value_or(slot.applied.params)));
    return {slot.handle};
}

void LoopSet::remove(const Gate::Hold& hold, VoiceHandle loop) {
    if (listener)
        listener->loopWillBeRemoved(loop);
    hold.engine().destroyLoop(loop);
    mailbox.clearRuntimeLoopControlState(loop);
    // Must come before `erase`, which leaves the last entry's storage as it was: without this,
    // removing the last slot would keep its buffer alive.
    slots.find(loop)->audio.reset();
    slots.erase(loop);
    // Must follow `erase`, since it ends a record chain by not finding the chain's loop among the
    // slots.
    hold.recording().refreshRecordChainLoopOrder();
}

void LoopSet::finishChange() {
    // Inputs are named by position among the other loops, so a new or removed loop can shift them.
    // With loops 1, 3 and 5, input slot 0 of loop 1 is loop 3; once loop 2 exists, it is loop 2.
    controls.rebuildAllLoopInputRoutingFromControlState();
    if (listener)
        listener->loopSetChanged();
}

ImportLoopParams LoopSet::newLoopDefaults() const {
    // The new loop is not in the list yet, so the size counts the loops before it. Tempo sync
    // follows the loop with the highest number, which is last in the list.
    ImportLoopParams params = newLoopParamsAt(slots.size());
    if (!slots.empty())
        params.dawSyncEnabled = slots[slots.size() - 1].applied.params.dawSyncEnabled;
    return params;
}

} // namespace vorn
