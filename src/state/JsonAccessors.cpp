#include "state/JsonAccessors.h"

#include <cmath>
#include <limits>

namespace session_archive_json {

juce::var makeObjectVar() {
    return new juce::DynamicObject();
}

juce::var getObjectProperty(const juce::var& value, const juce::Identifier& name) {
    return value[name];
}

bool isNumber(const juce::var& value) {
    return value.isInt() || value.isInt64() || value.isDouble();
}

double getNumberOrDefault(const juce::var& value, const juce::Identifier& name, double fallback) {
    const auto& member = value[name];
    return isNumber(member) ? static_cast<double>(member) : fallback;
}

bool getBoolOrDefault(const juce::var& value, const juce::Identifier& name, bool fallback) {
    const auto& member = value[name];
    return member.isBool() ? static_cast<bool>(member) : fallback;
}

juce::String getStringOrDefault(const juce::var& value, const juce::Identifier& name, const juce::String& fallback) {
    const auto& member = value[name];
    return member.isString() ? member.toString() : fallback;
}

bool varToUInt32Strict(const juce::var& value, std::uint32_t& out) {
    if (!isNumber(value))
        return false;

    const auto number = static_cast<double>(value);
    const bool fits = number >= 0.0 && number <= std::numeric_limits<std::uint32_t>::max();
    if (!fits || std::floor(number) != number)
        return false;

    out = static_cast<std::uint32_t>(number);
    return true;
}

} // namespace session_archive_json
