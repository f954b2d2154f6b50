#pragma once

#include "engine/Engine.h"
#include "processor/HostRateAdapter.h"
#include "processor/MidiNotes.h"
#include "processor/loops/LoopSlots.h"
#include "processor/loops/RecordingControl.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace vorn {

/// Runs a host's block through the engine, cut wherever a note or the record threshold falls and wherever the record
/// chain's loop wraps. Audio thread.
class BlockRenderer {
public:
    BlockRenderer(Engine& engine, const LoopSlots& slots, RecordingControl& recording);

    /// Not while a block is rendered. Gives the latency to report to the host.
    int prepare(double hostSampleRate);

    /// Starts and stops the loops that follow the host. Empty when the host does not say whether it is playing.
    void followTransport(std::optional<bool> hostIsPlaying);

    /// Bypassed, the loops play on unheard and the host gets its input back, as late as their output would be.
    void setBypassed(bool bypassed) { adapter.setBypassed(bypassed); }

    void render(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

private:
    using Slice = HostRateAdapter::Slice;

    void renderSlice(const Slice& slice);
    std::optional<int> findThresholdFrame(const Slice& slice) const;
    void play(const MidiNote& note);

    Engine& engine;
    const LoopSlots& slots;
    RecordingControl& recording;
    HostRateAdapter adapter;
    MidiNotes notes;
    std::optional<bool> transportPlaying;
};

} // namespace vorn
