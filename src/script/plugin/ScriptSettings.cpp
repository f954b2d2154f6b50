#include "script/plugin/ScriptSettings.h"

#include "processor/Gate.h"
#include "processor/control/ControlMailbox.h"
#include "processor/control/Lfo.h"
#include "processor/control/LoopControls.h"
#include "processor/control/ParameterTable.h"
#include "processor/loops/NewLoop.h"
#include "script/ScriptOptions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelk {
namespace {

using vorn::Engine;
using vorn::RuntimeLfoSlot;
using vorn::RuntimeLoopControlState;
using vorn::Status;
using vorn::StatusCode;
using vorn::VoiceHandle;
using vorn::control::ParameterId;

using LoopNumber = std::optional<double> LoopProps::*;

/// An option is a parameter of the control state, or a call on the engine.
template <typename Prop, typename Setter>
struct Target {
    constexpr Target(Prop field, ParameterId id) : prop(field), parameter(id) {}
    constexpr Target(Prop field, Setter setter) : prop(field), set(setter) {}

    Prop prop;
    std::optional<ParameterId> parameter;
    Setter set = nullptr;
};

using LoopSetter = Status (Engine::*)(VoiceHandle, double);

constexpr Target<LoopNumber, LoopSetter> kLoopTargets[] = {
    {&LoopProps::seconds, &Engine::setLoopLength}, // The control state follows the engine's windows by itself.
    {&LoopProps::fade, ParameterId::FadeTime},
    {&LoopProps::pre, ParameterId::RecordKeep},
    {&LoopProps::pre_slew, &Engine::setBufferKeepGainSlewTime},
    {&LoopProps::rec, ParameterId::RecordNew},
    {&LoopProps::rec_slew, &Engine::setInputWriteGainSlewTime},
    {&LoopProps::db, ParameterId::Volume},
    {&LoopProps::db_slew, nullptr},
    {&LoopProps::pan, ParameterId::Pan},
    {&LoopProps::pan_slew, nullptr},
    {&LoopProps::rv_send, ParameterId::ReverbSend},
    {&LoopProps::rate, ParameterId::Rate},
};

constexpr Target<std::optional<double> EngineProps::*, Status (Engine::*)(double)> kEngineTargets[] = {
    {&EngineProps::in_db, ParameterId::InputLevel},
    {&EngineProps::dry_db, ParameterId::DryLevel},
    {&EngineProps::wet_db, ParameterId::WetLevel},
    {&EngineProps::in_db_slew, &Engine::setInputDbLagTime},
    {&EngineProps::dry_db_slew, &Engine::setDryDbLagTime},
    {&EngineProps::wet_db_slew, &Engine::setWetDbLagTime},
    {&EngineProps::rv_predelay, ParameterId::ReverbPredelay},
    {&EngineProps::rv_predelay_slew, &Engine::setReverbPredelayLagTime},
    {&EngineProps::rv_in, ParameterId::ReverbInput},
    {&EngineProps::rv_in_slew, &Engine::setReverbInputAmountLagTime},
    {&EngineProps::rv_lpf, ParameterId::ReverbInputLowpass},
    {&EngineProps::rv_lpf_slew, &Engine::setReverbInputLowpassLagTime},
    {&EngineProps::rv_hpf, ParameterId::ReverbInputHighpass},
    {&EngineProps::rv_hpf_slew, &Engine::setReverbInputHighpassLagTime},
    {&EngineProps::rv_damp, ParameterId::ReverbDamping},
    {&EngineProps::rv_damp_slew, &Engine::setReverbDampingLagTime},
    {&EngineProps::rv_mod_freq, ParameterId::ReverbModFrequency},
    {&EngineProps::rv_mod_freq_slew, &Engine::setReverbModulatorFrequencyLagTime},
    {&EngineProps::rv_mod_depth, ParameterId::ReverbModDepth},
    {&EngineProps::rv_mod_depth_slew, &Engine::setReverbModulatorDepthLagTime},
    {&EngineProps::rv_shimmer, ParameterId::ReverbShimmer},
    {&EngineProps::rv_shimmer_slew, &Engine::setReverbShimmerAmountLagTime},
};

/// The four options of one LFO.
struct LfoGroup {
    ParameterId parameter;
    LoopNumber period, min, max;
    std::optional<bool> LoopProps::*active;

