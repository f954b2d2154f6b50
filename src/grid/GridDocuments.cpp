/*
 * Turns stored patterns and tile assignments into JSON objects and back. Writing goes tile by tile
 * through setTile(), and leaves out tiles without a loop. Reading goes through forEachTile(),
 * which picks out the members with a tile index in range and hands each value to the reader's own
 * checks. The number helpers bring what they read into range, so a damaged field costs at most its
 * event or tile and not the document.
 */
#include "grid/GridDocuments.h"

#include "state/JsonAccessors.h"

#include <cmath>
#include <cstdlib>

namespace vorn::monome {
namespace {

using namespace session_archive_json;

constexpr const char* kDurationKey = "durationSeconds";
constexpr const char* kEventsKey = "events";
constexpr const char* kTimeKey = "timeSeconds";
constexpr const char* kTypeKey = "type";
constexpr const char* kNoteKey = "midiNote";
constexpr const char* kPositionAKey = "normalizedA";
constexpr const char* kPositionBKey = "normalizedB";

constexpr int kHighestType = static_cast<int>(MonomePatternAction::Type::SliceSetSpan);
constexpr int kHighestNote = kNoteCount - 1;

// The document must hold an object, as makeObjectVar() gives. Copies of a juce::var share that
// object, which is why a const reference is enough to add to it.
void setTile(const juce::var& document, int tile, const juce::var& value) {
    document.getDynamicObject()->setProperty(juce::String(tile), value);
}

/// A name that does not begin with a number is tile 0. Tiles that no grid can have are left out.
template <typename Visit>
void forEachTile(const juce::var& document, Visit&& visit) {
    const auto* object = document.getDynamicObject();
    if (object == nullptr)
        return;
    for (const auto& [name, value] : object->getProperties()) {
        // Only the leading number counts: "12x" is tile 12. One too big for a long comes back as
        // the largest or smallest long, and so falls outside the range below.
        const long tile = std::strtol(name.toString().toRawUTF8(), nullptr, 10);
        if (tile >= 0 && tile < kMaxTiles)
            visit(static_cast<int>(tile), value);
    }
}

/// Text that holds a number counts as that number.
double numberAt(const juce::var& object, const char* key) {
    return getObjectProperty(object, key);
}

// Infinity and not-a-number become 0. readEvent() uses numberAt() for the time instead, so that a
// bad time drops the event rather than moving it to the start.
double finiteNumberAt(const juce::var& object, const char* key) {
    const double number = numberAt(object, key);
    return std::isfinite(number) ? number : 0.0;
}

std::uint8_t byteAt(const juce::var& object, const char* key, int highest) {
    // Clamped while still a double, since casting an out-of-range value to a byte is undefined.
    // The cast then drops the fraction: with highest at 127, 200 gives 127, -3 gives 0 and 60.9
    // gives 60.
    return static_cast<std::uint8_t>(std::clamp<double>(finiteNumberAt(object, key), 0.0, highest));
}

juce::var writeEvent(const MonomePatternEvent& event) {
    return makeObjectVar({{kTimeKey, event.timeSeconds},
                          {kTypeKey, static_cast<int>(event.action.type)},
                          {kNoteKey, static_cast<int>(event.action.midiNote)},
                          {kPositionAKey, event.action.normalizedA},
                          {kPositionBKey, event.action.normalizedB}});
}

std::optional<MonomePatternEvent> readEvent(const juce::var& object) {
    const double timeSeconds = numberAt(object, kTimeKey);
    if (object.getDynamicObject() == nullptr || !std::isfinite(timeSeconds) || timeSeconds < 0.0)
        return std::nullopt;
    return MonomePatternEvent{timeSeconds,
                              {.type = MonomePatternAction::Type{byteAt(object, kTypeKey, kHighestType)},
                               .midiNote = byteAt(object, kNoteKey, kHighestNote),
                               .normalizedA = finiteNumberAt(object, kPositionAKey),
                               .normalizedB = finiteNumberAt(object, kPositionBKey)}};
}

} // namespace

juce::var writePatternDocument(const StoredPatterns& patterns) {
    const auto document = makeObjectVar();
    for (const auto& [tile, pattern] : patterns) {
        juce::Array<juce::var> events;
        for (const auto& event : pattern.events)
            events.add(writeEvent(event));
        setTile(document, tile, makeObjectVar({{kDurationKey, pattern.durationSeconds}, {kEventsKey, events}}));
    }
    return document;
}

StoredPatterns readPatternDocument(const juce::var& document) {
    StoredPatterns patterns;
    forEachTile(document, [&](int tile, const juce::var& object) {
        StoredPattern pattern{.durationSeconds = finiteNumberAt(object, kDurationKey), .events = {}};
        const auto events = getObjectProperty(object, kEventsKey);
        for (const auto& element : elementsOf(events))
            if (const auto event = readEvent(element))
                pattern.events.push_back(*event);
        // A tile whose events were all dropped gets no entry, even if its duration was good.
        if (!pattern.events.empty())
            patterns[tile] = std::move(pattern);
    });
    return patterns;
}

juce::var writeAssignmentDocument(const TileAssignments& assignments) {
    const auto document = makeObjectVar();
    for (int tile = 0; tile < kMaxTiles; ++tile)
        if (const int loopNumber = assignments.loopNumbers[tile]; loopNumber != TileAssignments::kUnassigned)
            setTile(document, tile, loopNumber);
    return document;
}

TileAssignments readAssignmentDocument(const juce::var& document) {
    TileAssignments assignments;
    forEachTile(document, [&](int tile, const juce::var& value) {
        // Fractions are cut off before the test, so 3.7 is loop 3 and 0.5 is skipped like 0. The
        // limit is checked as a double, ahead of the cast to int; a number above kMaxLoops is
        // handed on as kUnassigned.
        const double number = isNumber(value) ? std::trunc(static_cast<double>(value)) : 0.0;
        if (number > 0.0)
            assignments.assign(tile, number <= kMaxLoops ? static_cast<int>(number) : TileAssignments::kUnassigned);
    });
    return assignments;
}

} // namespace vorn::monome
