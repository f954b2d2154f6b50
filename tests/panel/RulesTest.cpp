/*
 * These are tables of cases for the panel's rules that need no window or engine: how a value is
 * written, stepped, typed, dragged and given an LFO, and how the footer is divided. A row that
 * leaves out its globals gets the defaults, which have neither a length grid nor a rate scale.
 * Times are passed in as plain numbers, so pauses and LFO phases are tested without waiting.
 */
#include "panel/FooterLayout.h"
#include "panel/rules/DragValue.h"
#include "panel/rules/KeyRepeat.h"
#include "panel/rules/LfoRules.h"
#include "panel/rules/Stepping.h"
#include "panel/rules/TypedValue.h"
#include "panel/rules/ValueText.h"

#include <gmock/gmock.h>

namespace vorn::panel {
namespace {

using enum ParameterId;
using Global = RuntimeGlobalUiState;

// At the default tempo a beat lasts half a second, so 2.0 s are 4 beats.
constexpr Global kBars{.lengthQuantizeMode = 6}; // Two seconds each.
constexpr Global kMajor{.rateScaleMode = 1}, kMinor{.rateScaleMode = 2}, kIntervals{.rateScaleMode = 3};

// Gives the rate ratio for a number of semitones: 12 gives 2 and -12 gives 0.5. Reverse playback
// is the same ratio with a minus sign in front of it.
double pitch(double semitones) {
    return std::exp2(semitones / 12.0);
}

// Several stored values differ from what is shown. Bass frequency is a MIDI note, so 36 reads
// 65.41Hz; tape gain is an offset from 1, so 0 reads x1.00; MIDI channels come after NONE and ANY,
// so 17 reads CH 16. A rate's semitones come from its size without the sign, and 0.999 must give
// +0.0, not -0.0. A record threshold of -100 or lower is off.
TEST(ValueText, GivesEachParameterItsUnit) {
    const struct {
        ParameterId id;
        double value;
        const char* text;
        Global global{};
    } cases[] = {
        {Pan, -0.25, "-0.25"},
        {Volume, -160, "-inf dB"},
        {Volume, -159.9, "-159.9dB"},
        {RecordKeep, 0.125, "12%"},
        {LoopLength, 2.0, "2000 ms"},
        {LoopLength, 2.5, "2.5s"},
        {LoopLength, 2.0, "4.000 beats", kBars},
        {LoopStart, 10.0, "10.0s"},
        {Rate, 0.999, "1.00 (+0.0 st)"},
        {Rate, -2.0, "-2.00 (+12.0 st)"},
        {Rate, 0.5, "0.50 (-12.0 st)"},
        {Rate, 0.0, "0.00 (+0.0 st)"},
        {NoteDecay, 0.05, "0.05s"},
        {TapeStop, 3, "Start+Stop"},
        {TapeGain, 0.0, "x1.00"},
        {BassFrequency, 36, "65.41Hz"},
        {BassBoost, 6, "+6.0dB"},
        {PostLowpass, 18000, "18000.0Hz"},
        {DawSync, 1, "ON"},
        {MidiChannel, 0, "NONE"},
        {MidiChannel, 1, "ANY"},
        {MidiChannel, 17, "CH 16"},
        {NoteMode, 1, "One-shot"},
        {RecordMode, 0, "Continuous"},
        {LastInputLoop, 40, "40%"},
        {ResetEvery, 0, "Off", kBars},
        {ResetEvery, 0.25, "0.250s"},
        {ResetEvery, 0.25, "0.500 beats", kBars},
        {RecordKeepFrequency, 0, "All"},
        {RecordKeepFrequency, 999, "999Hz"},
        {RecordKeepFrequency, 1000, "1.0k"},
        {QuantizeResolution, 0, "UNQUANTIZED"},
        {QuantizeResolution, 4, "1/4"},
        {RecordThreshold, -120, "OFF"},
        {RecordThreshold, -112.5, "OFF"},
        {RecordThreshold, -100, "OFF"},
        {RecordThreshold, -99.9, "-99.9 dBFS"},
        {RecordThreshold, -40, "-40.0 dBFS"},
        {QuantizeBpm, 96, "96 BPM"},
        {WetLevel, -6, "-6.0dB"},
        {ReverbPredelay, 20, "20.0ms"},
        {ReverbModFrequency, 0.3, "0.30Hz"},
        {ReverbModDepth, 4, "4.00ms"},
        {ReverbShimmer, 150, "150.0%"},
        {RateScale, 3, "Music Interval"},
    };
    for (const auto& [id, value, text, global] : cases)
        EXPECT_EQ(valueText(id, value, BeatGrid(global)).toStdString(), text) << parameterSpec(id).label;
}

// Lengths move by 1 ms below 2 s and by 0.1 s above, so 1.999 goes to 2.0 and then to 2.1, and the
// fraction of 2.75 steps is dropped. On a grid they move from bar to bar and stop at one bar.
// Rates move by a tenth of a semitone down to 0.125, where a fast step stops, and by 0.01 from
// there through zero.
TEST(Stepping, FollowsEachParametersOwnRule) {
    // In a scale, a rate off the scale first goes to the nearest degree, or on a tie to the one in
    // the direction of travel, and then steps. So one semitone goes up by way of 2 to 4, and down
    // by way of 0 to -1. For the record keep frequency, 0 means all and lies one step above 20000,
    // so 19999 steps up to 0, and three steps down from 0 end two semitones below 20000.
    const struct {
        ParameterId id;
        // An accelerated delta of 8 still moves the bass note by one, and the post filters by one
        // semitone.
        double from, delta, to;
        Global global{};
    } cases[] = {
        {Volume, 0, -1.75, -1.75},
        {LoopLength, 1.999, 1, 2.0},
        {LoopLength, 1.999, 2.75, 2.1},
        {LoopLength, 2.05, -1, 2.0},
        {LoopLength, 2.1, -2, 1.999},
        {LoopLength, 0.005, -8, 0.005},
        {LoopLength, 4.9, 1, 6.0, kBars},
        {LoopLength, 4.9, -3, 2.0, kBars},
        {Rate, 1.0, 3, pitch(0.3)},
        {Rate, -1.0, 1, -pitch(-0.1)},
        {Rate, 4.0, 1, 4.0},
        {Rate, 0.1255, -8, 0.125},
        {Rate, 0.125, 1, pitch(-35.9)},
        {Rate, 0.125, -1, 0.12},
        {Rate, 0.01, -3, -0.02},
        {Rate, 1.0, 3, pitch(5), kMajor},
        {Rate, 1.0, -1, pitch(-1), kMajor},
        {Rate, 1.05, 1, pitch(2), kMajor},
        {Rate, pitch(1), 1, pitch(4), kMajor},
        {Rate, pitch(1), -1, pitch(-1), kMajor},
        {Rate, -1.0, -2, -pitch(3), kMinor},
        {Rate, pitch(7), 3, pitch(16), kIntervals},
        {BassFrequency, 36, 8, 37},
        {PostLowpass, 1000, -8, 1000 * pitch(-1)},
        {PostHighpass, 10, 1, 20 * pitch(1)},
        {ReverbModFrequency, 0.3, 1, 0.3 * pitch(1)},
        {RecordKeepFrequency, 1000, 2, 1000 * pitch(2)},
        {RecordKeepFrequency, 19999, 1, 0},
        {RecordKeepFrequency, 0, 1, 0},
        {RecordKeepFrequency, 0, -1, 20000},
        {RecordKeepFrequency, 0, -3, 20000 * pitch(-2)},
        {ResetEvery, 0, 1, 0.01},
        {ResetEvery, 0, 1, 2, kBars},
        {ResetEvery, 4, -1, 2, kBars},
        {ResetEvery, 2, -1, 0, kBars},
        {ResetEvery, 58, 4, 60, kBars},
        {QuantizeResolution, 1, 2.75, 3},
    };
    for (const auto& [id, from, delta, to, global] : cases)
        EXPECT_NEAR(steppedValue(id, from, delta, parameterSpec(id).range, global), to, 1e-9)
            << parameterSpec(id).label << " from " << from << " by " << delta;
}

// The steps add up to nothing but pass through zero both ways. A tiny remainder or a negative zero
// would be shown as -0.00.
TEST(Stepping, ComesBackToAPlainZero) {
    for (const ParameterId id : {Pan, Rate}) {
        double value = 0.0;
        for (const double delta : {1, 1, 1, -1, -1, -1, -1, 1})
            value = steppedValue(id, value, delta, parameterSpec(id).range, {});
        // Compares the beginning alone, since a rate has its semitones after the number.
        EXPECT_THAT(valueText(id, value, BeatGrid({})).toStdString(), testing::StartsWith("0.00"));
    }
}

TEST(KeyRepeat, GrowsToEightStepsAndStartsAgainAfterAPauseOrAnotherKey) {
    constexpr int kUp = 1, kDown = 0, kQ = 3;
    KeyRepeat repeat;
    double now = 5.0;
    // The factor grows by 0.25 with each repeat, so it reaches 8 at count 28 and stays there for
    // the rest of the 40.
    for (int count = 0; count < 40; ++count)
        EXPECT_EQ(repeat.applyKeyRepeatAcceleration(1, kUp, now += 0.03), std::min(1.0 + 0.25 * count, 8.0));
    EXPECT_EQ(repeat.applyKeyRepeatAcceleration(1, kQ, now += 0.03), 1.0) << "the same direction on another key";
    EXPECT_EQ(repeat.applyKeyRepeatAcceleration(1, kUp, now += 0.03), 1.0);
    EXPECT_EQ(repeat.applyKeyRepeatAcceleration(-1, kDown, now += 0.03), -1.0);
    // A gap of 0.15 s still continues the run, while 0.17 s starts it again at one step.
    EXPECT_EQ(repeat.applyKeyRepeatAcceleration(-1, kDown, now += 0.15), -1.25);
    EXPECT_EQ(repeat.applyKeyRepeatAcceleration(-1, kDown, now += 0.17), -1.0);
}

// The start value decides the unit: a length of 1.5 s opens as 1500, so 800 means milliseconds,
// but 2.5 s opens as 2.5, so 800 means seconds. On the grid the result goes to the nearest bar: 7
// beats are 3.5 s and become 4.0, and 1.8 beats are 0.9 s and become 0.
TEST(TypedValue, IsReadInTheUnitThatTheFieldOpenedWith) {
    const struct {
        ParameterId id;
        double start;
        const char* opensWith;
        const char* typed;
        // Empty where the text is refused, as for a fraction, a decimal comma, a number too large
        // for a double, or a bass frequency of 0, which has no note.
        std::optional<double> value;
        Global global{};
    } cases[] = {
        {RecordKeep, 1.0, "100", "50%", 0.5},
        {ResetTo, 50, "50", " 25 ", 25},
        {Volume, -0.01, "0", "+3 dB", 3},
        {Pan, 0.126, "0.13", "-.5", -0.5},
        {LoopLength, 1.5, "1500", "800", 0.8},
        {LoopLength, 2.5, "2.5", "800", 800},
        {LoopLength, 2.0, "4", "7 beats", 4.0, kBars},
        {ResetEvery, 0, "0", "1.8", 0.0, kBars},
        {ResetEvery, 4, "8", "2.2", 2.0, kBars},
        {TapeGain, 0, "1", "X 1.5", 0.5},
        {BassFrequency, 36, "65.406", "261.63Hz", 60},
        {BassFrequency, 36, "65.406", "0", {}},
        {RecordKeepFrequency, 0, "all", "1e3", 1000},
        {RecordKeepFrequency, 440.5, "440.5", " ALL", 0},
        {Rate, 1, "1", "x2", {}},
        {Rate, 1, "1", "1/4", {}},
        {Rate, 1, "1", "1,5", {}},
        {Rate, 1, "1", "nan", {}},
        {Rate, 1, "1", "1e999", {}},
        {Rate, 1, "1", "", {}},
    };
    for (const auto& [id, start, opensWith, typed, value, global] : cases) {
        SCOPED_TRACE(std::string(parameterSpec(id).label) + ": " + typed);
        EXPECT_EQ(editableText(id, start, BeatGrid(global)).toStdString(), opensWith);
        EXPECT_EQ(typedValue(id, typed, start, BeatGrid(global)), value);
    }
}

// Height runs from 0 at the top to 1 at the bottom. Below the middle, volume follows the
// amplitude, so 0.75 is half the gain, or -6.0206 dB. Rate is 4 - 8 * height, but is held at 1
// close to it and eased beside it: 0.373 would give 1.016 and gives 1.
TEST(DragValue, FollowsEachParametersCurve) {
    const struct {
        ParameterId id;
        double height, value;
        // Built from the id above it, so it has to be declared after it. A full length range
        // spends the upper 0.7 of the height on 60 down to 2 s and the rest on what is below; a
        // range that ends at 1.005 s, or a grid, makes it a straight line.
        ParameterRange range = parameterSpec(id).range;
        Global global{};
    } cases[] = {
        {Pan, 0.25, 0.5},
        {Volume, 0.25, 6},
        {Volume, 0.75, -6.0206},
        {Volume, 1, -160},
        {Rate, 0.373, 1},
        {Rate, (4 - 1.09) / 8, 1 + 0.09 * 0.64},
        {Rate, 0.25, 2},
        {LoopLength, 0.35, 31},
        {LoopLength, 0.7, 2},
        {LoopLength, 0.9, 0.67},
        {LoopLength, 0.5, 0.505, {0.005, 1.005}},
        {LoopLength, 0.5, 30.0025, {0.005, 60}, kBars},
    };
    for (const auto& [id, height, value, range, global] : cases)
        EXPECT_NEAR(draggedValue(id, height, range, BeatGrid(global)), value, 1e-4)
            << parameterSpec(id).label << " at " << height;
}

constexpr double kNow = 1234.5;

// The swing is a tenth of the range to either side for the reverb send, cut off at the range's
// ends: 0.0 gives 0.0 to 0.1. A rate swings by a tenth of a semitone, but at 0, which has no
// semitones, by a tenth of its range. A length swings from its value up to the longest.
TEST(LfoRules, AFirstLfoSwingsSlowlyAroundTheValueAndStartsFromIt) {
    const struct {
        ParameterId id;
        double value, min, max;
    } cases[] = {
        {ReverbSend, 0.5, 0.4, 0.6},          {ReverbSend, 0.0, 0.0, 0.1}, {Volume, -6, -9.6, -2.4},
        {Rate, -2, -2.0116, -1.9885},         {Rate, 0, -0.8, 0.8},        {LoopLength, 5, 5, 60},
        {ReverbInputHighpass, 500, 400, 600},
    };
    juce::Random random;
    for (const auto& [id, value, min, max] : cases) {
        SCOPED_TRACE(parameterSpec(id).label);
        RuntimeLfoSlot lfo;
        // The slot is changed in place, which is why the checks below read the local one.
        switchLfoOn({id, value, parameterSpec(id).range, lfo}, kNow, random);
        EXPECT_NEAR(lfo.min, min, 1e-4);
        EXPECT_NEAR(lfo.max, max, 1e-4);
        // The period is drawn at random between 20 and 40 s.
        EXPECT_NEAR(lfo.period, 30.0, 10.0);
        EXPECT_NEAR(lfo.valueAt(kNow), value, 1e-9);
    }
}

// A step is 0.05 for the reverb send's ends and 0.1 s for the period, which stays within 0.1 to
// 120 s. An end that is moved past the other takes it along: 0.6 less six steps is 0.3, below the
// minimum of 0.4, so both become 0.3.
TEST(LfoRules, AnEditStaysInRangeAndLetsTheValueGoOnFalling) {
    using enum LfoAdjustTarget;
    const struct {
        LfoAdjustTarget target;
        double delta, min, max, period;
    } cases[] = {
        {Max, 2, 0.4, 0.7, 10},      {Max, 100, 0.4, 1, 10},        {Min, -1, 0.35, 0.6, 10},
        {Period, 5, 0.4, 0.6, 10.5}, {Period, -999, 0.4, 0.6, 0.1}, {Period, 9999, 0.4, 0.6, 120},
        {Max, -6, 0.3, 0.3, 10},     {Min, 6, 0.7, 0.7, 10},
    };
    for (const auto& [target, delta, min, max, period] : cases) {
        SCOPED_TRACE(delta);
        RuntimeLfoSlot lfo{true, true, 0.4, 0.6, 10.0};
        // An angle of 3.0 is just short of pi, where the swing is on its way down.
        lfo.setAngleAt(kNow, 3.0);
        const double value = lfo.valueAt(kNow);
        adjustLfo({ReverbSend, value, {0, 1}, lfo}, target, delta, kNow);
        EXPECT_NEAR(lfo.min, min, 1e-9);
        EXPECT_NEAR(lfo.max, max, 1e-9);
        EXPECT_NEAR(lfo.period, period, 1e-9);
        // Without a swing there is no phase that could give the old value or a direction.
        if (min < max) {
            EXPECT_NEAR(lfo.valueAt(kNow), value, 1e-9);
            EXPECT_LT(lfo.valueAt(kNow + 0.001), value);
        }
    }
}

TEST(LfoRules, AResumedLfoWithoutASwingGetsOneStep) {
    // Both ends are equal, so the value would stand still; the upper end is raised by one step of
    // 1 dB.
    RuntimeLfoSlot lfo{false, true, -6.0, -6.0, 10.0};
    resumeLfo({Volume, -6.0, parameterSpec(Volume).range, lfo}, kNow);
    EXPECT_EQ(lfo.max, -5.0);
    EXPECT_NEAR(lfo.valueAt(kNow), -6.0, 1e-9);
}

// After margins of 8 at the sides, 824 are left of 840. The outer columns get a third rounded
// down, 274, and the middle one the remaining 276. The value line ends at 756, 4 above the bottom.
TEST(FooterLayout, SplitsTheBottomBandInThree) {
    const auto text = [](juce::Rectangle<int> area) { return area.toString().toStdString(); };
    const FooterTextLayout layout = computeFooterTextLayout(840, 760, "Pan\n0.00");
    EXPECT_EQ(text(layout.leftColumn), "8 594 274 162");
    EXPECT_EQ(text(layout.middleColumn), "282 594 276 162");
    EXPECT_EQ(text(layout.valueLineBounds), "558 732 274 24");
    EXPECT_EQ(layout.lines, juce::StringArray("Pan", "0.00"));
    EXPECT_EQ(text(*footerWaveformArea(layout.middleColumn, false)), "292 707 256 20");
    // The tall waveform has the same bottom edge as the low one, 727, and grows upwards.
    EXPECT_EQ(text(*footerWaveformArea(layout.middleColumn, true)), "292 527 256 200");
    EXPECT_EQ(text(dropStatusBand(840)), "100 50 640 32");

    const FooterTextLayout tiny = computeFooterTextLayout(121, 20);
    EXPECT_EQ(text(tiny.valueLineBounds), "78 4 35 12");
    // A window this low has no room for a waveform, so there is no area at all.
    EXPECT_FALSE(footerWaveformArea(tiny.middleColumn, false));
}

} // namespace
} // namespace vorn::panel
