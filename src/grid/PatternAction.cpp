/*
 * Turns one key action into the matching engine call.
 */
#include "grid/PatternAction.h"

#include "engine/Engine.h"

#include <algorithm>

namespace vorn::monome {
namespace {

// An action holds no velocity, so its notes all start with this one.
constexpr std::uint8_t kKeyVelocity = 100;

} // namespace

void applyMonomePatternAction(Engine& engine, VoiceHandle loop, const MonomePatternAction& action) {
    using enum MonomePatternAction::Type;
    // The ends of a span come in either order: 0.7 and 0.2 give start 0.2 and stop 0.7. A cut
    // takes normalizedA as it stands.
    const auto [start, stop] = std::minmax(action.normalizedA, action.normalizedB);
    switch (action.type) {
    case NoteOn:
        engine.noteOn(loop, action.midiNote, kKeyVelocity);
        break;
    case NoteOff:
        engine.noteOff(loop, action.midiNote);
        break;
    case SliceCut:
        engine.cutToNormalizedRecordedPosition(loop, action.normalizedA);
        break;
    case SliceSetSpan:
        engine.setLoopBoundariesFromNormalizedRecordedStartStop(loop, start, stop);
        break;
    }
}

} // namespace vorn::monome
