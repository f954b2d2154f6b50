/*
 * Ties each parameter id to a table row with its label, range, step, record field and JSON keys,
 * and for loop parameters its host entry, and answers every lookup from those rows. Indexes built
 * at compile time lead from an id to its row, and all input routes share one. Values are read and
 * written through the row's field, with two exceptions: input routes live in an array ordered by
 * loop number, and the bass frequency is stored in hertz but edited as a note. Limiting is a
 * separate step that works on a whole record and takes unusable numbers from a fallback record.
 */
#include "processor/control/ParameterTable.h"

#include "support/Pitch.h"

#include <array>

namespace vorn::control {
namespace {

using enum ParameterId;
using Loop = ImportLoopParams;
using Global = RuntimeGlobalUiState;

constexpr ParameterRange kSwitch{0, 1};
constexpr ParameterRange kPercent{0, 100};
constexpr ParameterRange kLevelDb{-60, 24};

// clang-format off
constexpr LoopParameterSpec kLoopSpecs[] = {
    {{Pan, "Pan", kPostPanPositionRange, 0.05}, &Loop::pan,
     {0, "loop_pan", 0.001f}, {"pan", "pan", "pan"}},
    {{Volume, "Volume", {kSilenceDb, kMaxLoopVolumeDb}, 1}, &Loop::volumeDb,
     {1, "loop_volume_db", 0.01f}, {"volumeDb", "volumeDb", "volume_db"}},
    {{RecordNew, "Record New", kGainControlRange, 0.05}, &Loop::inputWriteGain,
     {4, "loop_record_new", 0.001f}, {"inputWriteGain", "inputWriteGain", "input_write_gain"}},
    {{RecordKeep, "Record Keep", kGainControlRange, 0.05}, &Loop::bufferKeepGain,
     {5, "loop_record_keep", 0.001f}, {"bufferKeepGain", "bufferKeepGain", "buffer_keep_gain"}},
    {{RecordKeepFrequency, "Record Keep Freq", {0, kRecordKeepFilterCutoffHzRange.max}, 100}, &Loop::bufferKeepFilterCutoffHz,
     {45, "loop_record_keep_freq", 0.1f}, {"bufferKeepFilterCutoffHz", "bufferKeepFilterCutoffHz", "buffer_keep_filter_cutoff_hz"}},
    {{LoopStart, "Loop Start", {0, kDefaultLoopLengthSeconds}, 0.1}, &Loop::loopStartSeconds,
     {2, "loop_start_seconds", 0.0001f, "Start"}, {"loopStartSeconds", "loopStartSeconds", "loop_start_seconds"}},
    {{LoopLength, "Loop Length", {kMinLoopLengthSeconds, kDefaultLoopLengthSeconds}, 0.1}, &Loop::loopLengthSeconds,
     {3, "loop_length_seconds", 0.0001f, "Length"}, {"loopLengthSeconds", "loopLengthSeconds", "loop_length_seconds"}},
    {{Rate, "Rate", kPlaybackRateRange, 0.05}, &Loop::playbackRate,
     {7, "loop_rate", 0.0001f}, {"playbackRate", "playbackRate", "playback_rate"}},
    {{FadeTime, "Fade Time", kCrossfadeTimeSecondsRange, 0.01}, &Loop::fadeTimeSeconds,
     {22, "loop_fade_time_seconds", 0.001f}, {"fadeTimeSeconds", "fadeTimeSeconds", "fade_time_seconds"}},
    {{ReverbSend, "Reverb", kSendReverbRange, 0.05}, &Loop::sendBus1,
     {6, "loop_reverb_send", 0.001f}, {"sendBus1", "sendBus1", "send_bus1"}},
    {{TapeBias, "Tape Bias", kTapeBiasRange, 0.05}, &Loop::tapeBias,
     {8, "loop_tape_bias", 0.001f}, {"tapeBias", "tapeBias", "tape_bias"}},
    {{TapeGain, "Tape Gain", kTapePregainRange, 0.05}, &Loop::tapePregain,
     {9, "loop_tape_gain", 0.001f}, {"tapePregain", "tapePregain", "tape_pregain"}},
    {{BassFrequency, "Bass Freq", {24, 60}, 1}, &Loop::tapeBassFrequency,
     {10, "loop_bass_freq", 1.0f}, {"tapeBassFrequency", "tapeBassFrequencyHz", "tape_bass_frequency_hz"}},
    {{BassBoost, "Bass Boost", kTapeBassBoostDbRange, 1}, &Loop::tapeBassBoost,
     {11, "loop_bass_boost", 0.01f}, {"tapeBassBoost", "tapeBassBoostDb", "tape_bass_boost_db"}},
    {{BassQ, "Bass Q", kTapeBassQRange, 0.05}, &Loop::tapeBassQ,
     {12, "loop_bass_q", 0.001f}, {"tapeBassQ", "tapeBassQ", "tape_bass_q"}},
    {{TapeStop, "Tape Stop", {0, 3}, 1}, &Loop::tapeStopMode,
     {23, "loop_tape_stop_mode", 1.0f}, {"tapeStopMode", "tapeStopMode", "tape_stop_mode"}},
    {{PostLowpass, "Post LPF", kFilterCutoffHzRange, 100}, &Loop::postLowpassFrequencyHz,
     {13, "loop_post_lpf_hz", 0.1f}, {"postLowpassFrequencyHz", "postLowpassHz", "post_lowpass_hz"}},
    {{PostLowpassQ, "Post LPF Q", kFilterResonanceRange, 0.05}, &Loop::postLowpassQ,
     {14, "loop_post_lpf_q", 0.001f}, {"postLowpassQ", "postLowpassQ", "post_lowpass_q"}},
    {{PostHighpass, "Post HPF", kFilterCutoffHzRange, 100}, &Loop::postHighpassFrequencyHz,
     {15, "loop_post_hpf_hz", 0.1f}, {"postHighpassFrequencyHz", "postHighpassHz", "post_highpass_hz"}},
    {{PostHighpassQ, "Post HPF Q", kFilterResonanceRange, 0.05}, &Loop::postHighpassQ,
     {16, "loop_post_hpf_q", 0.001f}, {"postHighpassQ", "postHighpassQ", "post_highpass_q"}},
    {{NoteAttack, "Note Attack", kNoteAdsrSecondsRange, 0.05}, &Loop::noteAttackSeconds,
     {17, "loop_note_attack", 0.001f}, {"noteAttackSeconds", "noteAttackSeconds", "note_attack_seconds"}},
    {{NoteDecay, "Note Decay", kNoteAdsrSecondsRange, 0.05}, &Loop::noteDecaySeconds,
     {18, "loop_note_decay", 0.001f}, {"noteDecaySeconds", "noteDecaySeconds", "note_decay_seconds"}},
    {{NoteSustain, "Note Sustain", kNoteAdsrSustainRange, 0.05}, &Loop::noteSustainLevel,
     {19, "loop_note_sustain", 0.001f}, {"noteSustainLevel", "noteSustainLevel", "note_sustain_level"}},
    {{NoteRelease, "Note Release", kNoteAdsrSecondsRange, 0.05}, &Loop::noteReleaseSeconds,
     {20, "loop_note_release", 0.001f}, {"noteReleaseSeconds", "noteReleaseSeconds", "note_release_seconds"}},
    {{NoteStart, "Note Start %", kNoteStartPercentRange, 1}, &Loop::noteStartPercent,
     {21, "loop_note_start_percent", 0.01f}, {"noteStartPercent", "noteStartPercent", "note_start_percent"}},
    {{ResetEvery, "Reset Every", kNoteResetEverySecondsRange, 0.01}, &Loop::resetEverySeconds,
     {43, "loop_reset_every_seconds", 0.0001f}, {"resetEverySeconds", "resetEverySeconds", "reset_every_seconds"}},
    {{ResetTo, "Reset To", kNoteResetToPercentRange, 1}, &Loop::resetToPercent,
     {44, "loop_reset_to_percent", 0.01f}, {"resetToPercent", "resetToPercent", "reset_to_percent"}},
    {{MidiChannel, "MIDI CH", {0, 17}, 1}, &Loop::midiChannelMode,
     {25, "loop_midi_channel_mode", 1.0f}, {"midiChannelMode", "midiChannelMode", "midi_channel_mode"}},
    {{NoteMode, "Note Mode", kSwitch, 1}, &Loop::noteMode,
     {26, "loop_note_mode", 1.0f}, {"noteMode", "noteMode", "note_mode"}},
    {{RecordMode, "Record Mode", kSwitch, 1}, &Loop::recordMode,
     {27, "loop_record_mode", 1.0f}, {"recordMode", "recordMode", "record_mode"}},
    {{InputLive, "Input Live", kPercent, 1}, &Loop::inputLivePercent,
     {46, "loop_input_live", 0.01f}, {"inputLivePercent", "inputLivePercent", "input_live_percent"}},
    {{DawSync, "DAW Sync", kSwitch, 1}, &Loop::dawSyncEnabled,
     {24, "loop_daw_sync_enabled", 1.0f}, {"dawSyncEnabled", "dawSyncEnabled", "daw_sync_enabled"}},
};

// This row has no field, so its get and set must not be called; loopParameterValue and
// setLoopParameterValue branch off to the array before they would reach it. Its id is
// FirstInputLoop whichever route was asked for, so a caller has to keep the id it started with.
// Host index 28 is the place of the first slot, and the others follow it.
constexpr LoopParameterSpec kInputRouteSpec =
    {{FirstInputLoop, "Input Loop ", kPercent, 1}, {},
     {28, "loop_input_slot_", 0.01f},
     {"loopInputPercentByLoopNumber", "loopInputPercentByLoopNumber", "loop_input_percent_by_loop_number"}};

// The rows for Preset and GlobalLfo hold an empty field. Code that walks this table must therefore
// ask the field what it is before using it, as limitFields does with isMode and isNumber.
constexpr GlobalParameterSpec kGlobalSpecs[] = {
    {{InputLevel, "Input", kLevelDb, 1}, &Global::inputDb,
     {"inputDb", "inputDb", "input_db"}},
    {{DryLevel, "Dry", kLevelDb, 1}, &Global::dryDb,
     {"dryDb", "dryDb", "dry_db"}},
    {{WetLevel, "Wet", kLevelDb, 1}, &Global::wetDb,
     {"wetDb", "wetDb", "wet_db"}},
    {{QuantizeResolution, "Quantize Resolution", {0, 6}, 1}, &Global::lengthQuantizeMode,
     {"lengthQuantizeMode", "lengthQuantizeMode", "length_quantize_mode"}},
    {{RateScale, "Rate Scale", {0, 3}, 1}, &Global::rateScaleMode,
     {"rateScaleMode", "rateScaleMode", "rate_scale_mode"}},
    {{QuantizeBpm, "Quantize BPM", {1, 300}, 1}, &Global::lengthQuantizeBpm,
     {"lengthQuantizeBpm", "quantizeBpm", "quantize_bpm"}},
    {{ReverbPredelay, "Reverb Predelay", {0, 300}, 1}, &Global::reverbPredelayMs,
     {"reverbPredelayMs", "reverbPredelayMs", "reverb_predelay_ms"}},
    {{ReverbInput, "Reverb Input", kPercent, 1}, &Global::reverbInputAmountPercent,
     {"reverbInputAmountPercent", "reverbInputAmountPercent", "reverb_input_amount_percent"}},
    {{ReverbInputLowpass, "Reverb In LPF", {1, 20000}, 100}, &Global::reverbInputLowpassHz,
     {"reverbInputLowpassHz", "reverbInputLowpassHz", "reverb_input_lowpass_hz"}},
    {{ReverbInputHighpass, "Reverb In HPF", {1, 1000}, 100}, &Global::reverbInputHighpassHz,
     {"reverbInputHighpassHz", "reverbInputHighpassHz", "reverb_input_highpass_hz"}},
    {{ReverbDamping, "Reverb Damping", {10, 20000}, 100}, &Global::reverbDampingHz,
     {"reverbDampingHz", "reverbDampingHz", "reverb_damping_hz"}},
    {{ReverbModFrequency, "Reverb Mod Freq", {0.01, 4}, 0.1}, &Global::reverbModFrequencyHz,
     {"reverbModFrequencyHz", "reverbModFrequencyHz", "reverb_mod_frequency_hz"}},
    {{ReverbModDepth, "Reverb Mod Depth", {0, 10}, 0.25}, &Global::reverbModDepthMs,
     {"reverbModDepthMs", "reverbModDepthMs", "reverb_mod_depth_ms"}},
    {{ReverbShimmer, "Reverb Shimmer", {0, 200}, 1}, &Global::reverbShimmerPercent,
     {"reverbShimmerPercent", "reverbShimmerPercent", "reverb_shimmer_percent"}},
    {{RecordChain, "Record Chain", kSwitch, 1}, &Global::recordChainEnabled,
     {"recordChainEnabled", "recordChainEnabled", "record_chain_enabled"}},
    {{RecordTruncation, "Record Truncation", kSwitch, 1}, &Global::autoTruncationEnabled,
     {"autoTruncationEnabled", "autoTruncationEnabled", "auto_truncation_enabled"}},
    {{RecordThreshold, "Record Threshold", {kRecordThresholdOffDb, 0}, 1}, &Global::recordThresholdDb,
     {"recordThresholdDb", "recordThresholdDb", "record_threshold_db"}},
    {{Preset, "Preset (hold z to save)", {0, 15}, 1}, {}, {}},
    {{GlobalLfo, "Global LFO", kSwitch, 1}, {}, {}},
};
// clang-format on

template <typename Spec, std::size_t kCount>
constexpr auto indexById(const Spec (&specs)[kCount], const Spec* otherwise) {
    // Ids without a row keep `otherwise`. If two rows had the same id, the later one would win.
    // The pointers lead into the tables themselves, which have static storage, so they can be
    // worked out at compile time and stay valid.
    std::array<const Spec*, kParameterCount> index{};
    index.fill(otherwise);
    for (const Spec& spec : specs)
        index[indexOf(spec.id)] = &spec;
    return index;
}

// The fallback row is meant for the 15 input routes, but global ids get it as well, and so would a
// loop parameter whose row had been forgotten. Nothing here would report such a gap.
constexpr auto kLoopSpecById = indexById(kLoopSpecs, &kInputRouteSpec);
// The row type is spelled out because it cannot be deduced from a null pointer. Loop ids stay null
// in this index, and a new global id needs a row before it can be looked up.
constexpr auto kGlobalSpecById = indexById<GlobalParameterSpec>(kGlobalSpecs, nullptr);

double limited(double value, ParameterId id) {
    return clampToRange(value, parameterSpec(id).range);
}

// Minus infinity becomes kSilenceDb, whatever the range's minimum is, and plus infinity becomes
// the range's maximum. NaN is neither, and is left for limitFields. This has to run before
// limitFields, which would take an infinite level for an unusable one and put the fallback's level
// in place of silence.
void limitInfiniteLevel(double& db, ParameterId id) {
    if (std::isinf(db))
        db = db < 0.0 ? kSilenceDb : parameterSpec(id).range.max;
}

// Clamps modes and replaces NaN or infinite numbers with the fallback's, which is not checked in
// turn. Finite numbers stay as they are even outside the row's range. BassFrequency depends on
// that: its range is in notes, 24 to 60, while its field is in hertz, so clamping 110 Hz here
// would turn it into 60 Hz. Flags and rows without a field are passed over.
template <typename Spec, std::size_t kCount, typename Record>
void limitFields(const Spec (&specs)[kCount], Record& record, const Record& fallback) {
    for (const Spec& spec : specs) {
        if (spec.field.isMode())
            spec.field.set(record, clampToRange(spec.field.get(record), spec.range));
        else if (spec.field.isNumber() && !std::isfinite(spec.field.get(record)))
            spec.field.set(record, spec.field.get(fallback));
    }
}

} // namespace

std::span<const LoopParameterSpec> loopParameterSpecs() {
    return kLoopSpecs;
}

std::span<const GlobalParameterSpec> globalParameterSpecs() {
    return kGlobalSpecs;
}

const LoopParameterSpec& loopParameterSpec(ParameterId id) {
    // The index would answer a global id with the input-route row rather than null, so a wrong id
    // shows up only through this assertion.
    assert(isLoopParameter(id));
    return *kLoopSpecById[indexOf(id)];
}

const GlobalParameterSpec& globalParameterSpec(ParameterId id) {
    // Loop ids have a null entry in this index, so the id must be a global one before the pointer
    // is followed.
    assert(!isLoopParameter(id));
    return *kGlobalSpecById[indexOf(id)];
}

const ParameterSpec& parameterSpec(ParameterId id) {
    if (isLoopParameter(id))
        return loopParameterSpec(id);
    return globalParameterSpec(id);
}

// The host's order is not the order of the ids: RecordKeep is id 2 but has place 5. Input routes
// share a row, so the slot is added to its index, and the route of slot 3 gets 28 + 3 = 31. Takes
// loop parameters only.
int hostParameterIndex(ParameterId id) {
    return loopParameterSpec(id).host.index + (isInputRoute(id) ? inputSlotOf(id) : 0);
}

// Input routes are singled out because their row has no field, and the test for a number alone
// would call their percentages discrete. Preset and GlobalLfo have no field either, and the same
// test rightly makes them discrete.
bool isDiscrete(ParameterId id) {
    if (isLoopParameter(id))
        return !isInputRoute(id) && !loopParameterSpec(id).field.isNumber();
    return !globalParameterSpec(id).field.isNumber();
}

double loopParameterValue(const ImportLoopParams& params, ParameterId id, std::optional<int> sourceLoopNumber) {
    // Loop numbers count from 1 and the array from 0, so source loop 3 reads element 2. The number
    // is not checked against the array here; the caller must pass one that lies within it.
    if (isInputRoute(id))
        return sourceLoopNumber ? params.loopInputPercentByLoopNumber[*sourceLoopNumber - 1] : 0.0;
    // The stored hertz are turned into the nearest whole note. A frequency of zero, below zero or
    // NaN fails the comparison and shows the default's note, so hzToNote gets a usable input.
    // Because of the rounding, reading a value and writing it back can shift a frequency that lay
    // between two notes.
    if (id == BassFrequency)
        return std::nearbyint(hzToNote(params.tapeBassFrequency > 0.0
                                           ? clampTapeBassFrequencyHz(params.tapeBassFrequency)
                                           : Loop{}.tapeBassFrequency));
    return loopParameterSpec(id).field.get(params);
}

void setLoopParameterValue(ImportLoopParams& params, ParameterId id, double value,
                           std::optional<int> sourceLoopNumber) {
    // The note is converted first because the field holds hertz. It is not rounded here: a
    // fractional note is stored as such, and becomes whole only when it is read back. Modes and
    // flags are rounded by the field's own set.
    if (!isInputRoute(id))
        loopParameterSpec(id).field.set(params, id == BassFrequency ? noteToHz(value) : value);
    else if (sourceLoopNumber)
        params.loopInputPercentByLoopNumber[*sourceLoopNumber - 1] = value;
}

void limitLoopParams(ImportLoopParams& params, const ImportLoopParams& fallback) {
    // Comes before limitFields, so that a volume of minus infinity stays silence instead of
    // becoming the fallback's volume.
    limitInfiniteLevel(params.volumeDb, Volume);
    params.bufferKeepFilterCutoffHz = clampRecordKeepFilterCutoffHz(params.bufferKeepFilterCutoffHz);
    limitFields(kLoopSpecs, params, fallback);
    // The row is a plain number, which limitFields leaves unclamped. By now a NaN has been
    // replaced, and the value taken from the fallback is limited as well.
    params.inputLivePercent = limited(params.inputLivePercent, InputLive);
    // The routes are not in kLoopSpecs, so limitFields never reaches them. NaN fails the
    // comparison and becomes 0 like a negative value, and 150 becomes 100. The fallback plays no
    // part.
    for (double& percent : params.loopInputPercentByLoopNumber)
        percent = percent > 0.0 ? std::min(percent, kPercent.max) : 0.0;
}

void limitGlobalValues(RuntimeGlobalUiState& values, const RuntimeGlobalUiState& fallback) {
    // The three levels are treated before limitFields for the same reason as a loop's volume. Only
    // infinite ones change here.
    limitInfiniteLevel(values.inputDb, InputLevel);
    limitInfiniteLevel(values.dryDb, DryLevel);
    limitInfiniteLevel(values.wetDb, WetLevel);
    limitFields(kGlobalSpecs, values, fallback);
    // Follows limitFields, which has replaced any value that was not finite. Both bounds are whole
    // numbers, so rounding after the clamp cannot leave the range: 0.3 becomes 1, 120.4 becomes
    // 120 and 500 becomes 300.
    values.lengthQuantizeBpm = std::nearbyint(limited(values.lengthQuantizeBpm, QuantizeBpm));
    values.recordThresholdDb = limited(values.recordThresholdDb, RecordThreshold);
}

} // namespace vorn::control