    bool isIn(const LoopProps& props) const { return props.*period || props.*min || props.*max || props.*active; }

    void copy(const LoopProps& from, LoopProps& to) const {
        for (const LoopNumber number : {period, min, max})
            to.*number = from.*number;
        to.*active = from.*active;
    }
};

constexpr LfoGroup kLfoGroups[] = {
    {ParameterId::Pan, &LoopProps::pan_lfo_period, &LoopProps::pan_lfo_min, &LoopProps::pan_lfo_max,
     &LoopProps::pan_lfo_active},
    {ParameterId::Volume, &LoopProps::db_lfo_period, &LoopProps::db_lfo_min, &LoopProps::db_lfo_max,
     &LoopProps::db_lfo_active},
    {ParameterId::LoopLength, &LoopProps::length_lfo_period, &LoopProps::length_lfo_min, &LoopProps::length_lfo_max,
     &LoopProps::length_lfo_active},
    {ParameterId::LoopStart, &LoopProps::start_lfo_period, &LoopProps::start_lfo_min, &LoopProps::start_lfo_max,
     &LoopProps::start_lfo_active},
    {ParameterId::Rate, &LoopProps::rate_lfo_period, &LoopProps::rate_lfo_min, &LoopProps::rate_lfo_max,
     &LoopProps::rate_lfo_active},
};

double limited(double value, ParameterId id) {
    vorn::ParameterRange range = vorn::control::parameterSpec(id).range;
    // The panel stops short of silence; scripts need not.
    if (id == ParameterId::InputLevel || id == ParameterId::DryLevel || id == ParameterId::WetLevel)
        range.min = vorn::kSilenceDb;
    return clampToRange(value, range);
}

/// An LFO with a bound or a period that is not a number would swing its parameter to no number at all.
bool hasLfoThatIsNotANumber(const LoopProps& props) {
    for (const LfoGroup& group : kLfoGroups)
        for (const LoopNumber number : {group.period, group.min, group.max})
            if (const auto& value = props.*number; value && std::isnan(*value))
                return true;
    return false;
}

/// A volume that is not a number is taken for 0 dB; any other such value is refused.
LoopProps asTaken(const LoopProps& props) {
    LoopProps taken = props;
    if (taken.db && std::isnan(*taken.db))
        taken.db = 0.0;
    return taken;
}

/// Whether every value given is a number, and every time that the engine takes a number of seconds that is not
/// negative, where `timesMayBeNegative` does not say otherwise. Checked before anything is applied, so that a call that
/// fails changes nothing.
template <typename Props>
bool canTakeEveryValue(const auto& targets, const Props& props, bool timesMayBeNegative) {
    return std::ranges::all_of(targets, [&](const auto& target) {
        const std::optional<double>& value = props.*target.prop;
        return !value || (!std::isnan(*value) && (timesMayBeNegative || !target.set || *value >= 0.0));
    });
}

/// Whether a loop can take every value given, once a volume that is not a number is taken for 0 dB.
bool canLoopTakeEveryValue(const LoopProps& taken) {
    // The engine takes a loop's slews of any length.
    return !hasLfoThatIsNotANumber(taken) && canTakeEveryValue(kLoopTargets, taken, true);
}

/// Makes the engine calls and copies the values to `accepted`, up to the first that the engine refuses. Once the values
/// have been checked, only a loop's length, which comes first, can be refused.
template <typename Props>
Status accept(const auto& targets, const Props& props, Props& accepted, Engine& engine, auto... loop) {
    for (const auto& target : targets) {
        const std::optional<double>& value = props.*target.prop;
        if (!value)
            continue;
        if (const Status status = target.set ? (engine.*target.set)(loop..., *value) : Status{}; !status.ok())
            return status;
        accepted.*target.prop = value;
    }
    return StatusCode::Ok;
}

/// The start can only swing over what was recorded, from the lower bound to the higher.
void fitStartLfo(LoopProps& props, const LoopSpec& shadow, const vorn::LoopSnapshot& snapshot) {
    if (!props.start_lfo_min && !props.start_lfo_max)
        return;
    const double first = props.start_lfo_min.value_or(shadow.start_lfo_min);
    const double second = props.start_lfo_max.value_or(shadow.start_lfo_max);
    const vorn::ParameterRange span{snapshot.referenceStartSeconds, snapshot.referenceEndSeconds};
    const auto within = [&](double seconds) { return span.min < span.max ? clampToRange(seconds, span) : seconds; };
    props.start_lfo_min = within(std::min(first, second));
    props.start_lfo_max = within(std::max(first, second));
}

/// What is heard, shown and read back of a value is the nearest that its parameter can take.
template <typename Props>
void limitToParameters(const auto& targets, Props& props) {
    for (const auto& target : targets)
        if (auto& value = props.*target.prop; value && target.parameter)
            value = limited(*value, *target.parameter);
}

void write(RuntimeLoopControlState& state, const LoopProps& props) {
    for (const auto& target : kLoopTargets)
        if (const auto& value = props.*target.prop; value && target.parameter)
            setLoopParameterValue(state.params, *target.parameter, *value);
    state.volumeSlewSeconds = props.db_slew.value_or(state.volumeSlewSeconds);
    state.panSlewSeconds = props.pan_slew.value_or(state.panSlewSeconds);

    for (const LfoGroup& group : kLfoGroups) {
        RuntimeLfoSlot& lfo = state.lfos[group.parameter];
        lfo.period =
            props.*group.period ? std::max(*(props.*group.period), vorn::kShortestLfoPeriodSeconds) : lfo.period;
        // As in the window, an LFO swings within its parameter's range.
        const auto bound = [&](LoopNumber number, double old) {
            const auto& value = props.*number;
            return value ? limited(*value, group.parameter) : old;
        };
        lfo.min = bound(group.min, lfo.min);
        lfo.max = bound(group.max, lfo.max);
        lfo.enabled = (props.*group.active).value_or(lfo.enabled);
        lfo.initialized |= group.isIn(props);
    }
}

/// Scripts glide at their own slews, which are none until they set them, whatever those of the panel's edits.
void startGlides(Engine& engine, VoiceHandle loop, const LoopProps& props, const LoopSpec& shadow,
                 const vorn::ImportLoopParams& params) {
    if (props.db || props.db_slew)
        engine.setVolume(loop, vorn::toEngineDb(params.volumeDb), shadow.db_slew);
    if (props.pan || props.pan_slew)
        engine.setPan(loop, params.pan, shadow.pan_slew);
}

/// Every level and the rate, as the script gave them or as scripts default them; but a fade of 0 is not passed on, so
/// that the loop keeps its crossfade and its seam does not click. Of the LFOs, just the options that the script gave:
/// a bound given as 0 is meant, and one left out keeps the instrument's own.
LoopProps propsForNewLoop(const LoopProps& options) {
    constexpr LoopSpec kDefaults;
    LoopProps props = options;
    for (const auto& option : kLoopLevelOptions)
        props.*option.prop = (options.*option.prop).value_or(kDefaults.*option.setting);
    if (props.fade == 0.0)
        props.fade.reset();
    props.rate = options.rate.value_or(kDefaults.rate);
    return props;
}

} // namespace

