#pragma once

#include "engine/LoopSettings.h"
#include "processor/loops/LoopAudio.h"
#include "processor/loops/LoopCapture.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

/// The bytes that a host keeps for an instance. All numbers are little-endian and 32 bits wide:
///
///     "VORNSTV2", version (4 is written, 2 to 4 are read)
///     three texts, each after its length: control state, grid patterns, and from version 4 grid assignments
///     the number of loops, and for each:
///         frames, sample rate, source sample rate, window start and end, span start and end, from version 3 its number
///         one byte, 1 when it plays
///         left and right sample of each frame, as floats
namespace vorn {

inline constexpr std::string_view kStateChunkV2Magic = "VORNSTV2";

struct StateChunkTexts {
    std::string_view controlStateJson;
    std::string_view monomePatternsJson;
    std::string_view monomeLoopAssignmentsJson;
};

struct StateChunkLoopV2 {
    LoopDumpData bounds; ///< Made to fit the audio. Without pointers.
    std::uint32_t loopNumber = 0;
    bool isPlaying = false;
    std::string_view samples;

    /// Throws std::bad_alloc.
    std::shared_ptr<LoopAudio> decodeAudio() const;
};

/// Points into the bytes that it was decoded from.
struct StateChunkV2 : StateChunkTexts {
    std::vector<StateChunkLoopV2> loops;
};

/// Reads the samples while the loops play and record. False when the stream fails. Throws std::bad_alloc.
bool encodeStateChunkV2(const StateChunkTexts& texts, std::span<const LoopCapture> loops,
                        juce::OutputStream& destination);

/// The same in one block. False when that would be more than a host can hand back.
bool encodeStateChunkV2(const StateChunkTexts& texts, std::span<const LoopCapture> loops,
                        juce::MemoryBlock& destination);

/// Empty unless all of it is there and well formed.
std::optional<StateChunkV2> decodeStateChunkV2(std::string_view bytes);

} // namespace vorn
