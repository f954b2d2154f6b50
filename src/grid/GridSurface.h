#pragma once

#include "grid/BufferKeeper.h"
#include "grid/GridPlayer.h"
#include "grid/device/JuceMonomeHost.h"
#include "processor/WallClock.h"
#include "support/Published.h"

namespace vorn {

/// A monome grid as a way of playing the loops. The grid worker queues keys and draws LEDs from published views; all
/// that a key does happens on the audio thread. Notes, bindings, the corner hold and assignments follow the loop set by
/// themselves.
class GridSurface final : public LoopSet::Listener {
public:
    GridSurface(const monome::Instrument& instrument, Gate& engineGate, LoopAudioStore& store, WallClock wallClock);
    ~GridSurface() override;

    /// Looks for a grid, unless this instance has done so or another owns it. Message thread.
    void maybeStartMonomeRuntime() { host.start(); }

    /// Any thread but the audio thread.
    JuceMonomeHost::ConnectionState getConnectionState() const { return host.getConnectionState(); }

    /// The grid's step of an audio block: the connection, the keys since the last block, then the patterns.
    void processBlock(double nowSeconds, double blockSeconds);

    /// Grid worker.
    void enqueueMonomeNoteEvent(unsigned x, unsigned y, bool pressed);
    void fillMonomeEnvelopeGrid(int cols, int rows, std::vector<float>& out);

    /// The key patterns and the tiles' loops as JSON. Any thread but the audio thread, outside the gate.
    juce::var buildMonomePatternArchiveState() const;
    juce::var buildMonomeLoopAssignmentsArchiveState() const;

    /// Each replaces all there is, and anything but an object leaves nothing. Load the assignments once the loops
    /// exist: those to other numbers are dropped. Any thread but the audio thread, outside the gate.
    void loadMonomePatternArchiveState(const juce::var& document);
    void loadMonomeLoopAssignmentsArchiveState(const juce::var& document);

    void loopWillBeRemoved(VoiceHandle loop) override;
    void allLoopsRemoved() override;
    void loopSetChanged() override;

private:
    void trackConnection();
    void publishIfChanged();

    Gate& gate;
    const LoopSlots& slots;
    LoopSet& loops;
    const WallClock clock;

    // Audio thread, or inside the gate.
    monome::GridState state;
    monome::PatternBank patterns;
    monome::GridPlayer player;
    monome::GridSize size; ///< Empty while no grid is connected.
    bool changed = false;

    monome::KeyQueue keys;
    Published<monome::GridView, 4> views;
    std::atomic<bool> cornerWasHeld{false};
    monome::BufferKeeper bufferKeeper;

    // Last, because its worker uses all the rest until it is destroyed.
    JuceMonomeHost host;
};

} // namespace vorn
