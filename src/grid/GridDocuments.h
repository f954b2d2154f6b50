#pragma once

#include "grid/PatternBank.h"
#include "grid/TileAssignments.h"

#include <juce_core/juce_core.h>

/// The grid's two JSON documents, each an object with a member for every tile, named by its index. The readers skip
/// what is malformed and take the rest; anything but an object reads as empty.
namespace vorn::monome {

/// `{"1": {"durationSeconds": 2.0, "events": [{"timeSeconds", "type", "midiNote", "normalizedA", "normalizedB"}]}}`
juce::var writePatternDocument(const StoredPatterns& patterns);
StoredPatterns readPatternDocument(const juce::var& document);

/// `{"0": 3}` assigns tile 0 to loop 3.
juce::var writeAssignmentDocument(const TileAssignments& assignments);
TileAssignments readAssignmentDocument(const juce::var& document);

} // namespace vorn::monome
