#pragma once

#include "engine/Engine.h"
#include "processor/BlockRenderer.h"
#include "processor/Gate.h"
#include "processor/LoadMeter.h"
#include "processor/WallClock.h"
#include "processor/control/ControlMailbox.h"
#include "processor/control/ControlStage.h"
#include "processor/control/HostParameters.h"
#include "processor/loops/LoopSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string_view>

class ZelkRuntimeHost;

namespace vorn {
class GridSurface;
}

/// The plug-in instance that a host sees. It owns the classes that make up the instrument, and runs them block by
/// block; others take from it the ones that they need:
///
/// - to read, `gate().view()` and `mailbox().published()`, which take no lock;
/// - to change a parameter, `mailbox()`;
/// - to make, fill or remove a loop, `loops()`;
/// - for anything else that the engine does, `gate().hold()`.
class VORNProcessor final : public juce::AudioProcessor {
public:
    using ImportLoopParams = vorn::ImportLoopParams;
    using LoopCommandBatch = vorn::LoopCommandBatch;
    using LoopSlot = vorn::LoopSlot;
    using LoopUiSnapshot = vorn::LoopUiSnapshot;
    using PendingRecordStartKind = vorn::PendingRecordStartKind;
    using PublishedControlState = vorn::PublishedControlState;
    using RateScaleMode = vorn::RateScaleMode;
    using RecordingStartSession = vorn::RecordingStartSession;
    using RuntimeGlobalControlState = vorn::RuntimeGlobalControlState;
    using RuntimeGlobalUiState = vorn::RuntimeGlobalUiState;
    using RuntimeLoopControlState = vorn::RuntimeLoopControlState;

    explicit VORNProcessor(vorn::WallClock clock = vorn::systemWallClockSeconds);
    ~VORNProcessor() override;

    vorn::Gate& gate() { return engineGate; }
    vorn::ControlMailbox& mailbox() { return controlMailbox; }
    vorn::LoopSet& loops() { return loopSet; }
    vorn::LoopAudioStore& audioStore() { return loopAudioStore; }
    vorn::HostParameters& hostParameters() { return automation; }
    vorn::GridSurface& grid() { return *gridSurface; }
    const vorn::LoadMeter& loadMeter() const { return load; }
    const vorn::WallClock& clock() const { return wallClock; }

    /// In ascending loop number. Any thread but audio.
    std::vector<vorn::VoiceHandle> getLoopHandles() const;

    /// Any thread. Set as destruction begins.
    bool isShuttingDown() const { return shuttingDown; }

    /// True once, for the first editor, unless the host has restored a performance that a preset would replace.
    bool takeStartupPresetAutoApply() { return startupPresetAutoApply.exchange(false); }

    /// Scripts always run in the stand-alone application, and in a plug-in host if the user allows it. Message thread.
    bool isZelkRuntimeAllowedByPolicy() const;
    /// Starts the live-coding server if it is allowed and not running; the outcome is only logged. Message thread.
    void maybeStartZelkRuntime();
    /// Null until a start was allowed. Message thread.
    const ZelkRuntimeHost* zelkRuntimeHost() const { return runtimeHost.get(); }

    /// The wrapper that made this instance or, where that is not known, the one that the framework was loaded as.
    WrapperType resolvedWrapperType() const;
    static const char* wrapperTypeForLog(WrapperType type);

    const juce::String getName() const override { return "VORN"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /// The loops play on; the host hears its input, with the latency that it was told of.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    /// The same two, with an answer and no limit of size. A restore that fails leaves the performance as it was.
    [[nodiscard]] bool saveState(juce::OutputStream& destination);
    bool restoreState(std::string_view bytes);

private:
    void initialiseEngine();
    void refreshControlPolicyProfileFromEnv();
    std::optional<bool> hostIsPlaying() const;
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    const vorn::WallClock wallClock;
    std::atomic<bool> shuttingDown{false};
    std::atomic<bool> startupPresetAutoApply{true};
    bool startupMicrophoneNoteLogged = false;

    // Each of these uses only those above it, and so is destroyed before them.
    vorn::Engine engine;
    vorn::LoopAudioStore loopAudioStore;
    vorn::LoopSlots slots;
    vorn::ControlMailbox controlMailbox;
    vorn::HostParameters automation{*this, wallClock};
    vorn::LoopControls loopControls{engine, slots};
    vorn::RecordingControl recording{engine, slots};
    vorn::ControlStage controlStage{engine, slots, controlMailbox, loopControls, recording};
    vorn::Gate engineGate{getCallbackLock(), engine, slots, recording, controlStage};
    vorn::LoopSet loopSet{engineGate, slots, controlMailbox, loopControls, loopAudioStore};
    vorn::BlockRenderer renderer{engine, slots, recording};
    vorn::LoadMeter load;
    std::unique_ptr<vorn::GridSurface> gridSurface;
    std::unique_ptr<ZelkRuntimeHost> runtimeHost;
};
