#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <span>
#include <string_view>

/// Forgiving reads of JSON, so that an older or hand-edited file never stops a load. A member that is missing or of
/// another kind gives the default; nothing is converted (the text "12" is no number, the number 1 is not true).
namespace session_archive_json {

/// For text from outside; void unless it is JSON in UTF-8. JUCE's own parser overruns on broken UTF-8, overflows on
/// long integers and runs out of stack on deep nesting.
juce::var parseJson(std::string_view text);

/// Void as well when the file cannot be read.
juce::var parseJsonFile(const juce::File& file);

juce::String toSingleLineJson(const juce::var& value);
juce::String toIndentedJson(const juce::var& value);

juce::var makeObjectVar(std::initializer_list<std::pair<juce::Identifier, juce::var>> members = {});

/// None unless the value is an array.
std::span<const juce::var> elementsOf(const juce::var& value);

/// The member, or void when there is none or `value` is no object. Nested objects and arrays are shared, not copied.
juce::var getObjectProperty(const juce::var& value, const juce::Identifier& name);

/// Whether the value is an integer or a floating number.
bool isNumber(const juce::var& value);

double getNumberOrDefault(const juce::var& value, const juce::Identifier& name, double fallback);
/// The number without its fraction, and limited to what an int holds.
int getIntOrDefault(const juce::var& value, const juce::Identifier& name, int fallback);
bool getBoolOrDefault(const juce::var& value, const juce::Identifier& name, bool fallback);
juce::String getStringOrDefault(const juce::var& value, const juce::Identifier& name, const juce::String& fallback);

/// Accepts only a number that is whole and fits. `out` is written only then.
bool varToUInt32Strict(const juce::var& value, std::uint32_t& out);

} // namespace session_archive_json
