#pragma once

#include "engine/voice/FrameSpan.h"
#include "processor/loops/LoopAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string_view>

namespace vorn {

/// Null when none of the basic formats knows the bytes, which must outlive the reader.
std::unique_ptr<juce::AudioFormatReader> openAudioInMemory(std::string_view bytes);

/// Null when the file cannot be read as the basic format that its name stands for.
std::unique_ptr<juce::AudioFormatReader> openAudioFile(const juce::File& file);

/// The length that the header states, or less where an uncompressed file is too short for that.
juce::int64 framesPresent(const juce::AudioFormatReader& reader);

/// Fills `frames` of `audio` from the start of the file. A mono file fills both channels; further channels are ignored.
bool decodeIntoLoopAudio(juce::AudioFormatReader& reader, LoopAudio& audio, FrameSpan frames);

} // namespace vorn
