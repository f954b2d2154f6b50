/*
 * Connects the host's callbacks to the engine, the control stage, the grid and the script runtime.
 * Each audio block passes through `renderBlock`, which holds the engine gate while it applies
 * modulation, grid actions and waiting edits, and then renders. State is saved and restored as one
 * unit that includes the grid's two documents. Script and grid runtimes are asked to start from
 * several entry points, because the conditions for starting may not hold at the first one.
 */
#include "processor/VORNProcessor.h"

#include "editor/VORNEditor.h"
#include "grid/GridSurface.h"
#include "script/plugin/RuntimeConfig.h"
#include "script/plugin/ZelkRuntimeHost.h"
#include "state/FirstRunSample.h"
#include "state/HostState.h"

namespace {

void logLifecycle(const juce::String& text) {
    juce::Logger::writeToLog("[lifecycle] " + text);
}

vorn::GridDocuments documentsOf(vorn::GridSurface& grid) {
    return {grid.buildMonomePatternArchiveState(), grid.buildMonomeLoopAssignmentsArchiveState()};
}

} // namespace

VORNProcessor::VORNProcessor(vorn::WallClock clock)
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo())
                         .withOutput("Output", juce::AudioChannelSet::stereo())),
      wallClock(std::move(clock)), gridSurface(std::make_unique<vorn::GridSurface>(
                                       vorn::monome::Instrument{engine, slots, recording, loopSet, controlMailbox},
                                       engineGate, loopAudioStore, wallClock)) {
    // The grid surface shares this engine, so the engine is initialised and has its first loop
    // before the grid runtime may start.
    initialiseEngine();
    gridSurface->maybeStartMonomeRuntime();
    refreshControlPolicyProfileFromEnv();
    logLifecycle("processor ctor complete");
}

VORNProcessor::~VORNProcessor() {
    logLifecycle("processor dtor begin");
    // Set before anything is stopped, so that `maybeStartZelkRuntime` refuses to start a runtime
    // from here on. The runtime host was given a reference to this processor, so it is stopped and
    // destroyed here, while all the members are still alive.
    shuttingDown = true;
    if (runtimeHost) {
        logLifecycle("processor dtor stopping zelk runtime host");
        runtimeHost->stop();
        runtimeHost.reset();
    }
    logLifecycle("processor dtor complete");
}

std::vector<vorn::VoiceHandle> VORNProcessor::getLoopHandles() const {
    std::vector<vorn::VoiceHandle> handles;
    // The view is kept for the whole loop, so the handles all come from one moment.
    const auto view = engineGate.view();
    for (const vorn::LoopView& loop : view->loops)
        handles.push_back(loop.handle);
    return handles;
}

bool VORNProcessor::isZelkRuntimeAllowedByPolicy() const {
    if (shuttingDown || wrapperType == wrapperType_Undefined)
        return false;
    return wrapperType == wrapperType_Standalone || zelk::isRuntimeAllowedInPlugin();
}

void VORNProcessor::maybeStartZelkRuntime() {
    const juce::String wrapper = juce::String("wrapper=") + wrapperTypeForLog(wrapperType);
    // This check and the next repeat what the policy check covers, so that the log can tell the
    // reasons apart.
    if (shuttingDown)
        return logLifecycle("maybeStartZelkRuntime skipped: processor shutting down");
    if (wrapperType == wrapperType_Undefined)
        return logLifecycle("maybeStartZelkRuntime skipped: wrapper undefined");
    if (!isZelkRuntimeAllowedByPolicy())
        return juce::Logger::writeToLog("[zelk] runtime start skipped by policy (" + wrapper +
                                        "). Set VORN_ZELK_RUNTIME_IN_PLUGIN=1 to enable in plugin wrappers.");

    // Made once and then kept; a later call asks the same host to start again.
    if (!runtimeHost)
        runtimeHost = std::make_unique<ZelkRuntimeHost>(*this);
    logLifecycle("maybeStartZelkRuntime start request " + wrapper);
    runtimeHost->start();
}

// The constructor uses this too, through `initialiseEngine`, to decide whether to import the
// first-run sample.
VORNProcessor::WrapperType VORNProcessor::resolvedWrapperType() const {
    return wrapperType == wrapperType_Undefined ? juce::PluginHostType::getPluginLoadedAs() : wrapperType;
}

const char* VORNProcessor::wrapperTypeForLog(WrapperType type) {
    constexpr std::pair<WrapperType, const char*> kNames[] = {
        {wrapperType_VST, "vst"},          {wrapperType_VST3, "vst3"}, {wrapperType_AudioUnit, "au"},
        {wrapperType_AudioUnitv3, "auv3"}, {wrapperType_AAX, "aax"},   {wrapperType_Standalone, "standalone"},
        {wrapperType_Unity, "unity"},      {wrapperType_LV2, "lv2"}};
    for (const auto& [known, name] : kNames)
        if (known == type)
            return name;
    return "undefined";
}

bool VORNProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const {
    // Input and output must match: mono to mono and stereo to stereo are accepted, mono to stereo
    // is not.
    const auto output = layouts.getMainOutputChannelSet();
    return layouts.getMainInputChannelSet() == output &&
           (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}

void VORNProcessor::prepareToPlay(double sampleRate, int samplesPerBlock) {
    logLifecycle(juce::String("prepareToPlay wrapper=") + wrapperTypeForLog(wrapperType) +
                 " sampleRate=" + juce::String(sampleRate, 3) + " block=" + juce::String(samplesPerBlock));
    load.prepare(sampleRate, samplesPerBlock);
    // `prepare` returns the latency that the renderer adds at this sample rate, and the host is
    // told of it so that it can compensate.
    setLatencySamples(renderer.prepare(sampleRate));
    refreshControlPolicyProfileFromEnv();
    gridSurface->maybeStartMonomeRuntime();
}

void VORNProcessor::releaseResources() {
    logLifecycle(juce::String("releaseResources wrapper=") + wrapperTypeForLog(wrapperType));
}

void VORNProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    renderBlock(buffer, midi, false);
}

void VORNProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    renderBlock(buffer, midi, true);
}

// The order matters: modulation and the grid write control state first, the waiting edits are then
// applied, and the audio is rendered last with all of them in effect.
void VORNProcessor::renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) {
    const juce::ScopedNoDenormals noDenormals;
    // Declared before the hold and so destroyed after it, which makes the measured time include
    // the work done as the hold ends.
    const vorn::LoadMeter::Measurement measurement(load, buffer.getNumSamples());
    // The framework already has the lock; the hold applies the edits now and publishes the view afterwards.
    const auto hold = engineGate.hold();
    // Read once, so that LFOs and the grid work from the same time within a block.
    const double nowSeconds = wallClock();

    renderer.followTransport(hostIsPlaying());
    controlStage.modulate(automation, nowSeconds);
    // The rate may not be set yet, and the division below needs one above zero. At 48000 Hz, 480
    // samples give the grid 0.01 seconds.
    const double hostRate = getSampleRate() > 0.0 ? getSampleRate() : vorn::kEngineSampleRate;
    gridSurface->processBlock(nowSeconds, buffer.getNumSamples() / hostRate);
    // Comes after the grid, so an edit that the grid makes during this block is heard in this
    // block.
    controlStage.drainControlCommands();
    renderer.setBypassed(bypassed);
    renderer.render(buffer, midi);
}

juce::AudioProcessorEditor* VORNProcessor::createEditor() {
    logLifecycle(juce::String("createEditor wrapper=") + wrapperTypeForLog(wrapperType) +
                 " shuttingDown=" + (shuttingDown ? "1" : "0"));
    // The exchange stands last in the condition, so the flag is set only when the note is really
    // logged, and the note appears at most once per instance.
    if (wrapperType == wrapperType_Standalone && !shuttingDown && !std::exchange(startupMicrophoneNoteLogged, true))
        logLifecycle("mic permission request skipped: unsupported platform");
    maybeStartZelkRuntime();
    gridSurface->maybeStartMonomeRuntime();
    return new VORNEditor(*this);
}

void VORNProcessor::getStateInformation(juce::MemoryBlock& destination) {
    vorn::saveHostState(engineGate, controlMailbox, documentsOf(grid()), destination);
    loopAudioStore.collect(); // The buffers of loops that were removed while they were being saved.
}

bool VORNProcessor::saveState(juce::OutputStream& destination) {
    const bool saved = vorn::saveHostState(engineGate, controlMailbox, documentsOf(grid()), destination);
    // Runs whether or not the save succeeded.
    loopAudioStore.collect();
    return saved;
}

void VORNProcessor::setStateInformation(const void* data, int sizeInBytes) {
    // Null data or a size of zero or less becomes an empty view. Without the check, a negative
    // size would convert to a huge unsigned one.
    const std::size_t size = data != nullptr && sizeInBytes > 0 ? static_cast<std::size_t>(sizeInBytes) : 0;
    restoreState({static_cast<const char*>(data), size});
}

bool VORNProcessor::restoreState(std::string_view bytes) {
    vorn::logSave("set_state begin bytes=" + juce::String(bytes.size()));
    // Cleared before the bytes are examined, so the flag is off whatever the outcome of the
    // restore.
    startupPresetAutoApply = false;
    vorn::logSave("set_state startup_preset_auto_apply=0");

    const auto documents = vorn::restoreHostState(loopSet, controlMailbox, bytes);
    // The grid's documents are replaced only after the rest was restored; on failure the grid
    // keeps what it has.
    if (documents) {
        grid().loadMonomePatternArchiveState(documents->patterns);
        grid().loadMonomeLoopAssignmentsArchiveState(documents->loopAssignments);
    }
    return documents.has_value();
}

void VORNProcessor::initialiseEngine() {
    engine.initialize({vorn::kEngineSampleRate, vorn::kMaxLoops, vorn::kMaxEngineBlockFrames});
    // The instrument starts with one loop. It is filled with the sample only in the stand-alone
    // application; in a plug-in host it is left as created, and the reason is logged.
    const std::optional<vorn::VoiceHandle> firstLoop = loopSet.createLoop();
    if (!firstLoop)
        return;

    const WrapperType resolved = resolvedWrapperType();
    if (resolved == wrapperType_Standalone)
        vorn::importFirstRunSample(loopSet, engineGate, *firstLoop);
    else
        juce::Logger::writeToLog(juce::String("[VORN] First-run embedded flute import skipped by startup policy.") +
                                 " wrapper=" + wrapperTypeForLog(wrapperType) +
                                 " resolved_wrapper=" + wrapperTypeForLog(resolved));
}

// The environment is read before the hold is taken, so the gate is held only for the assignment.
void VORNProcessor::refreshControlPolicyProfileFromEnv() {
    const auto profile = vorn::ControlProfile::fromEnvironment();
    const auto hold = engineGate.hold();
    controlStage.setProfile(profile);
}

// Empty when there is no play head or it gives no position, which keeps "unknown" distinct from
// "stopped".
std::optional<bool> VORNProcessor::hostIsPlaying() const {
    const juce::AudioPlayHead* head = getPlayHead();
    const auto position = head ? head->getPosition() : juce::nullopt;
    return position ? std::optional(position->getIsPlaying()) : std::nullopt;
}
