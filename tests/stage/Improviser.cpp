/*
 * Draws operations by weight, performs each on the processor, its editor, its grid or its scripts,
 * and plays a little audio afterwards. step() is the whole cycle: operate, render, wake the
 * scripts that are due, tick the window. The choices made in C++ come from one generator, so one
 * more draw anywhere changes the rest of the piece for a given seed. Loop handles may be stale and
 * values wild, so many operations ignore a refusal, while require() throws for what has to hold,
 * such as finite samples. tidyUp() empties the instrument between sets.
 */
#include "stage/Improviser.h"

#include "script/plugin/JuceRuntimeHostApi.h"
#include "state/SessionArchive.h"
#include "state/StateTestSupport.h"
#include "support/MessageLoop.h"

#include <limits>
#include <stdexcept>

namespace vorn::test {
namespace {

using Limits = std::numeric_limits<double>;

constexpr double kLongestPauseSeconds = 0.1;
// play() draws blocks of up to this size, and changeHostRate() announces the same number to the
// processor, so the two have to change together.
constexpr int kLongestBlockFrames = 4096;
// 48000 stands here three times, so that three draws in seven give it.
constexpr double kHostRates[] = {8000.0, 44100.0, 48000.0, 48000.0, 48000.0, 96000.0, 192000.0};
constexpr double kWildValues[] = {0.0,
                                  1e-9,
                                  -1e-9,
                                  Limits::denorm_min(),
                                  1e9,
                                  -1e9,
                                  Limits::max(),
                                  Limits::lowest(),
                                  Limits::infinity(),
                                  -Limits::infinity(),
                                  Limits::quiet_NaN()};

/// A call may be refused, or raise an error for an argument that makes no sense.
constexpr const char* kScript = R"(
    local function anyOf(list) return list[math.random(#list)] end
    local function anyValue() return anyOf{ math.random(), math.random() * 8 - 4, 0, 1e300, -1e300, 1/0, 0/0 } end
    local function anyLoop() local ids = o.list() return ids[math.random(#ids + 1)] or 0 end
    local function anyLfo()
        local lfo = anyOf{ "pan", "db", "length", "start", "rate" } .. "_lfo_"
        return { [lfo .. "min"] = anyValue(), [lfo .. "max"] = anyValue(), [lfo .. "period"] = anyValue(),
                 [lfo .. "active"] = anyOf{ true, false } }
    end
    local loopOptions = { "seconds", "beats", "rate", "db", "pan", "rec", "pre", "fade", "rv_send",
                          "db_slew", "pan_slew", "rec_slew", "pre_slew" }
    local globalOptions = { "in_db", "dry_db", "wet_db", "rv_predelay", "rv_in", "rv_lpf", "rv_hpf", "rv_damp",
                            "rv_mod_freq", "rv_mod_depth", "rv_shimmer" }
    local moves = {
        function() o.set(anyLoop(), { [anyOf(loopOptions)] = anyValue() }) end,
        function() o.set(anyLoop(), anyLfo()) end,
        function() local option = anyOf(globalOptions) o.set{ [option] = anyValue(), [option .. "_slew"] = math.random() } end,
        function() anyOf{ o.record, o.play }(anyLoop(), anyOf{ true, false }) end,
        function() anyOf{ o.jump, o.jumpn }(anyLoop(), anyValue()) end,
        function() o.get(anyLoop()) o.bpm(anyValue()) end,
    }
    local function move() pcall(anyOf(moves)) end
    local luck = math.random(200)
    if luck == 1 then
        pcall(o.create, { seconds = anyValue() })
    elseif luck <= 4 then
        anyOf{ o.duplicate, o.clear, o.delete }(anyLoop())
    elseif luck <= 20 then
        clock.run(function() for _ = 1, 8 do clock.sleep(math.random()) move() end end)
    elseif luck <= 30 then
        metro.event.tick = move
        metro.start(1, math.random(), 8, 0)
    else
        move()
    end
)";

// Throws in every build, unlike an assertion, and the soak test reports the exception together
// with its seed.
void require(bool holds, const juce::String& otherwise) {
    if (!holds)
        throw std::runtime_error(otherwise.toStdString());
}

// Takes floats and doubles alike, since infinity and NaN survive the widening to double. An empty
// range passes.
bool allFinite(const auto& samples) {
    return std::ranges::all_of(samples, [](double sample) { return std::isfinite(sample); });
}

} // namespace

// Loops are made more often than deleted, so that the set is often full.
const Improviser::Operation Improviser::kOperations[] = {
    {"loop parameter", 200, &Improviser::setALoopParameter},
    {"global parameter", 50, &Improviser::setAGlobalParameter},
    {"LFO", 40, &Improviser::setAnLfo},
    {"back to defaults", 15, &Improviser::returnToDefaults},
    {"transport", 120, &Improviser::workTheTransport},
    {"MIDI", 60, &Improviser::playNotes},
    {"automation", 60, &Improviser::automate},
    {"host transport", 10, &Improviser::toggleHostTransport},
    {"host rate", 3, &Improviser::changeHostRate},
    {"input", 10, &Improviser::changeTheInput},
    {"grid", 150, &Improviser::playTheGrid},
    {"script", 100, &Improviser::runAScript},
    {"panel", 60, &Improviser::usePanel},
    {"mouse", 30, &Improviser::useMouse},
    {"window", 4, &Improviser::openOrCloseTheWindow},
    {"create", 12, &Improviser::createALoop},
    {"duplicate", 6, &Improviser::duplicateALoop},
    {"clear", 4, &Improviser::clearALoop},
    {"delete", 12, &Improviser::deleteALoop},
    {"import", 3, &Improviser::importAFile},
    {"project", 2, &Improviser::saveOrRestoreTheProject},
    {"archive", 0.5, &Improviser::saveOrLoadAnArchive},
    {"preset", 0.5, &Improviser::saveOrApplyAPreset},
};

// Scripts are given the rig's clock, so their sleeps last as long as the audio played, not as long
// as the run takes.
Improviser::Improviser(EditorRig& editorRig, SerialOscStandIn& standIn, unsigned seed)
    : rig(editorRig), grid(standIn), random(seed), scripts(std::make_unique<JuceRuntimeHostApi>(rig.processor()),
                                                           [this] { return zelk::toWaitingTime(rig.nowSeconds()); }),
      input(sineSource(220.0)) {
    std::vector<double> weights;
    for (const Operation& operation : kOperations) {
        weights.push_back(operation.weight);
        // The zero puts an operation that is never drawn into the tally as well.
        counts[operation.name] = 0;
    }
    // The weights need not add up to anything, as the distribution scales them. Its result is an
    // index into kOperations, so both have to keep the same order.
    choice = {weights.begin(), weights.end()};
    rig->setPlayHead(this);
}

Improviser::~Improviser() {
    // The processor holds a bare pointer to this play head and outlives it.
    rig->setPlayHead(nullptr);
}

void Improviser::step() {
    const Operation& operation = kOperations[choice(random)];
    ++counts[operation.name];
    (this->*operation.perform)();
    // The audio follows the operation, so that a bad sample is found in the same step as its
    // likely cause. A pause shorter than one frame renders nothing.
    play(between(0.0, kLongestPauseSeconds));
    // Rendering has moved the clock on, so coroutines whose sleep has ended can run now, on this
    // thread.
    scripts.pollSchedulers();
    if (windowIsOpen)
        rig.tick();
}

// Keys go up first, while the grid and the scripts still listen. The flag has to follow
// rig.close(), because step() and openPanel() go by it. Once the project is empty, the next
// project operation has to be a save.
void Improviser::tidyUp() {
    while (!heldKeys.empty())
        releaseAKey();
    rig->grid().loadMonomePatternArchiveState({});
    play(kLongestPauseSeconds);
    scripts.reset();
    rig.close();
    windowIsOpen = false;
    pumpMessages();
    project.reset();
    for (const VoiceHandle loop : rig->getLoopHandles()) {
        // A loop's buffer is checked as well as the output, since a bad sample may lie where
        // nothing has played it yet.
        require(allFinite(rig.audio(loop)->left()) && allFinite(rig.audio(loop)->right()), "a loop is not finite");
        rig->loops().deleteLoop(loop);
    }
}

void Improviser::play(double seconds) {
    const double rate = rig->getSampleRate();
    // One size serves the whole call: 1 to 512 frames, or 1 to 4096 one time in ten.
    const int blockFrames = 1 + upTo(oneIn(10) ? kLongestBlockFrames - 1 : 511);
    // 0.05 s at 48000 Hz is 2400 frames. With blocks of 512, that makes four full ones and a last
    // one of 352.
    for (int left = static_cast<int>(seconds * rate); left > 0; left -= blockFrames) {
        const juce::AudioBuffer<float>& block = rig.renderBlock(std::min(left, blockFrames), input);
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            require(allFinite(std::span(block.getReadPointer(channel), block.getNumSamples())),
                    "the output is not finite");
        // Counts frames rendered, not seconds asked for, as the cast above drops part of a frame.
        // The block that playNotes() renders is not counted.
        playedSeconds += block.getNumSamples() / rate;
    }
}

// One value in ten is wild, 22.5 % lie at an end of the range and 67.5 % anywhere within it.
double Improviser::anyValueOf(Id id) {
    const ParameterRange range = parameterSpec(id).range;
    if (oneIn(10))
        return anyOf(kWildValues);
    if (oneIn(4))
        return oneIn(2) ? range.min : range.max;
    return between(range.min, range.max);
}

// Without loops, and one time in four otherwise, this repeats the last choice, which may have been
// deleted since. Before the first choice that is kInvalidVoiceHandle.
VoiceHandle Improviser::anyLoop() {
    if (const auto loops = rig->getLoopHandles(); !loops.empty() && !oneIn(4))
        lastChosenLoop = anyOf(loops);
    return lastChosenLoop;
}

// Relies on the loop parameters having the lowest ids, from 0 up to kLoopParameterCount - 1.
Id Improviser::anyLoopParameter() {
    return static_cast<Id>(upTo(control::kLoopParameterCount - 1));
}

void Improviser::setALoopParameter() {
    // Loop and id are drawn in statements of their own, because C++ leaves the order in which
    // arguments are evaluated open.
    const VoiceHandle loop = anyLoop();
    const Id id = anyLoopParameter();
    rig.set(loop, id, anyValueOf(id));
}

void Improviser::setAGlobalParameter() {
    if (const auto spec = anyOf(control::globalParameterSpecs()); spec.field.exists())
        rig.setGlobal(spec.id, anyValueOf(spec.id));
}

void Improviser::setAnLfo() {
    const auto id = static_cast<Id>(upTo(control::kParameterCount - 1));
    // The two values are drawn apart, so the first can be the larger. Braces evaluate from left to
    // right, which fixes the order of the draws.
    const RuntimeLfoSlot lfo{!oneIn(3), true, anyValueOf(id), anyValueOf(id),
                             oneIn(10) ? anyOf(kWildValues) : between(0.01, 10.0)};
    if (isLoopParameter(id))
        rig->mailbox().editLoopControlState(anyLoop(), [&](auto& state) { state.lfos[id] = lfo; });
    else
        rig->mailbox().editGlobalControlState([&](auto& state) { state.lfos[id] = lfo; });
}

/// Without it, most of the hour would be spent at levels and cutoffs that leave nothing to hear.
void Improviser::returnToDefaults() {
    // An empty state drops the LFOs too, as they are part of it.
    if (oneIn(3))
        rig->mailbox().editGlobalControlState([](auto& state) { state = {}; });
    else
        rig->mailbox().editLoopControlState(anyLoop(), [](auto& state) { state = {}; });
}

void Improviser::workTheTransport() {
    // The loop is chosen before the gate is held: under the hold, RealTimeWatch ends the process
    // for a call to the heap.
    const VoiceHandle loop = anyLoop();
    const auto hold = rig->gate().hold();
    // Each of the three branches gets a third of the calls, since the second takes half of what
    // the first leaves.
    if (oneIn(3))
        hold.recording().toggleRecordingFromKeyboard(loop);
    else if (oneIn(2))
        hold.engine().commandLoop(loop, oneIn(3) ? Engine::LoopCommand::PlayOff : Engine::LoopCommand::PlayOn);
    else
        hold.engine().cutToNormalizedPosition(loop, anyValueOf(Id::NoteSustain));
}

void Improviser::playNotes() {
    constexpr int kFrames = 128;
    juce::MidiBuffer midi;
    // Usually 0 to 8 events, but one time in fifty 500 of them crowd into 128 frames.
    for (int count = oneIn(50) ? 500 : upTo(8); count > 0; --count) {
        const int channel = 1 + upTo(1), note = oneIn(20) ? upTo(127) : 57 + upTo(7);
        // A note-on with velocity 0 is a note-off in MIDI, so about half of the events release a
        // note.
        const auto velocity = static_cast<juce::uint8>(oneIn(2) ? 0 : upTo(127));
        midi.addEvent(juce::MidiMessage::noteOn(channel, note, velocity), upTo(kFrames - 1));
    }
    const auto [left, right] = rig.render(kFrames / kEngineSampleRate, input, midi);
    require(allFinite(left) && allFinite(right), "the output is not finite");
}

void Improviser::automate() {
    if (oneIn(5))
        rig->mailbox().setActiveLoop(anyLoop());
    // Drawing past both ends and clamping gives exactly 0 one time in seven, and exactly 1 as
    // often.
    const auto value = static_cast<float>(std::clamp(between(-0.2, 1.2), 0.0, 1.0));
    rig->getParameters()[hostParameterIndex(anyLoopParameter())]->setValue(value);
}

void Improviser::toggleHostTransport() {
    transport.setIsPlaying(!transport.getIsPlaying());
}

void Improviser::changeHostRate() {
    const double rate = anyOf(kHostRates);
    // The rate has to be set apart from prepareToPlay(), which does not store it: play() reads it
    // back through getSampleRate().
    rig->releaseResources();
    rig->setRateAndBufferSizeDetails(rate, kLongestBlockFrames);
    rig->prepareToPlay(rate, kLongestBlockFrames);
}

void Improviser::changeTheInput() {
    if (oneIn(10))
        input = [wild = anyOf(kWildValues)](std::int64_t) { return static_cast<float>(std::clamp(wild, -1e9, 1e9)); };
    else
        input = sineSource(between(20.0, 20000.0), oneIn(5) ? 0.0 : between(0.0, 2.0));
}

void Improviser::playTheGrid() {
    // With n keys down, a release has n chances in four: none down means a press, four down a
    // release, so there are never more than four. The same key can be held twice.
    if (upTo(3) < static_cast<int>(heldKeys.size()))
        return releaseAKey();
    const monome::GridSize size = rig->grid().getConnectionState().device.size();
    const monome::GridKey key{upTo(size.cols - 1), upTo(size.rows - 1)};
    heldKeys.push_back(key);
    grid.key(key.x, key.y, true);
    // Waiting here keeps the key within this step, whatever time its message takes to arrive.
    require(grid.awaitDelivery(), "the grid is not listened to");
}

// At least one key has to be held, or upTo() would get an empty range. The message is sent before
// the erase, which invalidates the iterator.
void Improviser::releaseAKey() {
    const auto key = heldKeys.begin() + upTo(static_cast<int>(heldKeys.size()) - 1);
    grid.key(key->x, key->y, false);
    heldKeys.erase(key);
    require(grid.awaitDelivery(), "the grid is not listened to");
}

void Improviser::runAScript() {
    const zelk::RunResult result =
        scripts.runString("math.randomseed(" + std::to_string(random()) + ")" + kScript, "soak");
    require(result.ok, result.error);
}

panel::ParameterPanel& Improviser::openPanel() {
    // Sets the flag and opens the window only if it was closed.
    if (!std::exchange(windowIsOpen, true))
        rig.open();
    return rig.editor().parameterPanel();
}

void Improviser::usePanel() {
    panel::ParameterPanel& panel = openPanel();
    for (int rows = upTo(5); rows > 0; --rows)
        panel.advanceSelectedParameter(1);
    const int direction = oneIn(2) ? 1 : -1;
    if (oneIn(6))
        panel.toggleSelectedParameterLfo();
    else if (oneIn(5) && panel.beginFooterInlineValueEdit())
        panel.commitFooterInlineValueEdit(juce::String(anyValueOf(anyLoopParameter())));
    else if (oneIn(2) || !panel.stepSelectedParameterLfo(panel::LfoAdjustTarget::Max, direction))
        panel.stepSelectedParameter(direction);
}

void Improviser::useMouse() {
    openPanel();
    const auto anywhere = [&] {
        // Each coordinate falls outside the window one time in six.
        return rig.editor().getLocalBounds().toFloat().getRelativePoint(between(-0.1, 1.1), between(-0.1, 1.1));
    };
    rig.press(anywhere());
    if (oneIn(2))
        rig.dragTo(anywhere());
    rig.release();
    if (oneIn(5))
        rig.paint();
}

// The window seldom stays closed for long, as openPanel() opens it again for the panel, the mouse
// and the presets.
void Improviser::openOrCloseTheWindow() {
    if (windowIsOpen = !windowIsOpen; windowIsOpen)
        rig.open();
    else
        rig.close();
}

void Improviser::createALoop() {
    constexpr int kLongestFrames = 5 * 48000;
    const auto frames = static_cast<std::uint32_t>(1 + upTo(oneIn(10) ? 300 : kLongestFrames));
    // No loop comes back when none can be made, and then nothing is recorded. A new loop records
    // at once, so that it has something to play.
    if (const auto loop = oneIn(20) ? rig->loops().createLoop() : rig->loops().createLoopWithBufferFrames(frames))
        rig->gate().hold().recording().startRecordingForLoop(*loop);
}

void Improviser::duplicateALoop() {
    // The handle may be stale here, as in clearALoop() and deleteALoop(), so the outcome is not
    // looked at.
    rig->loops().duplicateLoop(anyLoop());
}

void Improviser::clearALoop() {
    rig->loops().clearLoopAudio(anyLoop());
}

void Improviser::deleteALoop() {
    rig->loops().deleteLoop(anyLoop());
}

void Improviser::importAFile() {
    const Signal samples = noise(static_cast<std::size_t>(1 + upTo(oneIn(5) ? 10 : 100000)), 1.0, random());
    const std::string file = wavFileOf(samples, anyOf(kHostRates));
    juce::String ignored;
    // The error is ignored because the loop may be gone.
    importWav(rig, file, anyLoop(), ignored);
}

void Improviser::saveOrRestoreTheProject() {
    if (project.isEmpty() || oneIn(2)) {
        project = rig.saveState();
        projectLoopCount = rig->getLoopHandles().size();
        return;
    }
    rig->setStateInformation(project.getData(), static_cast<int>(project.getSize()));
    // Compares the number of loops, not their contents. A project saved without loops is exempt.
    require(projectLoopCount == 0 || rig->getLoopHandles().size() == projectLoopCount, "a project has lost a loop");
}

void Improviser::saveOrLoadAnArchive() {
    if (!archive.exists() || oneIn(2)) {
        juce::String error;
        // Without loops nothing is written, and that counts as saved.
        const bool saved = rig->getLoopHandles().empty() || saveSessionArchive(rig->gate(), archive, {}, error);
        return require(saved, error);
    }
    SessionArchiveLoadResult result;
    loadSessionArchive(rig->loops(), archive, result);
    require(result.error.isEmpty() && result.loopErrors.isEmpty(),
            result.error + result.loopErrors.joinIntoString(" "));
}

void Improviser::saveOrApplyAPreset() {
    panel::Presets& presets = openPanel().presets();
    if (oneIn(2))
        require(presets.appendCurrentStateAsPreset(), "a preset is not saved");
    else
        presets.applyPresetAtIndex(upTo(2), true);
}

} // namespace vorn::test
