#pragma once

#include "editor/effects/ActionRingFeedback.h"
#include "engine/VoiceHandle.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace vorn::ui {

enum class ActionHoldKind : std::uint32_t {
    None,
    SavePreset,
    DeleteLoop,
    SaveSessionArchive,
    LoadSessionArchive,
    ClearLoopAudio,
};

/// What the ring says during the hold, and of its result.
ActionRingFeedback::Words wordsOf(ActionHoldKind kind);

/// Lets an action through only once its key has been held for a second, and shows the wait on the ring.
class HoldToConfirm {
public:
    using IsKeyDown = std::function<bool(int keyCode)>;

    struct Action {
        ActionHoldKind kind = ActionHoldKind::None;
        VoiceHandle target = kInvalidVoiceHandle;

        bool operator==(const Action&) const = default;
    };

    HoldToConfirm(ActionRingFeedback& ring, IsKeyDown isKeyDown);

    /// Replaces the hold of any other action. A key that repeats changes nothing, nor does it act a second time.
    void press(Action action, double nowSeconds);

    /// Every tick and key change. Gives the action, once, when its time has come; a release before then cancels it.
    std::optional<Action> update(double nowSeconds);

    bool isActive() const { return held.kind != ActionHoldKind::None && !confirmed; }

private:
    void followKey(double nowSeconds);

    ActionRingFeedback& ring;
    const IsKeyDown isKeyDown;
    Action held;
    double startSeconds = 0.0;
    std::optional<double> releasedAtSeconds;
    bool confirmed = false;
};

} // namespace vorn::ui
