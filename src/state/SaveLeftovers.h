#pragma once

#include <juce_core/juce_core.h>

/// What a save writes while it runs bears the number of its process, so that what a killed save left behind can be
/// told apart from the work of a save that still runs, here or in another process, and from everything else.
namespace vorn {

/// A new name in `folder` for this process to write a save into, hidden if `hidden`. Any thread.
juce::File unfinishedSaveFile(const juce::File& folder, const juce::String& stem, bool hidden);

/// Removes from `folder` the files and folders with such names whose process has ended, where this user owns them.
/// Any thread.
void removeWhatKilledSavesLeft(const juce::File& folder);

} // namespace vorn
