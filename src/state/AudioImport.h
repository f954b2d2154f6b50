#pragma once

#include "processor/loops/LoopSet.h"

#include <optional>

namespace juce {
class AudioFormatReader;
}

namespace vorn {

/// Makes all of `reader` a loop's audio and window, with 10 s of silence on either side. Gives the loop's handle, which
/// is a new one when the buffer's size has changed; on failure nothing has changed and `error` says why.
/// `params`, all but their window, replace the loop's. Not on the audio thread, and outside the gate.
std::optional<VoiceHandle> importAudioReaderToLoop(LoopSet& loops, juce::AudioFormatReader& reader, VoiceHandle target,
                                                   const ImportLoopParams* params, juce::String& error);

} // namespace vorn
