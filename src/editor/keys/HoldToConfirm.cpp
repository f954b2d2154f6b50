/*
 * Times a held key and gives out its action after a second. press() records the action and its
 * start; update() then checks the key, moves the ring and returns the action once. The action
 * stays stored until the key is let go, which tells a repeat from a new press.
 */
#include "editor/keys/HoldToConfirm.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>

namespace vorn::ui {
namespace {

constexpr double kHoldSeconds = 1.0;
constexpr double kCompleteAtProgress = 0.9999;

// X11 repeats a key by releasing and pressing it, and the framework hides the release only when the press is already
// waiting behind it. No finger comes back this soon.
constexpr double kRepeatGapSeconds = 0.03;

struct HoldSpec {
    std::array<int, 2> keyCodes;
    const char* topWord;
    const char* bottomWord;
};

const HoldSpec& specOf(ActionHoldKind kind) {
    // Indexed by the enum's value, so the rows must keep the order of ActionHoldKind and a new
    // kind needs a row.
    static const HoldSpec kSpecs[] = {
        {{0, 0}, "", ""},
        {{'z', 'Z'}, "saving", "presets"},
        {{juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey}, "deleting", "loop"},
        {{'o', 'O'}, "saving", "session"},
        {{'i', 'I'}, "loading", "session"},
        {{'x', 'X'}, "clearing", "loop"},
    };
    return kSpecs[static_cast<std::size_t>(kind)];
}

} // namespace

ActionRingFeedback::Words wordsOf(ActionHoldKind kind) {
    return {specOf(kind).topWord, specOf(kind).bottomWord};
}

HoldToConfirm::HoldToConfirm(ActionRingFeedback& actionRing, IsKeyDown keyTest)
    : ring(actionRing), isKeyDown(std::move(keyTest)) {}

void HoldToConfirm::press(Action action, double nowSeconds) {
    // After a confirmed hold the kind alone decides: if another loop is selected once one is
    // deleted, the repeating key does not start on that one.
    if (action == held || (confirmed && action.kind == held.kind))
        return;
    held = action;
    confirmed = false;
    releasedAtSeconds.reset();
    startSeconds = nowSeconds;
    ring.startHold(wordsOf(action.kind));
}

std::optional<HoldToConfirm::Action> HoldToConfirm::update(double nowSeconds) {
    followKey(nowSeconds);
    // During a suspected release the hold neither advances nor completes, but its start time
    // stands.
    if (!isActive() || releasedAtSeconds)
        return std::nullopt;

    const double progress = (nowSeconds - startSeconds) / kHoldSeconds;
    ring.setHoldProgress(static_cast<float>(progress));
    if (progress < kCompleteAtProgress)
        return std::nullopt;
    confirmed = true;
    ring.endHold();
    return held;
}

void HoldToConfirm::followKey(double nowSeconds) {
    // Seen up at 5.00, a key that is down at 5.02 goes on with its hold; still up at 5.04, it
    // loses it.
    if (releasedAtSeconds && nowSeconds - *releasedAtSeconds > kRepeatGapSeconds) {
        held = {};
        ring.endHold();
    }
    if (held.kind == ActionHoldKind::None || std::ranges::any_of(specOf(held.kind).keyCodes, isKeyDown))
        releasedAtSeconds.reset();
    else if (!releasedAtSeconds)
        releasedAtSeconds = nowSeconds;
}

} // namespace vorn::ui
