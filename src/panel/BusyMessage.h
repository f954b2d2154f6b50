#pragma once

#include "panel/PanelOwner.h"
#include "processor/WallClock.h"

namespace vorn::panel {

/// Work that ends sooner passes without a word.
constexpr double kBusyMessageDelaySeconds = 0.5;

/// Says what the window is doing once it has been at it for a while, until this object goes.
class BusyMessage {
public:
    BusyMessage(PanelOwner& panelOwner, const WallClock& wallClock, juce::String busyText)
        : owner(panelOwner), clock(wallClock), text(std::move(busyText)), startSeconds(clock()) {}
    BusyMessage(const BusyMessage&) = delete;
    BusyMessage& operator=(const BusyMessage&) = delete;
    ~BusyMessage() {
        if (shown)
            owner.showBusyMessage({});
    }

    /// For a window that is going away, and so need not take the message away.
    void forget() { shown = false; }

    /// Every tick.
    void update() {
        if (!shown && clock() - startSeconds >= kBusyMessageDelaySeconds) {
            shown = true;
            owner.showBusyMessage(text);
        }
    }

private:
    PanelOwner& owner;
    const WallClock& clock;
    const juce::String text;
    const double startSeconds;
    bool shown = false;
};

} // namespace vorn::panel
