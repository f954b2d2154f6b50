/*
 * Saves the control state as indented JSON and lays a saved document over a state that already
 * exists. Reading neither adds nor removes loops: each stored loop is matched to a present one and
 * dropped if there is none. Parameters are read with the present values as their starting point,
 * whereas LFOs are reset before the stored ones are applied. The schema version matters only to
 * the global part, where it decides how LFO indices are renumbered. The active loop is returned to
 * the caller and not set in the state.
 */
#include "state/ControlStateDocument.h"

#include "state/JsonAccessors.h"
#include "state/ParameterJson.h"

namespace vorn {
namespace {

using namespace session_archive_json;

// A higher version needs another entry in the table below, which is indexed by version minus one.
// The last entry follows the current count, so the count of the outgoing version has to be written
// down as a number first.
constexpr int kSchemaVersion = 5;

/// The global parameters are numbered after a loop's, of which there have been more with each schema.
constexpr int kLoopParameterCountBySchema[] = {28, 43, 45, 46, control::kLoopParameterCount};

// In schema 2 a loop had 43 parameters, so index 45 is the third global one and becomes
// kLoopParameterCount + 2. Indices below the first global one stay as they are, including the -1
// that stands for a missing index. Versions outside 1 to 5 are clamped to the nearest. The sum is
// done in 64 bits, so a huge stored index cannot overflow.
std::int64_t migratedGlobalIndex(int index, int schema) {
    const int firstGlobal = kLoopParameterCountBySchema[std::clamp(schema, 1, kSchemaVersion) - 1];
    return index < firstGlobal ? index : std::int64_t{index} - firstGlobal + std::int64_t{control::kLoopParameterCount};
}

juce::var writeLfos(std::span<const RuntimeLfoSlot> lfos) {
    juce::Array<juce::var> array;
    for (int index = 0; const RuntimeLfoSlot& lfo : lfos) {
        // Slots that were never used are left out, so an entry's place in the array says nothing
        // and its index is stored with it. Slots 0 and 7 in use give two entries, with indices 0
        // and 7.
        if (lfo.enabled || lfo.initialized)
            array.add(makeObjectVar({{"index", index},
                                     {"enabled", lfo.enabled},
                                     {"initialized", lfo.initialized},
                                     {"min", lfo.min},
                                     {"max", lfo.max},
                                     {"period", lfo.period},
                                     {"phase", lfo.phase}}));
        // Outside the condition, so that skipped slots are counted too.
        ++index;
    }
    return array;
}

/// A loop's LFOs have never moved, and are read as of the current schema.
void readLfos(const juce::var& owner, std::span<RuntimeLfoSlot> lfos, int schema = kSchemaVersion) {
    const RuntimeLfoSlot defaults;
    // Needed because the writer omits unused slots: without it, an LFO that is absent from the
    // document would keep running with its old settings.
    std::ranges::fill(lfos, defaults);
    for (const juce::var& stored : elementsOf(owner["lfos"])) {
        const std::int64_t index = migratedGlobalIndex(getIntOrDefault(stored, "index", -1), schema);
        // Drops entries with a missing or unknown index. If two share one, the later wins. A key
        // that is missing takes the default, not the slot's previous value.
        if (index >= 0 && index < std::ssize(lfos))
            lfos[static_cast<std::size_t>(index)] = {.enabled = getBoolOrDefault(stored, "enabled", defaults.enabled),
                                                     .initialized =
                                                         getBoolOrDefault(stored, "initialized", defaults.initialized),
                                                     .min = getNumberOrDefault(stored, "min", defaults.min),
                                                     .max = getNumberOrDefault(stored, "max", defaults.max),
                                                     .period = getNumberOrDefault(stored, "period", defaults.period),
                                                     .phase = getNumberOrDefault(stored, "phase", defaults.phase)};
    }
}

juce::var writeGlobal(const RuntimeGlobalControlState& global) {
    const juce::var object = makeObjectVar();
    // A var refers to its object rather than containing it, so properties set this way show up in
    // `object` although that is const.
    writeGlobalValues(*object.getDynamicObject(), global.values, JsonFormat::ControlState);
    object.getDynamicObject()->setProperty("lfos", writeLfos(global.lfos));
    return object;
}

void readGlobal(const juce::var& object, int schema, RuntimeGlobalControlState& global) {
    // Documents from before there were rate scales were made without one.
    global.values.rateScaleMode = 0;
    // Takes the present values as input, so the reset of the scale mode has to come before it.
    global.values = readGlobalValues(object, global.values, JsonFormat::ControlState);
    // Rounds the tempo to a whole number, so a stored 119.6 becomes 120. Without the key, the
    // value that is there already is rounded.
    global.values.lengthQuantizeBpm =
        std::round(getNumberOrDefault(object, "lengthQuantizeBpm", global.values.lengthQuantizeBpm));
    readLfos(object, global.lfos, schema);
}

juce::var writeLoop(const LoopControlEntry& loop) {
    const juce::var object = makeObjectVar({{"loopNumber", loop.loopNumber}});
    writeLoopParams(*object.getDynamicObject(), loop.state.params, JsonFormat::ControlState);
    object.getDynamicObject()->setProperty("lfos", writeLfos(loop.state.lfos));
    return object;
}

// The number goes first, since it still finds the loop when the order has changed. The position
// serves documents without numbers, and also numbers that no loop has: an unknown 7 in second
// place gives the second loop. Null if the position is out of range as well.
LoopControlEntry* findLoop(LoopList<LoopControlEntry>& loops, int number, int position) {
    if (LoopControlEntry* numbered = loops.findByNumber(number))
        return numbered;
    return position >= 0 && position < std::ssize(loops) ? loops.begin() + position : nullptr;
}

} // namespace

juce::String writeControlStateToJson(const PublishedControlState& state) {
    // A handle that is no longer in the list counts as no active loop, and both keys below are
    // then -1.
    const LoopControlEntry* active = state.activeLoop ? state.loops.find(*state.activeLoop) : nullptr;
    juce::Array<juce::var> loops;
    for (const LoopControlEntry& loop : state.loops)
        loops.add(writeLoop(loop));
    return toIndentedJson(
        makeObjectVar({{"schemaVersion", kSchemaVersion},
                       {"activeLoopIndex", active ? static_cast<int>(active - state.loops.begin()) : -1},
                       {"activeLoopNumber", active ? active->loopNumber : -1},
                       {"global", writeGlobal(state.global)},
                       {"loops", loops}}));
}

std::optional<int> readControlStateFromJson(std::string_view text, PublishedControlState& state) {
    const juce::var document = parseJson(text);
    // A document without a version is taken for schema 1. One without a global object leaves the
    // global state untouched.
    if (const juce::var& global = document["global"]; global.isObject())
        readGlobal(global, getIntOrDefault(document, "schemaVersion", 1), state.global);

    for (int position = 0; const juce::var& stored : elementsOf(document["loops"])) {
        // The position advances for each stored entry, used or not, so it stays the entry's place
        // in the document.
        LoopControlEntry* loop = findLoop(state.loops, getIntOrDefault(stored, "loopNumber", -1), position++);
        if (loop && stored.isObject()) {
            loop->state.params = readLoopParams(stored, loop->state.params, JsonFormat::ControlState);
            readLfos(stored, loop->state.lfos);
        }
    }

    // The same matching as for the loops above: number first, then index. When the document has
    // neither, both are -1 and the index matches nothing.
    const LoopControlEntry* active = findLoop(state.loops, getIntOrDefault(document, "activeLoopNumber", -1),
                                              getIntOrDefault(document, "activeLoopIndex", -1));
    return active ? std::optional(active->loopNumber) : std::nullopt;
}

} // namespace vorn