ScriptSettings::ScriptSettings(vorn::Gate& engineGate, vorn::ControlMailbox& controlMailbox)
    : gate(engineGate), mailbox(controlMailbox) {}

Status ScriptSettings::applyLoopProps(VoiceHandle loop, const LoopProps& props, LoopSpec& shadow) {
    const LoopProps wanted = asTaken(props);
    if (!canLoopTakeEveryValue(wanted))
        return StatusCode::InvalidArgument;
    const auto hold = gate.hold();
    LoopProps accepted;
    if (const Status status = accept(kLoopTargets, wanted, accepted, hold.engine(), loop); !status.ok())
        return status;
    limitToParameters(kLoopTargets, accepted);
    // The script's next call may depend on the length, and comes long before the next block.
    if (accepted.seconds)
        hold.engine().setLoopWindowNow(loop, hold.engine().getLoopLayout(loop).value.nextWindow);
    for (const LfoGroup& group : kLfoGroups)
        group.copy(wanted, accepted);
    fitStartLfo(accepted, shadow, hold.engine().getLoopSnapshot(loop).value);

    vorn::ImportLoopParams params;
    const auto edit = [&](RuntimeLoopControlState& state) {
        write(state, accepted);
        params = state.params;
    };
    if (!mailbox.editLoopControlState(loop, edit))
        return StatusCode::InvalidVoiceId;
    mergeInto(shadow, accepted);
    startGlides(hold.engine(), loop, accepted, shadow, params);
    return StatusCode::Ok;
}

