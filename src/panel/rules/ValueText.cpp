/*
 * Turns parameter values into display text. valueText first scales the fractions that
 * isFractionShownAsPercent names, then picks a format by parameter, leaving the longer ones to the
 * helpers above it. Loop length and reset interval switch from time to beats while the grid is on.
 * Nothing is kept between calls.
 */
#include "panel/rules/ValueText.h"

#include "support/Pitch.h"

namespace vorn::panel {
namespace {

using enum ParameterId;
using juce::String;

constexpr const char* kSwitchNames[] = {"OFF", "ON"};
constexpr const char* kTapeStopNames[] = {"None", "Start", "Stop", "Start+Stop"};
constexpr const char* kMidiChannelNames[] = {"NONE", "ANY"};
constexpr const char* kNoteModeNames[] = {"Mellotron", "One-shot"};
constexpr const char* kRecordModeNames[] = {"Continuous", "Once"};
constexpr const char* kResolutionNames[] = {"UNQUANTIZED", "1/32", "1/16", "1/8", "1/4", "1/2", "1"};
constexpr const char* kRateScaleNames[] = {"0.1 semitone", "Major scale", "Minor scale", "Music Interval"};

String whole(double value) {
    return String(juce::roundToInt(value));
}

// Rounds the stored number to an index and then clamps it into the table, so a mode out of range
// still reads as a name: among the four tape stop names, 1.7 gives "Stop" and 9 gives
// "Start+Stop". The table must not be empty.
String nameOf(double mode, std::span<const char* const> names) {
    return names[static_cast<std::size_t>(std::clamp(juce::roundToInt(mode), 0, static_cast<int>(names.size()) - 1))];
}

String beatsText(double seconds, const BeatGrid& grid) {
    return String(grid.toBeats(seconds), 3) + " beats";
}

String lengthText(double seconds, const BeatGrid& grid) {
    if (grid.isOn())
        return beatsText(seconds, grid);
    return isShortLoop(seconds) ? whole(seconds * 1000.0) + " ms" : String(seconds, 1) + "s";
}

String resetEveryText(double seconds, const BeatGrid& grid) {
    // Tested before the grid, so a zero interval reads "Off" in beats too.
    if (seconds <= 1e-9)
        return "Off";
    return grid.isOn() ? beatsText(seconds, grid) : String(seconds, 3) + "s";
}

String rateText(double rate) {
    // log2 needs a positive number, so the rate's sign is dropped: -0.5 reads "-0.50 (-12.0 st)".
    // Near zero it would run off to minus infinity, so 0 semitones stands in.
    const double semitones = std::abs(rate) > 1e-12 ? 12.0 * std::log2(std::abs(rate)) : 0.0;
    // Half of the last digit shown: -0.04 st rounds to 0.0 and gets a plus, so "-0.0 st" does not
    // appear.
    const bool isFlat = semitones <= -0.05;
    return String(rate, 2) + " (" + (isFlat ? "-" : "+") + String(std::abs(semitones), 1) + " st)";
}

String keepFilterText(double hz) {
    if (isRecordKeepFilterBypassed(hz))
        return "All";
    // Switches just above 999 so that whole hertz stay within three digits: 999.6 reads "1.0k",
    // not "1000Hz".
    return hz > 999.0 ? String(hz / 1000.0, 1) + "k" : whole(hz) + "Hz";
}

String midiChannelText(double mode) {
    // Modes above kMidiChannelModeAny are channels counted from 1, limited by the top of the
    // range; the others are looked up by name.
    const int channel = juce::roundToInt(std::min(mode, parameterSpec(MidiChannel).range.max)) - kMidiChannelModeAny;
    return channel > 0 ? "CH " + String(channel) : nameOf(mode, kMidiChannelNames);
}

} // namespace

// ReverbInput and ReverbShimmer also show a percent sign but are not listed, because valueText
// prints their values without multiplying by 100.
bool isFractionShownAsPercent(ParameterId id) {
    return id == RecordKeep || id == RecordNew || id == ReverbSend || id == NoteSustain;
}

String valueText(ParameterId id, double value, const BeatGrid& grid) {
    if (isFractionShownAsPercent(id))
        return whole(value * 100.0) + "%";

    // clang-format off
    switch (isInputRoute(id) ? InputLive : id) {
    case Volume:              return isSilenceDb(value) ? "-inf dB" : String(value, 1) + "dB";
    case LoopLength:          return lengthText(value, grid);
    case LoopStart:           return String(value, 1) + "s";
    case Rate:                return rateText(value);
    case ResetEvery:          return resetEveryText(value, grid);
    case RecordKeepFrequency: return keepFilterText(value);
    // Held as the amount above unity: 0 reads "x1.00".
    case TapeGain:            return "x" + String(value + 1.0, 2);
    // Rounded to a whole note first, so 45.4 shows the same frequency as 45.
    case BassFrequency:       return String(noteToHz(std::nearbyint(value)), 2) + "Hz";
    case BassBoost:           return "+" + String(value, 1) + "dB";
    case RecordThreshold:     return waitsForInput(value) ? String(value, 1) + " dBFS" : "OFF";
    case QuantizeBpm:         return whole(value) + " BPM";
    case ReverbPredelay:      return String(value, 1) + "ms";
    case ReverbModFrequency:  return String(value, 2) + "Hz";
    case ReverbModDepth:      return String(value, 2) + "ms";
    case MidiChannel:         return midiChannelText(value);
    case TapeStop:            return nameOf(value, kTapeStopNames);
    case NoteMode:            return nameOf(value, kNoteModeNames);
    case RecordMode:          return nameOf(value, kRecordModeNames);
    case QuantizeResolution:  return nameOf(value, kResolutionNames);
    case RateScale:           return nameOf(value, kRateScaleNames);

    case DawSync: case RecordChain: case RecordTruncation: case GlobalLfo:
        return kSwitchNames[value >= 0.5];
    case FadeTime: case NoteAttack: case NoteDecay: case NoteRelease:
        return String(value, 2) + "s";
    case PostLowpass: case PostHighpass: case ReverbInputLowpass: case ReverbInputHighpass: case ReverbDamping:
        return String(value, 1) + "Hz";
    case InputLevel: case DryLevel: case WetLevel:
        return String(value, 1) + "dB";
    // InputLive stands here for each parameter that isInputRoute accepts.
    case NoteStart: case ResetTo: case InputLive:
        return whole(value) + "%";
    case ReverbInput: case ReverbShimmer:
        return String(value, 1) + "%";
    default:
        return String(value, 2);
    }
    // clang-format on
}

} // namespace vorn::panel
