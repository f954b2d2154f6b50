/*
 * Converts between a held value and the text of an edit field. editableText and typedValue mirror
 * each other: percent, milliseconds, beats, the bass note's hertz and the tape gain's offset of 1
 * are applied in one and undone in the other. A conversion added to inTypedUnit therefore needs
 * its counterpart in fromTypedUnit. Text that cannot be read gives nullopt, and the parameter's
 * range is not applied here.
 */
#include "panel/rules/TypedValue.h"

#include "panel/rules/ValueText.h"
#include "support/Pitch.h"

#include <charconv>

namespace vorn::panel {
namespace {

using enum ParameterId;

constexpr int kMostDecimals = 6;
constexpr int kConvertedDecimals = 3;
constexpr const char* kNoKeepFilter = "all";

int decimalsOfStep(double step) {
    int decimals = 1;
    // A step of 0.05 needs two decimals: times 10 it is 0.5, times 100 it is the whole number 5.
    while (decimals < kMostDecimals && std::abs(std::remainder(step * std::pow(10.0, decimals), 1.0)) > 1e-9)
        ++decimals;
    return decimals;
}

bool mayBeInUnit(char c) {
    // Digits and points are not among them, so "12 dB" passes and "1.2.3" does not.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view(" %/_").find(c) != std::string_view::npos;
}

/// For the parameters that are typed in another unit than they are held in, or more finely than they step.
std::optional<double> inTypedUnit(ParameterId id, double value, const BeatGrid& grid) {
    switch (id) {
    case LoopLength:
        return grid.isOn() ? grid.toBeats(value) : isShortLoop(value) ? value * 1000.0 : value;
    case ResetEvery:
        return grid.isOn() ? grid.toBeats(value) : value;
    case TapeGain:
        return value + 1.0;
    case BassFrequency:
        return noteToHz(std::nearbyint(value));
    case RecordKeepFrequency:
        return value;
    default:
        return std::nullopt;
    }
}

std::optional<double> fromTypedUnit(ParameterId id, double number, double startValue, const BeatGrid& grid) {
    switch (id) {
    case LoopLength:
        if (grid.isOn())
            return grid.quantizeLengthSeconds(grid.toSeconds(number));
        // The start value sets the unit: from 1.5 s, "3000" means 3 s; from 5 s, "3" does.
        return isShortLoop(startValue) ? number / 1000.0 : number;
    case ResetEvery:
        return grid.isOn() ? grid.quantizeResetEverySeconds(grid.toSeconds(number)) : number;
    case TapeGain:
        return number - 1.0;
    case BassFrequency:
        // Zero and negative frequencies have no note.
        return number > 0.0 ? std::optional(std::nearbyint(hzToNote(number))) : std::nullopt;
    default:
        return isFractionShownAsPercent(id) ? number / 100.0 : number;
    }
}

} // namespace

juce::String editableText(ParameterId id, double value, const BeatGrid& grid) {
    if (id == RecordKeepFrequency && isRecordKeepFilterBypassed(value))
        return kNoKeepFilter;
    if (isFractionShownAsPercent(id))
        return formatEditableNumber(value * 100.0, 2);
    if (const std::optional<double> converted = inTypedUnit(id, value, grid))
        return formatEditableNumber(*converted, kConvertedDecimals);
    return formatEditableNumber(value, decimalsOfStep(parameterSpec(id).step));
}

std::optional<double> typedValue(ParameterId id, const juce::String& text, double startValue, const BeatGrid& grid) {
    if (id == RecordKeepFrequency && text.trim().equalsIgnoreCase(kNoKeepFilter))
        return 0.0;
    const std::optional<double> number = parseLooseNumericValue(text, id == TapeGain);
    return number ? fromTypedUnit(id, *number, startValue, grid) : std::nullopt;
}

std::optional<double> parseLooseNumericValue(const juce::String& text, bool allowLeadingX) {
    juce::String trimmed = text.trim();
    if (allowLeadingX && trimmed.startsWithIgnoreCase("x"))
        trimmed = trimmed.substring(1).trim();
    // from_chars takes no plus sign, so it is removed; "+-5" keeps it and is rejected.
    if (trimmed.startsWith("+") && !trimmed.startsWith("+-"))
        trimmed = trimmed.substring(1);

    // Not strtod: a host may have set a locale whose decimal mark is not the point that the field shows.
    const std::string_view characters = trimmed.toRawUTF8();
    // The view points into `trimmed`, which must not change from here on.
    double number = 0.0;
    const auto [unit, error] = std::from_chars(characters.begin(), characters.end(), number);
    // Empty text sets `error`, but the words for infinity and NaN are read as numbers, so both
    // checks are needed.
    if (error != std::errc() || !std::isfinite(number) || !std::all_of(unit, characters.end(), mayBeInUnit))
        return std::nullopt;
    return number;
}

juce::String formatEditableNumber(double value, int decimals) {
    // At least one decimal guarantees a point, which stops the trimming of zeros; without it 100
    // would become 1.
    const juce::String text =
        juce::String(value, std::clamp(decimals, 1, kMostDecimals)).trimCharactersAtEnd("0").trimCharactersAtEnd(".");
    // A small negative value, such as -0.001 at two decimals, is trimmed to "-0".
    return text == "-0" ? "0" : text;
}

} // namespace vorn::panel
