/*
 * Captures the live global values and loops into a preset slot, and rebuilds both from one. Saving
 * goes from the mailbox's published state through the file to the copy in memory, so memory
 * changes only once the write has succeeded. Applying goes the other way: buffers are allocated
 * for the preset's loops first, then the loops and the global values are replaced in one
 * operation. The selected slot ties the two together, since saving writes to the slot that was
 * applied last, or to the first one before that.
 */
#include "panel/presets/Presets.h"

#include "panel/ParameterEdit.h"
#include "processor/loops/LoopSet.h"

namespace vorn::panel {
namespace {

using juce::String;

constexpr double kMinAllocationSeconds = 1.0 / kEngineSampleRate;

// Wraps at both ends: with 16 slots, -1 gives 15 and 16 gives 0.
int wrappedToSlot(int index) {
    return juce::negativeAwareModulo(index, kPresetCount);
}

/// The buffer that one of a preset's loops asks for.
struct Allocation {
    // The initializers read the fields above them, so the order of declaration matters.
    double requestedSeconds;
    double seconds = std::max(requestedSeconds, kMinAllocationSeconds);
    // The cap of 1e18 keeps the product within a 64-bit integer, as llround has no specified
    // result beyond that.
    juce::int64 requestedFrames = std::llround(std::min(seconds * kEngineSampleRate, 1e18));
    std::uint32_t frames = static_cast<std::uint32_t>(std::clamp<juce::int64>(requestedFrames, 1, UINT32_MAX));

    String failure(const String& reason) const {
        return "failed to allocate loop (reason=" + (reason.isEmpty() ? "unknown" : reason) +
               ", requested_allocation_seconds=" + String(requestedSeconds, 9) +
               ", clamped_allocation_seconds=" + String(seconds, 9) + ", requested_frames=" + String(requestedFrames) +
               ", required_frames=" + String(frames) + ", sample_rate=" + String(kEngineSampleRate, 3) + ")";
    }
};

String errorLine(std::size_t position, const String& text) {
    return "loop[" + String(position) + "]: " + text;
}

} // namespace

Presets::Presets(Gate& engineGate, ControlMailbox& controlMailbox, LoopSet& loopSet, PanelOwner& panelOwner)
    : gate(engineGate), mailbox(controlMailbox), loops(loopSet), owner(panelOwner) {}

const PresetEntry& Presets::slot(int index) const {
    return presets[static_cast<std::size_t>(wrappedToSlot(index))];
}

bool Presets::appendCurrentStateAsPreset() {
    PresetSlots updated = presets;
    updated[static_cast<std::size_t>(selected)] = currentState();
    if (!savePresetToDisk(updated, selected))
        return false;
    presets = std::move(updated);
    owner.saveLastPresetIndex(selected);
    owner.repaintPanel();
    return true;
}

void Presets::applyPresetAtIndex(int index, bool persist) {
    selected = wrappedToSlot(index);
    const PresetEntry& preset = slot(selected);
    juce::Logger::writeToLog("[presets][debug] applying preset index=" + String(selected) + " name=\"" + preset.name +
                             "\" loops=" + String(preset.loops.size()));
    const juce::StringArray errors = replaceLoopsFromPreset(preset);
    // The selection has moved even if some loops failed, but only a preset applied without errors
    // is remembered.
    if (!errors.isEmpty())
        juce::Logger::writeToLog("[presets] apply errors:\n" + errors.joinIntoString("\n"));
    else if (persist)
        owner.saveLastPresetIndex(selected);
    owner.showLoopSelection();
    owner.repaintPanel();
}

void Presets::cyclePresetSelection(int direction) {
    if (direction != 0)
        applyPresetAtIndex(selected + direction, true);
}

PresetEntry Presets::currentState() const {
    const auto state = mailbox.published();
    // The saved name is the slot's default one, whatever name the slot had before.
    PresetEntry preset{defaultPresetNameForIndex(selected), state->global.values, {}};
    for (const LoopControlEntry& loop : state->loops)
        preset.loops.push_back({loopAllocationSeconds(gate, loop.handle), loop.state.params});
    return preset;
}

juce::StringArray Presets::replaceLoopsFromPreset(const PresetEntry& preset) {
    juce::Logger::writeToLog(
        "[presets][debug] replaceLoopsFromPreset begin requestedLoops=" + String(preset.loops.size()) +
        " sampleRate=" + String(kEngineSampleRate, 3) + " minAllocationSeconds=" + String(kMinAllocationSeconds, 9) +
        " engineConfiguredSampleRate=" + String(kEngineSampleRate, 3));
    juce::StringArray errors;
    std::vector<NewLoop> newLoops;
    std::vector<std::size_t> positions;
    for (std::size_t position = 0; position < preset.loops.size(); ++position) {
        const Allocation allocation{preset.loops[position].allocationSeconds};
        // This reason stands when kMaxLoops buffers are already there, because allocateLoopAudio
        // is then not called.
        String reason = LoopCreation{.failure = LoopCreation::Failure::NoFreeLoopNumber}.reason();
        if (auto audio = newLoops.size() < kMaxLoops ? allocateLoopAudio(allocation.frames, &reason) : nullptr) {
            newLoops.push_back({.audio = std::move(audio), .params = preset.loops[position].loopParams});
            // Failed allocations leave gaps: if the second of three loops fails, `positions` holds
            // 0 and 2, and the creation at index 1 is reported as loop[2]. This relies on
            // replaceAllLoops answering in the order of `newLoops`.
            positions.push_back(position);
        } else {
            errors.add(errorLine(position, allocation.failure(reason)));
        }
    }

    const auto creations = loops.replaceAllLoops(std::move(newLoops), [&](const Gate::Hold&, auto) {
        // Only `values` is replaced; the rest of the global control state stays as it is.
        mailbox.editGlobalControlState([&](RuntimeGlobalControlState& global) { global.values = preset.global; });
    });
    for (std::size_t index = 0; index < creations.size(); ++index) {
        const LoopCreation& creation = creations[index];
        const std::size_t position = positions[index];
        // Rejected parameters are reported without the allocation figures, which say nothing about
        // them.
        if (creation.failure == LoopCreation::Failure::Params)
            errors.add(errorLine(position, "apply failed (" + creation.reason() + ")"));
        else if (!creation.handle)
            errors.add(
                errorLine(position, Allocation{preset.loops[position].allocationSeconds}.failure(creation.reason())));
    }
    return errors;
}

} // namespace vorn::panel
