#pragma once

#include "processor/Gate.h"
#include "processor/control/ControlMailbox.h"
#include "processor/loops/LoopSet.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

/// The whole performance, as the host keeps it in its project. Any thread but the audio thread; outcomes are logged.
namespace vorn {

/// The grid's part of it, which is only carried here.
struct GridDocuments {
    juce::var patterns;
    juce::var loopAssignments;
};

/// Playing and recording go on meanwhile. On failure `destination` is left empty.
void saveHostState(Gate& gate, const ControlMailbox& mailbox, const GridDocuments& grid,
                   juce::MemoryBlock& destination);

/// The same without a copy in memory, and so of any size. False when the stream has not had all of it.
[[nodiscard]] bool saveHostState(Gate& gate, const ControlMailbox& mailbox, const GridDocuments& grid,
                                 juce::OutputStream& destination);

/// Replaces the performance once all of the new one is decoded. On failure the result is empty and nothing has changed.
std::optional<GridDocuments> restoreHostState(LoopSet& loops, ControlMailbox& mailbox, std::string_view bytes);

void logSave(const juce::String& text);

} // namespace vorn
