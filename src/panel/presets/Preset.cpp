/*
 * Converts presets to and from JSON and makes the default that a slot starts with. Reading checks
 * the shape of the whole entry first and then lays the stored values over that default, so a
 * preset with missing values is completed, while one of the wrong shape is refused. Global values
 * and loop parameters go through the shared parameter functions in their preset format.
 */
#include "panel/presets/Preset.h"

#include "state/JsonAccessors.h"
#include "state/ParameterJson.h"

namespace vorn::panel {
namespace {

using namespace session_archive_json;
using enum control::ParameterId;

constexpr const char* kNameKey = "name";
constexpr const char* kGlobalKey = "global";
constexpr const char* kLoopsKey = "loops";
constexpr const char* kAllocationKey = "allocation_seconds";

bool isJsonObject(const juce::var& value) {
    return value.getDynamicObject() != nullptr;
}

juce::var globalToJson(const RuntimeGlobalUiState& values) {
    juce::var json = makeObjectVar();
    // Fixes the order of these keys in the file before the values are written.
    reserveGlobalKeys(*json.getDynamicObject(),
                      {QuantizeResolution, RateScale, RecordChain, RecordTruncation, RecordThreshold, QuantizeBpm},
                      JsonFormat::Preset);
    writeGlobalValues(*json.getDynamicObject(), values, JsonFormat::Preset);
    return json;
}

juce::var loopToJson(const PresetLoopState& loop) {
    const juce::var json = makeObjectVar({{kAllocationKey, loop.allocationSeconds}});
    writeLoopParams(*json.getDynamicObject(), loop.loopParams, JsonFormat::Preset);
    return json;
}

PresetLoopState loopFromJson(const juce::var& json) {
    const double seconds = getNumberOrDefault(json, kAllocationKey, kDefaultLoopLengthSeconds);
    // A length that is missing, zero or negative becomes the default, so the buffer's length is
    // positive. Missing parameters take the defaults of `ImportLoopParams`, not those of a new
    // loop.
    return {seconds > 0.0 ? seconds : kDefaultLoopLengthSeconds, readLoopParams(json, {}, JsonFormat::Preset)};
}

} // namespace

juce::String defaultPresetNameForIndex(int index) {
    // Slot 9 gives "Preset 10", and an index below 0 still gives "Preset 01".
    return juce::String::formatted("Preset %02d", std::max(index + 1, 1));
}

PresetEntry defaultPreset(int index) {
    // Global values that are not named here keep the defaults of their own type.
    return {.name = defaultPresetNameForIndex(index),
            .global = {.reverbInputLowpassHz = 18000.0,
                       .reverbInputHighpassHz = 20.0,
                       .reverbModFrequencyHz = 0.7,
                       .reverbModDepthMs = 8.0},
            .loops = {{.loopParams = newLoopParamsAt(0)}}};
}

juce::var presetToJson(const PresetEntry& preset) {
    juce::Array<juce::var> loops;
    for (const PresetLoopState& loop : preset.loops)
        loops.add(loopToJson(loop));
    return makeObjectVar({{kNameKey, preset.name}, {kGlobalKey, globalToJson(preset.global)}, {kLoopsKey, loops}});
}

std::optional<PresetEntry> presetFromJson(const juce::var& json, int index) {
    const juce::var global = getObjectProperty(json, kGlobalKey);
    const juce::var loops = getObjectProperty(json, kLoopsKey);
    // The array check has to come before its elements are looked at. An empty array passes, and a
    // missing name is no reason to refuse.
    if (!isJsonObject(global) || !loops.isArray() || !std::ranges::all_of(elementsOf(loops), isJsonObject))
        return std::nullopt;

    PresetEntry preset = defaultPreset(index);
    preset.name = getStringOrDefault(json, kNameKey, preset.name);
    preset.global = readGlobalValues(global, preset.global, JsonFormat::Preset);
    // The default's single loop goes only if stored ones replace it, so a preset that was read has
    // at least one loop.
    if (loops.size() > 0)
        preset.loops.clear();
    for (const juce::var& loop : elementsOf(loops))
        preset.loops.push_back(loopFromJson(loop));
    return preset;
}

} // namespace vorn::panel
