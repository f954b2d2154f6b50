#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vorn {

/// Replaces a file with what `write` puts in the stream, creating its folder if need be. The new content is on the disk
/// before it takes the old one's place: after a failure, or a crash, the old file is still whole. `write` returns false
/// to give up. (JUCE's own File::replaceWithText reports success on a full disk.)
[[nodiscard]] juce::Result writeFileAtomically(const juce::File& file,
                                               const std::function<bool(juce::OutputStream&)>& write);

/// The same through `temporary`, a file beside `file` that no one else writes, and that is gone afterwards.
[[nodiscard]] juce::Result writeFileAtomically(const juce::File& file,
                                               const std::function<bool(juce::OutputStream&)>& write,
                                               const juce::File& temporary);

/// Deletes the unfinished copies that a killed process has left beside a file. No one may be writing it meanwhile.
void removeInterruptedWrites(const juce::File& file);

/// As UTF-8.
[[nodiscard]] juce::Result writeTextAtomically(const juce::File& file, const juce::String& text);

/// As JUCE's multi-line JSON text.
[[nodiscard]] juce::Result writeJsonAtomically(const juce::File& file, const juce::var& value);

} // namespace vorn
