/*
 * Tables that tie each script key to a field of a full record and to its optional twin in a
 * partial one. The bindings walk them to read a script's options into the partial record and to
 * write the full record back as a Lua table, and `mergeInto` walks them to apply one to the other.
 * A new row therefore takes effect in reading, replying and merging at once, while a field without
 * a row is passed over by all three. The loop tables are separate because callers read them in
 * different orders and answer a wrong type with different messages.
 */
#pragma once

#include "script/HostRecords.h"

#include <optional>

namespace zelk {

/// A key of a script's table, and its field in the full record and in the partial one.
template <typename Value, typename Settings, typename Props>
struct ScriptOption {
    const char* key;
    // Both pointers must name the same setting: a mismatched pair of the same value type would
    // compile, and one setting would be written into another.
    Value Settings::*setting;
    std::optional<Value> Props::*prop;
    // A second key accepted on input only; replies use `key`. Null means that there is none.
    const char* alias = nullptr;
};

// The value type selects how a key is read: double accepts numbers and numeric strings, bool
// accepts booleans alone.
template <typename Value>
using LoopOption = ScriptOption<Value, LoopSpec, LoopProps>;
using EngineOption = ScriptOption<double, EngineState, EngineProps>;

// `seconds` is read here, before `applyBeats` runs, so a positive `beats` overrides it.
inline constexpr LoopOption<double> kLoopLevelOptions[] = {
    {"seconds", &LoopSpec::seconds, &LoopProps::seconds},
    {"fade", &LoopSpec::fade, &LoopProps::fade},
    {"pre", &LoopSpec::pre, &LoopProps::pre},
    {"pre_slew", &LoopSpec::pre_slew, &LoopProps::pre_slew},
    {"rec", &LoopSpec::rec, &LoopProps::rec},
    {"rec_slew", &LoopSpec::rec_slew, &LoopProps::rec_slew},
    {"db", &LoopSpec::db, &LoopProps::db},
    {"db_slew", &LoopSpec::db_slew, &LoopProps::db_slew},
    {"pan", &LoopSpec::pan, &LoopProps::pan},
    {"pan_slew", &LoopSpec::pan_slew, &LoopProps::pan_slew},
    {"rv_send", &LoopSpec::rv_send, &LoopProps::rv_send},
};

// The short `lfo_` keys stand for the rate LFO alone. When a script gives both, the full key wins:
// `{lfo_min = 0.5, rate_lfo_min = 0.8}` sets 0.8.
inline constexpr LoopOption<double> kLoopMotionOptions[] = {
    {"rate", &LoopSpec::rate, &LoopProps::rate},
    {"pan_lfo_period", &LoopSpec::pan_lfo_period, &LoopProps::pan_lfo_period},
    {"pan_lfo_min", &LoopSpec::pan_lfo_min, &LoopProps::pan_lfo_min},
    {"pan_lfo_max", &LoopSpec::pan_lfo_max, &LoopProps::pan_lfo_max},
    {"db_lfo_period", &LoopSpec::db_lfo_period, &LoopProps::db_lfo_period},
    {"db_lfo_min", &LoopSpec::db_lfo_min, &LoopProps::db_lfo_min},
    {"db_lfo_max", &LoopSpec::db_lfo_max, &LoopProps::db_lfo_max},
    {"length_lfo_period", &LoopSpec::length_lfo_period, &LoopProps::length_lfo_period},
    {"length_lfo_min", &LoopSpec::length_lfo_min, &LoopProps::length_lfo_min},
    {"length_lfo_max", &LoopSpec::length_lfo_max, &LoopProps::length_lfo_max},
    {"start_lfo_period", &LoopSpec::start_lfo_period, &LoopProps::start_lfo_period},
    {"start_lfo_min", &LoopSpec::start_lfo_min, &LoopProps::start_lfo_min},
    {"start_lfo_max", &LoopSpec::start_lfo_max, &LoopProps::start_lfo_max},
    {"rate_lfo_period", &LoopSpec::rate_lfo_period, &LoopProps::rate_lfo_period, "lfo_period"},
    {"rate_lfo_min", &LoopSpec::rate_lfo_min, &LoopProps::rate_lfo_min, "lfo_min"},
    {"rate_lfo_max", &LoopSpec::rate_lfo_max, &LoopProps::rate_lfo_max, "lfo_max"},
};

// Row order matters for errors: with several flags of the wrong type, the first one listed here is
// the one named to the script.
inline constexpr LoopOption<bool> kLoopFlagOptions[] = {
    {"pan_lfo_active", &LoopSpec::pan_lfo_active, &LoopProps::pan_lfo_active},
    {"db_lfo_active", &LoopSpec::db_lfo_active, &LoopProps::db_lfo_active},
    {"length_lfo_active", &LoopSpec::length_lfo_active, &LoopProps::length_lfo_active},
    {"start_lfo_active", &LoopSpec::start_lfo_active, &LoopProps::start_lfo_active},
    {"rate_lfo_active", &LoopSpec::rate_lfo_active, &LoopProps::rate_lfo_active, "lfo_active"},
};

// Every row holds a double, so one message about numeric values covers any failure.
inline constexpr EngineOption kEngineOptions[] = {
    {"in_db", &EngineState::in_db, &EngineProps::in_db},
    {"dry_db", &EngineState::dry_db, &EngineProps::dry_db},
    {"wet_db", &EngineState::wet_db, &EngineProps::wet_db},
    {"in_db_slew", &EngineState::in_db_slew, &EngineProps::in_db_slew},
    {"dry_db_slew", &EngineState::dry_db_slew, &EngineProps::dry_db_slew},
    {"wet_db_slew", &EngineState::wet_db_slew, &EngineProps::wet_db_slew},
    {"rv_predelay", &EngineState::rv_predelay, &EngineProps::rv_predelay},
    {"rv_predelay_slew", &EngineState::rv_predelay_slew, &EngineProps::rv_predelay_slew},
    {"rv_in", &EngineState::rv_in, &EngineProps::rv_in},
    {"rv_in_slew", &EngineState::rv_in_slew, &EngineProps::rv_in_slew},
    {"rv_lpf", &EngineState::rv_lpf, &EngineProps::rv_lpf},
    {"rv_lpf_slew", &EngineState::rv_lpf_slew, &EngineProps::rv_lpf_slew},
    {"rv_hpf", &EngineState::rv_hpf, &EngineProps::rv_hpf},
    {"rv_hpf_slew", &EngineState::rv_hpf_slew, &EngineProps::rv_hpf_slew},
    {"rv_damp", &EngineState::rv_damp, &EngineProps::rv_damp},
    {"rv_damp_slew", &EngineState::rv_damp_slew, &EngineProps::rv_damp_slew},
    {"rv_mod_freq", &EngineState::rv_mod_freq, &EngineProps::rv_mod_freq},
    {"rv_mod_freq_slew", &EngineState::rv_mod_freq_slew, &EngineProps::rv_mod_freq_slew},
    {"rv_mod_depth", &EngineState::rv_mod_depth, &EngineProps::rv_mod_depth},
    {"rv_mod_depth_slew", &EngineState::rv_mod_depth_slew, &EngineProps::rv_mod_depth_slew},
    {"rv_shimmer", &EngineState::rv_shimmer, &EngineProps::rv_shimmer},
    {"rv_shimmer_slew", &EngineState::rv_shimmer_slew, &EngineProps::rv_shimmer_slew},
};

// The visitor must accept rows of both value types, double and bool, which is why callers pass a
// generic lambda.
template <typename Visitor>
void forEachLoopOption(Visitor visit) {
    for (const auto& option : kLoopLevelOptions)
        visit(option);
    for (const auto& option : kLoopMotionOptions)
        visit(option);
    for (const auto& option : kLoopFlagOptions)
        visit(option);
}

/// Copies the fields that are present.
inline void mergeInto(LoopSpec& settings, const LoopProps& props) {
    forEachLoopOption([&](const auto& option) {
        // An absent option keeps the current value, while a present 0 or false counts as given and
        // overwrites it. With `pan` at 0.3, empty props leave 0.3 and a `pan` of 0 sets 0.
        settings.*option.setting = (props.*option.prop).value_or(settings.*option.setting);
    });
}

inline void mergeInto(EngineState& settings, const EngineProps& props) {
    for (const auto& option : kEngineOptions)
        settings.*option.setting = (props.*option.prop).value_or(settings.*option.setting);
}

} // namespace zelk
