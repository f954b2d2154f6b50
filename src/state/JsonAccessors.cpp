/*
 * Parses JSON text with nlohmann's parser into juce::var trees, writes such trees back with JUCE,
 * and reads members with type checks. Malformed text becomes a void var rather than an exception,
 * and the getters with a default answer it with the caller's fallback, as they do a missing
 * member.
 */
#include "state/JsonAccessors.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace session_archive_json {
namespace {

using Json = nlohmann::ordered_json;

// Bounds the recursion of toVar() on deeply nested input.
constexpr int kMaxDepth = 64;

juce::var toVar(const Json& json) {
    if (json.is_object()) {
        const juce::var object = makeObjectVar();
        // Members with an empty name are skipped, because a juce::Identifier must not be empty.
        for (const auto& [key, member] : json.items())
            if (const juce::String name(key); name.isNotEmpty())
                object.getDynamicObject()->setProperty(name, toVar(member));
        return object;
    }
    if (json.is_array()) {
        juce::Array<juce::var> elements;
        for (const Json& element : json)
            elements.add(toVar(element));
        return elements;
    }
    if (json.is_string())
        return juce::String(json.get<std::string>());
    if (json.is_boolean())
        return json.get<bool>();
    // Compared as a double, so the test itself cannot overflow. Integers beyond the limit go on as
    // doubles, as 3000000000 does.
    if (json.is_number_integer() && std::abs(json.get<double>()) <= std::numeric_limits<int>::max())
        return json.get<int>();
    return json.is_number() ? juce::var(json.get<double>()) : juce::var();
}

/// Written with sixteen digits, the very largest doubles round up to a number that no longer parses.
void limitNumbers(juce::var& value) {
    // The largest double, 1.7976931348623157e308, would come out as 1.797693134862316e308, which
    // is out of range, so 1e308 is written instead. Infinities and NaN are left as they are.
    constexpr double kLargest = 1e308;
    if (juce::DynamicObject* object = value.getDynamicObject()) {
        for (int index = 0; index < object->getProperties().size(); ++index)
            limitNumbers(*object->getProperties().getVarPointerAt(index));
    } else if (juce::Array<juce::var>* elements = value.getArray()) {
        std::ranges::for_each(*elements, limitNumbers);
    } else if (value.isDouble() && std::isfinite(static_cast<double>(value))) {
        value = std::clamp<double>(value, -kLargest, kLargest);
    }
}

juce::String toJson(const juce::var& value, bool onOneLine) {
    // Copying a var shares its objects, so without a deep clone the limiting would change the
    // caller's data.
    juce::var copy = value.clone();
    limitNumbers(copy);
    return juce::JSON::toString(copy, onOneLine);
}

} // namespace

juce::var parseJson(std::string_view text) {
    // Values nested too deep are dropped while the rest is kept. The final false turns exceptions
    // off, and toVar() maps the discarded result of a failed parse to a void var.
    const auto isShallow = [](int depth, Json::parse_event_t, Json&) { return depth <= kMaxDepth; };
    return toVar(Json::parse(text, isShallow, false));
}

juce::var parseJsonFile(const juce::File& file) {
    juce::MemoryBlock bytes;
    return file.loadFileAsData(bytes) ? parseJson({bytes.begin(), bytes.getSize()}) : juce::var();
}

juce::String toSingleLineJson(const juce::var& value) {
    return toJson(value, true);
}

juce::String toIndentedJson(const juce::var& value) {
    return toJson(value, false);
}

juce::var makeObjectVar(std::initializer_list<std::pair<juce::Identifier, juce::var>> members) {
    const juce::var object = new juce::DynamicObject();
    for (const auto& [name, member] : members)
        object.getDynamicObject()->setProperty(name, member);
    return object;
}

// A view into the array inside `value`, which must outlive it unchanged; a non-array gives an
// empty span.
std::span<const juce::var> elementsOf(const juce::var& value) {
    const juce::Array<juce::var>* array = value.getArray();
    return array ? std::span(array->begin(), array->end()) : std::span<const juce::var>();
}

juce::var getObjectProperty(const juce::var& value, const juce::Identifier& name) {
    return value[name];
}

// Booleans and numeric strings are refused, though juce::var would convert them.
bool isNumber(const juce::var& value) {
    return value.isInt() || value.isInt64() || value.isDouble();
}

double getNumberOrDefault(const juce::var& value, const juce::Identifier& name, double fallback) {
    const auto& member = value[name];
    return isNumber(member) ? static_cast<double>(member) : fallback;
}

int getIntOrDefault(const juce::var& value, const juce::Identifier& name, int fallback) {
    using Limits = std::numeric_limits<int>;
    const double number = getNumberOrDefault(value, name, fallback);
    // Clamped before the cast, which is undefined out of range: 3e9 gives 2147483647, and 2.9 is
    // cut to 2. A clamp does not catch NaN, hence its own test.
    return std::isnan(number) ? fallback : static_cast<int>(std::clamp<double>(number, Limits::min(), Limits::max()));
}

bool getBoolOrDefault(const juce::var& value, const juce::Identifier& name, bool fallback) {
    const auto& member = value[name];
    return member.isBool() ? static_cast<bool>(member) : fallback;
}

juce::String getStringOrDefault(const juce::var& value, const juce::Identifier& name, const juce::String& fallback) {
    const auto& member = value[name];
    return member.isString() ? member.toString() : fallback;
}

// Takes whole numbers from 0 to 4294967295, also when stored as a double such as 5.0; -1, 2.5 and
// NaN are refused. On failure `out` is untouched.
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
