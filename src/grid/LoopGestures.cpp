/*
 * Applies a released key's values to the engine at once and to the loop's control state through
 * the mailbox, where the LFOs live too. The partner key still down gives the other end of a swing.
 * The tile's flags record which LFOs were started here: they tell the end of a gesture from a new
 * key, and let stopLfos spare the others.
 */
#include "grid/LoopGestures.h"

#include "engine/Engine.h"
#include "processor/control/ControlMailbox.h"

namespace vorn::monome {
namespace {

using control::ParameterId;

constexpr double kGlideSeconds = 0.5;
constexpr double kMinSwing = 1e-9;
constexpr double kFallbackPeriodSeconds = 10.0;

/// The second key of a gesture coming up: what the first one started goes on.
bool endsGesture(const HeldKeys::Release& release, bool lfoActive) {
    // With A and B down, releasing A starts the swing from A to B. Releasing B then finds no
    // partner and changes nothing. If A and B had equal values, no LFO runs and B sets its values
    // as a single key would.
    return lfoActive && release.heldWithOthers && !release.partner;
}

/// Starts the LFO from `value` without a jump, or stops it when there is nothing to swing between. True if it runs.
bool swingBetween(RuntimeLfoSlot& lfo, double value, double otherValue, double nowSeconds) {
    lfo.enabled = std::abs(value - otherValue) > kMinSwing;
    if (!lfo.enabled)
        return false;

    lfo.initialized = true;
    lfo.min = std::min(value, otherValue);
    lfo.max = std::max(value, otherValue);
    if (lfo.period <= 0.0)
        lfo.period = kFallbackPeriodSeconds;
    // Comes last, when the slot already has the range and period in which the value must be found.
    lfo.alignPhaseToValue(nowSeconds, value);
    return true;
}

double panOf(TileKey key) {
    // Column 0 is the menu, so `lx` must be at least 1: column 1 reads the first entry.
    return kMonomeVolumePanValues[key.lx - 1];
}

double finiteVolumeDbOf(TileKey key) {
    // Lifts an entry below kSilenceDb up to it, so that the stored volume and the LFO's range stay
    // finite. The engine is given the entry as it is.
    return std::max(kMonomeVolumeDbValues[key.ly], kSilenceDb);
}

} // namespace

void LoopGestures::handleMonomeVolumePanEvent(const HeldKeys::Release& release, MonomeTileState& tile, VoiceHandle loop,
                                              double nowSeconds) {
    if (endsGesture(release, tile.panLfoActive || tile.volumeLfoActive))
        return;

    // A key without a partner is its own other end. The difference is then 0, which is not above
    // kMinSwing, so swingBetween switches the LFOs off and clears the flags.
    const TileKey other = release.partner.value_or(release.key);
    const double pan = panOf(release.key);
    const double volumeDb = finiteVolumeDbOf(release.key);
    engine.setPan(loop, pan, kGlideSeconds);
    engine.setVolume(loop, kMonomeVolumeDbValues[release.key.ly], kGlideSeconds);
    mailbox.editLoopControlState(loop, [&](RuntimeLoopControlState& state) {
        state.params.pan = pan;
        state.params.volumeDb = volumeDb;
        state.panSlewSeconds = state.volumeSlewSeconds = kGlideSeconds;
        tile.panLfoActive = swingBetween(state.lfos[ParameterId::Pan], pan, panOf(other), nowSeconds);
        tile.volumeLfoActive =
            swingBetween(state.lfos[ParameterId::Volume], volumeDb, finiteVolumeDbOf(other), nowSeconds);
    });
}

void LoopGestures::handleMonomeRateEvent(const HeldKeys::Release& release, MonomeTileState& tile, VoiceHandle loop,
                                         double nowSeconds) {
    if (endsGesture(release, tile.rateLfoActive))
        return;

    const double rate = rateOfKey(release.key);
    // As on the volume/pan page, a lone key is compared with itself and so stops the rate LFO.
    const double otherRate = rateOfKey(release.partner.value_or(release.key));
    engine.setPlaybackRate(loop, rate);
    mailbox.editLoopControlState(loop, [&](RuntimeLoopControlState& state) {
        state.params.playbackRate = rate;
        tile.rateLfoActive = swingBetween(state.lfos[ParameterId::Rate], rate, otherRate, nowSeconds);
    });
}

void LoopGestures::stopLfos(const MonomeTileState& tile, VoiceHandle loop) {
    mailbox.editLoopControlState(loop, [&](RuntimeLoopControlState& state) {
        // A set flag clears `enabled`; an unset one leaves it as it was, so an LFO started
        // elsewhere keeps running. The tile's flags are only read here, and clearing them is up to
        // the caller.
        state.lfos[ParameterId::Pan].enabled &= !tile.panLfoActive;
        state.lfos[ParameterId::Volume].enabled &= !tile.volumeLfoActive;
        state.lfos[ParameterId::Rate].enabled &= !tile.rateLfoActive;
    });
}

} // namespace vorn::monome
