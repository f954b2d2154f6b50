/*
 * Decides once per process whether pattern logging is on, and turns an action into short text for
 * the log.
 */
#include "grid/PatternDebug.h"

#include "support/DebugSwitch.h"

#include <array>

namespace vorn::monome {

bool isMonomePatternDebugEnabled() {
    static const bool enabled = isDebugSwitchOn("VORN_DEBUG_MONOME_PATTERN");
    return enabled;
}

juce::String describeMonomePatternAction(const MonomePatternAction& action) {
    using enum MonomePatternAction::Type;
    // The enum's value is the index, so both orders must match; `at` throws for a value past the
    // last name.
    constexpr std::array names{"note_on", "note_off", "slice_cut", "slice_set_span"};
    const juce::String name = names.at(static_cast<std::size_t>(action.type));
    if (action.type == NoteOn || action.type == NoteOff)
        return name + " note=" + debugText(action.midiNote);
    return name + " a=" + debugText(action.normalizedA) + " b=" + debugText(action.normalizedB);
}

} // namespace vorn::monome