Status ScriptSettings::applyEngineProps(const EngineProps& props, EngineState& shadow) {
    if (!canTakeEveryValue(kEngineTargets, props, false))
        return StatusCode::InvalidArgument;
    const auto hold = gate.hold();
    EngineProps accepted;
    if (const Status status = accept(kEngineTargets, props, accepted, hold.engine()); !status.ok())
        return status;
    limitToParameters(kEngineTargets, accepted);
    mailbox.editGlobalControlState([&](vorn::RuntimeGlobalControlState& state) {
        for (const auto& target : kEngineTargets)
            if (const auto& value = accepted.*target.prop; value && target.parameter)
                globalParameterSpec(*target.parameter).field.set(state.values, *value);
    });
    mergeInto(shadow, accepted);
    return StatusCode::Ok;
}

Status ScriptSettings::checkNewLoop(const LoopProps& options) {
    const LoopProps taken = asTaken(options);
    if (!canLoopTakeEveryValue(taken))
        return StatusCode::InvalidArgument;
    if (taken.seconds && !(std::round(*taken.seconds * vorn::kEngineSampleRate) <= vorn::kDefaultLoopRoomFrames))
        return StatusCode::InvalidArgument;
    return StatusCode::Ok;
}

Status ScriptSettings::setUpNewLoop(VoiceHandle loop, const LoopProps& options, LoopSpec& shadow) {
    LoopProps values = propsForNewLoop(options), slews;
    for (const LoopNumber slew : {&LoopProps::db_slew, &LoopProps::pan_slew})
        std::swap(values.*slew, slews.*slew);
    for (const LoopNumber slew : {&LoopProps::pre_slew, &LoopProps::rec_slew})
        slews.*slew = std::exchange(values.*slew, 0.0);

    const Status status = applyLoopProps(loop, values, shadow);
    return status.ok() ? applyLoopProps(loop, slews, shadow) : status;
}

void ScriptSettings::setUpCopy(VoiceHandle copy, VoiceHandle source, const LoopSpec& shadow) {
    const auto original = mailbox.getRuntimeLoopControlState(source);
    if (!original)
        return;
    mailbox.editLoopControlState(copy, [&](RuntimeLoopControlState& state) {
        state.lfos = original->lfos;
        state.volumeSlewSeconds = original->volumeSlewSeconds;
        state.panSlewSeconds = original->panSlewSeconds;
    });

    const auto hold = gate.hold();
    if (shadow.pre_slew > 0.0)
        hold.engine().setBufferKeepGainSlewTime(copy, shadow.pre_slew);
    if (shadow.rec_slew > 0.0)
        hold.engine().setInputWriteGainSlewTime(copy, shadow.rec_slew);
}

LoopSpec ScriptSettings::freshShadow(const RuntimeLoopControlState& state) {
    LoopSpec shadow;
    readInForce(state, shadow);
    return shadow;
}

void ScriptSettings::readInForce(const RuntimeLoopControlState& state, LoopSpec& shadow) {
    LoopProps known;
    for (const auto& target : kLoopTargets)
        if (target.parameter)
            known.*target.prop = loopParameterValue(state.params, *target.parameter);
    for (const LfoGroup& group : kLfoGroups) {
        const RuntimeLfoSlot& lfo = state.lfos[group.parameter];
        known.*group.period = lfo.period;
        known.*group.min = lfo.min;
        known.*group.max = lfo.max;
        known.*group.active = lfo.enabled;
    }
    mergeInto(shadow, known);
}

} // namespace zelk
