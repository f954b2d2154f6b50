/*
 * Turns transport presses into engine commands for the selected loop, or for all loops while none
 * is selected. The methods that act on several loops first copy their targets out of the gate's
 * view, then take one hold and send the commands under it, so a press is decided by the state seen
 * before the hold. Where a loop is to resume, resolveStoredLoopPlaybackRate() replaces a rate that
 * stands still, and playAt() writes the chosen rate to both mailbox and engine.
 */
#include "editor/header/TapeTransport.h"

#include "engine/ParameterRanges.h"

#include <algorithm>
#include <cmath>

namespace vorn::ui {
namespace {

using LoopCommand = Engine::LoopCommand;

constexpr double kNormalRate = 1.0;
constexpr double kRateTolerance = 1e-6;
constexpr double kWindStep = 0.1;
constexpr double kDoublePressSeconds = 0.3;

// Infinite rates, NaN and rates within a millionth of zero do not count as moving.
bool moves(double rate) {
    return std::isfinite(rate) && std::abs(rate) >= kRateTolerance;
}

} // namespace

TapeTransport::TapeTransport(Gate& engineGate, ControlMailbox& controlMailbox, const WallClock& wallClock)
    : gate(engineGate), mailbox(controlMailbox), clock(wallClock) {}

void TapeTransport::play() {
    const double nowSeconds = clock();
    // Presses at 5.0 s and 5.2 s make a double press. It clears the stored time, so a third at 5.4
    // s counts as a single one.
    const bool doublePress = lastTapePlayPressSeconds && nowSeconds - *lastTapePlayPressSeconds <= kDoublePressSeconds;
    lastTapePlayPressSeconds = doublePress ? std::nullopt : std::optional(nowSeconds);

    const std::vector<Target> loops = targets();
    rememberRatesOf(loops);
    const auto hold = gate.hold();
    for (const auto& [loop, snapshot, ownRate] : loops) {
        // rememberRatesOf() has already made this entry, so the lookup inserts nothing during the
        // hold.
        double& rate = rememberedPlaybackRates[loop];
        if (snapshot.isRecording) {
            hold.recording().stopRecordingForLoopFromUser(loop);
            rate = resolveStoredLoopPlaybackRate(loop, rate);
        } else if (doublePress || !snapshot.isPlaying) {
            rate = doublePress ? kNormalRate : resolveStoredLoopPlaybackRate(loop, rate);
            playAt(hold, loop, rate);
        } else {
            // A loop that already plays is left alone; only its rate is noted for a later resume.
            rate = resolveStoredLoopPlaybackRate(loop, ownRate);
        }
    }
}

void TapeTransport::stop() {
    const std::vector<Target> loops = targets();
    rememberRatesOf(loops);
    const auto hold = gate.hold();
    for (const auto& [loop, snapshot, ownRate] : loops) {
        rememberedPlaybackRates[loop] = resolveStoredLoopPlaybackRate(loop, ownRate);
        if (snapshot.isRecording)
            hold.recording().stopRecordingForLoopFromUser(loop);
        // The jump to the start needs a loop that neither plays nor records, so it takes a second
        // press after either has been ended.
        if (snapshot.isPlaying)
            hold.engine().commandLoop(loop, LoopCommand::PlayOff);
        else if (!snapshot.isRecording)
            hold.engine().cutToNormalizedPosition(loop, 0.0);
    }
}

void TapeTransport::wind(double direction, double firstRate) {
    const std::vector<Target> loops = targets();
    rememberRatesOf(loops);
    const auto hold = gate.hold();
    for (const auto& [loop, snapshot, ownRate] : loops) {
        const bool isOnItsWay = snapshot.isPlaying && ownRate * direction > 0.0;
        // Forward from 1.0 gives 1.1, then 1.2; rewinding from 1.0 gives -1.0 first, then -1.1,
        // within the limits of the range.
        const double rate = isOnItsWay ? clampToRange(ownRate + direction * kWindStep, kPlaybackRateRange) : firstRate;
        playAt(hold, loop, rate);
        rememberedPlaybackRates[loop] = rate;
    }
}

void TapeTransport::record() {
    if (const auto loop = selectedLoop())
        gate.hold().recording().toggleRecordingFromKeyboard(*loop);
}

void TapeTransport::togglePlay() {
    const std::vector<Target> loops = targets();
    // True for no loops as well, but then there is nothing to command below. If only some play,
    // the others are started and these keep going.
    const bool allPlay = std::ranges::all_of(loops, [](const Target& loop) { return loop.snapshot.isPlaying; });
    // On the selected loop the key first ends a recording; on all of them it stops everything.
    const LoopCommand ending = selectedLoop() ? LoopCommand::PressPlay : LoopCommand::PlayOff;
    const auto hold = gate.hold();
    for (const Target& loop : loops) {
        if (allPlay)
            hold.engine().commandLoop(loop.handle, ending);
        else if (!loop.snapshot.isPlaying)
            playAt(hold, loop.handle, resolveStoredLoopPlaybackRate(loop.handle, kNormalRate));
    }
}

void TapeTransport::cutTo(double fraction) {
    const std::vector<Target> loops = targets();
    const auto hold = gate.hold();
    for (const Target& loop : loops)
        hold.engine().cutToNormalizedPosition(loop.handle, fraction);
}

TapeTransport::Lamps TapeTransport::lamps() const {
    const std::vector<Target> loops = targets();
    const auto plays = [](const Target& loop) { return loop.snapshot.isPlaying; };
    if (loops.empty())
        return {};
    // The empty list has returned already; here it would light stop and play together. With some
    // loops playing and some not, neither lights.
    if (!selectedLoop())
        return {.stop = std::ranges::none_of(loops, plays), .play = std::ranges::all_of(loops, plays)};

    const auto& [loop, snapshot, rate] = loops.front();
    if (!snapshot.isPlaying)
        return {.stop = true, .record = snapshot.isRecording};
    const bool isNormal = std::abs(rate - kNormalRate) <= kRateTolerance;
    const bool rewinds = rate < -kRateTolerance;
    // A forward rate other than normal lights fast forward, so 0.5 does it as well as 1.1; a rate
    // of 0 lights none of the three.
    const bool windsForward = rate > 0.0 && !isNormal;
    return {.rewind = rewinds, .play = isNormal, .fastForward = windsForward, .record = snapshot.isRecording};
}

std::vector<TapeTransport::Target> TapeTransport::targets() const {
    const auto selected = selectedLoop();
    const auto performance = gate.view();
    std::vector<Target> loops;
    for (const LoopView& loop : performance->loops)
        if (!selected || loop.handle == selected)
            loops.push_back({loop.handle, loop.snapshot, loop.ownPlaybackRate});
    return loops;
}

void TapeTransport::rememberRatesOf(const std::vector<Target>& loops) {
    // Forgets loops that have left the view. The entries that stay keep their rates, as
    // try_emplace() does not overwrite.
    std::erase_if(rememberedPlaybackRates, [this](const auto& entry) { return !gate.view()->loops.find(entry.first); });
    for (const Target& loop : loops)
        rememberedPlaybackRates.try_emplace(loop.handle, kNormalRate);
}

double TapeTransport::resolveStoredLoopPlaybackRate(VoiceHandle loop, double fallback) const {
    const auto controls = mailbox.published();
    const LoopControlEntry* entry = controls->loops.find(loop);
    // A published rate of 0 yields to the fallback, and to 1.0 if that stands still too.
    for (const double rate : {entry ? entry->state.params.playbackRate : fallback, fallback})
        if (moves(rate))
            return clampToRange(rate, kPlaybackRateRange);
    return kNormalRate;
}

void TapeTransport::playAt(const Gate::Hold& hold, VoiceHandle loop, double rate) {
    mailbox.editLoopControlState(loop, [rate](RuntimeLoopControlState& state) { state.params.playbackRate = rate; });
    // The edit reaches the engine as the hold ends, which is after the start.
    hold.engine().setPlaybackRate(loop, rate);
    hold.engine().commandLoop(loop, LoopCommand::PlayOn);
}

} // namespace vorn::ui
