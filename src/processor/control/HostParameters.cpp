/*
 * Registers one host parameter for each loop parameter and carries values both ways. Edits go out
 * through setHostLoopAutomationValue, which logs each value before it notifies the host.
 * applyChanges polls the parameters and writes into the active loop those values that differ from
 * the last ones seen and are not found in that log. Both threads use the log, under reportsMutex,
 * while lastSeen and primedLoop are touched by the polling side alone once construction is over.
 */
#include "processor/control/HostParameters.h"

#include "processor/control/ParameterTable.h"

namespace vorn {
namespace {

using control::ParameterId;

constexpr int kVersionHint = 1;
// Compared in the parameter's own unit, not the normalised one, so it also absorbs the rounding of
// a trip through 0 to 1.
constexpr float kSmallestChange = 0.0001f;
constexpr double kLongestEchoSeconds = 0.5;

bool differ(float a, float b) {
    return std::abs(a - b) > kSmallestChange;
}

// Input routes share one spec, so the slot number, counted from 1, is appended to keep their ids
// distinct. The default comes from a default-constructed ImportLoopParams.
std::unique_ptr<juce::AudioParameterFloat> makeParameter(ParameterId id) {
    const control::LoopParameterSpec& spec = control::loopParameterSpec(id);
    const juce::String suffix = isInputRoute(id) ? juce::String(inputSlotOf(id) + 1) : juce::String();
    const juce::NormalisableRange range(static_cast<float>(spec.range.min), static_cast<float>(spec.range.max),
                                        spec.host.interval);
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID(spec.host.id + suffix, kVersionHint),
                                                       (spec.host.name ? spec.host.name : spec.label) + suffix, range,
                                                       static_cast<float>(loopParameterValue({}, id)));
}

} // namespace

HostParameters::HostParameters(juce::AudioProcessor& processor, const WallClock& wallClock) : clock(wallClock) {
    // Entries are indexed by parameter id, but the host sees the order of hostParameterIndex, so
    // the parameters are collected first and registered in a second pass.
    std::array<std::unique_ptr<juce::AudioParameterFloat>, control::kLoopParameterCount> inHostOrder;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const auto id = static_cast<ParameterId>(index);
        auto parameter = makeParameter(id);
        entries[index].parameter = parameter.get();
        entries[index].lastSeen = parameter->get();
        inHostOrder[static_cast<std::size_t>(hostParameterIndex(id))] = std::move(parameter);
    }
    for (auto& parameter : inHostOrder)
        processor.addParameter(parameter.release());
}

void HostParameters::beginChangeGesture(ParameterId id) {
    if (isLoopParameter(id))
        entries[indexOf(id)].parameter->beginChangeGesture();
}

void HostParameters::endChangeGesture(ParameterId id) {
    if (isLoopParameter(id))
        entries[indexOf(id)].parameter->endChangeGesture();
}

void HostParameters::setHostLoopAutomationValue(ParameterId id, double value) {
    if (!isLoopParameter(id) || std::isnan(value))
        return;
    Entry& entry = entries[indexOf(id)];
    // The host is sent a value on the parameter's own steps, such as a whole note for the bass frequency.
    const juce::NormalisableRange<float>& range = entry.parameter->getNormalisableRange();
    const float normalised = range.convertTo0to1(range.snapToLegalValue(static_cast<float>(value)));
    {
        // Logged before the host is told, so that a block running in between already recognises
        // the value. The lock ends before the notification, which calls listeners synchronously.
        const juce::ScopedLock lock(reportsMutex);
        entry.reports.add(entry.parameter->convertFrom0to1(normalised), clock());
    }
    entry.parameter->setValueNotifyingHost(normalised);
}

bool HostParameters::applyChanges(PublishedControlState& state) {
    // True only if the previous call saw the same active loop. After a switch, differences are
    // noted in lastSeen but not written, so the new loop doesn't inherit the old one's values.
    const bool primed = std::exchange(primedLoop, state.activeLoop) == state.activeLoop;
    LoopControlEntry* loop = state.activeLoop ? state.loops.find(*state.activeLoop) : nullptr;
    if (!loop)
        return false;

    bool changed = false;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        Entry& entry = entries[index];
        const float value = entry.parameter->get();
        if (!differ(value, entry.lastSeen))
            continue;
        entry.lastSeen = value;
        // The log is asked first because a foreign value must clear it on an unprimed block too.
        if (isOwnReport(entry, value) || !primed)
            continue;
        const auto id = static_cast<ParameterId>(index);
        setLoopParameterValue(loop->state.params, id, value, routeSourceLoopNumber(state.loops, loop->handle, id));
        changed = true;
    }
    return changed;
}

bool HostParameters::isOwnReport(Entry& entry, float value) {
    const juce::ScopedLock lock(reportsMutex);
    return entry.reports.recognise(value, clock());
}

void HostParameters::RecentReports::add(float value, double nowSeconds) {
    std::shift_right(newestFirst.begin(), newestFirst.end(), 1);
    newestFirst.front() = {value, nowSeconds};
    count = std::min(count + 1, newestFirst.size());
}

bool HostParameters::RecentReports::recognise(float value, double nowSeconds) {
    // A match removes nothing, so a host may repeat a value. After reports of 0.2, 0.3 and 0.4
    // within 0.5 s, a returning 0.3 matches at age 1 and is not taken for automation.
    for (std::size_t age = 0; age < count; ++age) {
        // The newest report never expires: with the host's audio off, the next block may be hours away.
        const bool expected = age == 0 || nowSeconds - newestFirst[age].seconds < kLongestEchoSeconds;
        if (expected && !differ(value, newestFirst[age].value))
            return true;
    }
    count = 0;
    return false;
}

} // namespace vorn
