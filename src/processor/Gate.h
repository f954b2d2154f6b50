#pragma once

#include "engine/Engine.h"
#include "processor/PerformanceView.h"
#include "processor/loops/LoopSlots.h"
#include "processor/loops/RecordingControl.h"
#include "support/Published.h"

#include <juce_core/juce_core.h>

namespace vorn {

class ControlStage;

/// The one way to the engine, for every thread: a short hold of the lock that each audio block is rendered under.
///
///     gate.hold().engine().commandLoop(loop, Engine::LoopCommand::PlayOn);
///
/// A block that meets a hold is late by that much and is never skipped, so a hold lasts microseconds: no allocation,
/// bulk copy, file or log call. It begins with every edit applied, and ends by publishing what it changed.
class Gate {
public:
    /// Holds may nest, and may be taken inside the audio callback.
    class Hold {
    public:
        explicit Hold(Gate& gate);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        Engine& engine() const { return owner.engine; }
        const LoopSlots& slots() const { return owner.slots; }
        RecordingControl& recording() const { return owner.recording; }

    private:
        Gate& owner;
        const juce::ScopedLock lock;
    };

    Gate(const juce::CriticalSection& callbackLock, Engine& engine, LoopSlots& slots, RecordingControl& recording,
         ControlStage& controlStage);

    [[nodiscard]] Hold hold() { return Hold(*this); }

    /// Any thread; takes no lock.
    Published<PerformanceView>::Reference view() const { return views.read(); }

private:
    void publishView();

    const juce::CriticalSection& callbackLock;
    Engine& engine;
    LoopSlots& slots;
    RecordingControl& recording;
    ControlStage& controlStage;
    int depth = 0;
    Published<PerformanceView> views;
};

} // namespace vorn
