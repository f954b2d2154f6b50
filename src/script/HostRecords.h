#pragma once

#include <optional>

// The fields of these records are spelt as scripts spell them. ScriptOptions.h lists them by name.
namespace zelk {

constexpr double kSecondsPerMinute = 60.0;
constexpr double kDefaultBpm = 120.0;
constexpr double kDefaultLfoPeriodSeconds = 2.0;

/// The settings of a loop, with the defaults of a new one. Slews and periods are in seconds.
struct LoopSpec {
    double seconds = 0.0;
    double fade = 0.0;
    double pre = 1.0; ///< How much of the old material an overdub keeps.
    double pre_slew = 0.0;
    double rec = 1.0; ///< How loud new input is written.
    double rec_slew = 0.0;
    double db = 0.0;
    double db_slew = 0.0;
    double pan = 0.0;
    double pan_slew = 0.0;
    double rv_send = 0.0;

    double pan_lfo_period = kDefaultLfoPeriodSeconds, pan_lfo_min = 0.0, pan_lfo_max = 0.0;
    bool pan_lfo_active = false;
    double db_lfo_period = kDefaultLfoPeriodSeconds, db_lfo_min = 0.0, db_lfo_max = 0.0;
    bool db_lfo_active = false;
    double length_lfo_period = kDefaultLfoPeriodSeconds, length_lfo_min = 0.0, length_lfo_max = 0.0;
    bool length_lfo_active = false;
    double start_lfo_period = kDefaultLfoPeriodSeconds, start_lfo_min = 0.0, start_lfo_max = 0.0;
    bool start_lfo_active = false;

    double rate = 1.0;
    double rate_lfo_period = kDefaultLfoPeriodSeconds, rate_lfo_min = 1.0, rate_lfo_max = 1.0;
    bool rate_lfo_active = false;
};

/// A change to some of a loop's settings: an empty field leaves its setting alone.
struct LoopProps {
    std::optional<double> seconds, fade, pre, pre_slew, rec, rec_slew, db, db_slew, pan, pan_slew, rv_send;

    std::optional<double> pan_lfo_period, pan_lfo_min, pan_lfo_max;
    std::optional<bool> pan_lfo_active;
    std::optional<double> db_lfo_period, db_lfo_min, db_lfo_max;
    std::optional<bool> db_lfo_active;
    std::optional<double> length_lfo_period, length_lfo_min, length_lfo_max;
    std::optional<bool> length_lfo_active;
    std::optional<double> start_lfo_period, start_lfo_min, start_lfo_max;
    std::optional<bool> start_lfo_active;

    std::optional<double> rate, rate_lfo_period, rate_lfo_min, rate_lfo_max;
    std::optional<bool> rate_lfo_active;
};

/// A loop as a script reads it: its settings, and where its transport stands.
struct LoopState : LoopSpec {
    int loop_id = 0;
    bool playing = false;
    bool recording = false;
    double pos = 0.0;           ///< Seconds into the loop.
    double pos_norm = 0.0;      ///< The same as a fraction of its length.
    double alloc_seconds = 0.0; ///< The length of its buffer.
};

/// The instrument's levels and reverb, each with its slew in seconds.
template <typename Value>
struct EngineSettings {
    Value in_db{}, dry_db{}, wet_db{};
    Value in_db_slew{}, dry_db_slew{}, wet_db_slew{};
    Value rv_predelay{}, rv_predelay_slew{};   ///< Milliseconds.
    Value rv_in{}, rv_in_slew{};               ///< Percent.
    Value rv_lpf{}, rv_lpf_slew{};             ///< Hertz.
    Value rv_hpf{}, rv_hpf_slew{};             ///< Hertz.
    Value rv_damp{}, rv_damp_slew{};           ///< Hertz.
    Value rv_mod_freq{}, rv_mod_freq_slew{};   ///< Hertz.
    Value rv_mod_depth{}, rv_mod_depth_slew{}; ///< Milliseconds.
    Value rv_shimmer{}, rv_shimmer_slew{};     ///< Percent.
};

/// A change to some of the instrument's settings: an empty field leaves its setting alone.
struct EngineProps : EngineSettings<std::optional<double>> {};

/// The instrument as a script reads it.
struct EngineState : EngineSettings<double> {
    double bpm = kDefaultBpm;
};

} // namespace zelk
