#pragma once

#include <cstdint>

namespace vorn {
class Engine;
struct VoiceHandle;
} // namespace vorn

namespace vorn::monome {

/// What a key of the keyboard or the slice page does to a loop, and so what a pattern can record.
struct MonomePatternAction {
    /// The numbers are stored in files.
    enum class Type : std::uint8_t { NoteOn, NoteOff, SliceCut, SliceSetSpan };

    Type type = Type::NoteOn;
    std::uint8_t midiNote = 0;
    /// Fractions of the loop's recorded span: where a cut goes, or the two ends of a span in either order.
    double normalizedA = 0.0;
    double normalizedB = 0.0;

    bool operator==(const MonomePatternAction&) const = default;
};

struct MonomePatternEvent {
    double timeSeconds = 0.0; ///< From the start of the pattern.
    MonomePatternAction action;

    bool operator==(const MonomePatternEvent&) const = default;
};

/// Audio thread, or inside the gate.
void applyMonomePatternAction(Engine& engine, VoiceHandle loop, const MonomePatternAction& action);

} // namespace vorn::monome
