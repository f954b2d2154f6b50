/*
 * Moves loop parameters and global values between their records and JSON objects, driven by the
 * tables of parameter specs. One template writes a record and another reads it, and both ask the
 * spec for the key of the chosen format, so one row serves every format. The input percentages are
 * an array and are handled apart from the table. Reading starts from the defaults, overlays what
 * the object holds, and limits the result last.
 */
#include "state/ParameterJson.h"

#include "state/JsonAccessors.h"

namespace vorn {
namespace {

using namespace session_archive_json;

const char* keyIn(const control::JsonKeys& keys, JsonFormat format) {
    if (format == JsonFormat::ControlState)
        return keys.controlState;
    return format == JsonFormat::Archive ? keys.archive : keys.preset;
}

const char* inputPercentsKey(JsonFormat format) {
    // The array of input percentages goes by the keys of the FirstInputLoop row, in writing and
    // reading alike.
    return keyIn(control::loopParameterSpec(control::ParameterId::FirstInputLoop).keys, format);
}

template <typename Spec, typename Record>
void writeFields(juce::DynamicObject& object, std::span<const Spec> specs, const Record& record, JsonFormat format) {
    for (const Spec& spec : specs) {
        // Fields pass through as doubles, so the kind decides the JSON type: a mode becomes an
        // integer, a flag true or false. A spec of none of these kinds writes nothing.
        if (spec.field.isNumber())
            object.setProperty(keyIn(spec.keys, format), spec.field.get(record));
        else if (spec.field.isMode())
            object.setProperty(keyIn(spec.keys, format), static_cast<int>(spec.field.get(record)));
        else if (spec.field.isFlag())
            object.setProperty(keyIn(spec.keys, format), spec.field.get(record) != 0.0);
    }
}

template <typename Spec, typename Record>
Record readFields(const juce::var& object, std::span<const Spec> specs, Record record, JsonFormat format) {
    for (const Spec& spec : specs) {
        if (!spec.field.exists())
            continue;
        const juce::Identifier key = keyIn(spec.keys, format);
        // `record` came in as a copy of the defaults, so a field not yet set still holds its
        // fallback.
        const double fallback = spec.field.get(record);
        const double value = spec.field.isFlag() ? getBoolOrDefault(object, key, fallback != 0.0)
                                                 : getNumberOrDefault(object, key, fallback);
        // A mode stored as 2.9 is read as 2.
        spec.field.set(record, spec.field.isMode() ? std::trunc(value) : value);
    }
    return record;
}

} // namespace

void writeLoopParams(juce::DynamicObject& object, const ImportLoopParams& params, JsonFormat format) {
    writeFields(object, control::loopParameterSpecs(), params, format);
    juce::Array<juce::var> percents;
    for (const double percent : params.loopInputPercentByLoopNumber)
        percents.add(percent);
    object.setProperty(inputPercentsKey(format), percents);
}

void writeGlobalValues(juce::DynamicObject& object, const RuntimeGlobalUiState& values, JsonFormat format) {
    writeFields(object, control::globalParameterSpecs(), values, format);
}

void reserveGlobalKeys(juce::DynamicObject& object, std::initializer_list<control::ParameterId> ids,
                       JsonFormat format) {
    // The void value only claims the position: setting a key that is already there replaces its
    // value in place.
    for (const control::ParameterId id : ids)
        object.setProperty(keyIn(globalParameterSpec(id).keys, format), {});
}

ImportLoopParams readLoopParams(const juce::var& object, const ImportLoopParams& defaults, JsonFormat format) {
    ImportLoopParams params = readFields(object, control::loopParameterSpecs(), defaults, format);
    const juce::var percents = getObjectProperty(object, inputPercentsKey(format));
    // Without an array the size is 0 and every default stays. A shorter array leaves the later
    // loops at their defaults, and elements past kMaxLoops are ignored.
    for (int index = 0; index < std::min(percents.size(), kMaxLoops); ++index)
        if (isNumber(percents[index]))
            params.loopInputPercentByLoopNumber[static_cast<std::size_t>(index)] = percents[index];
    control::limitLoopParams(params, defaults);
    return params;
}

RuntimeGlobalUiState readGlobalValues(const juce::var& object, const RuntimeGlobalUiState& defaults,
                                      JsonFormat format) {
    RuntimeGlobalUiState values = readFields(object, control::globalParameterSpecs(), defaults, format);
    control::limitGlobalValues(values, defaults);
    return values;
}

} // namespace vorn
