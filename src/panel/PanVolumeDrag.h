#pragma once

#include "panel/HostReporter.h"
#include "processor/Gate.h"
#include "processor/control/ControlMailbox.h"

#include <optional>

namespace vorn::panel {

/// A loop's view being dragged. From the first movement until a moment after the last, the host has one gesture open
/// on pan and one on volume, and their LFOs stand still so as not to fight the hand.
class PanVolumeDrag {
public:
    PanVolumeDrag(const Gate& gate, ControlMailbox& mailbox, HostReporter& host, const WallClock& clock);
    ~PanVolumeDrag() { end(); }

    void move(VoiceHandle loop, double pan, double volumeDb);

    /// Every tick.
    void endIfIdle();

private:
    struct Axis {
        control::ParameterId id;
        std::optional<HostReporter::Gesture> gesture{};
        bool lfoWasEnabled = false;
    };

    void set(Axis& axis, double value);
    void release(Axis& axis);
    void end();

    const Gate& gate;
    ControlMailbox& mailbox;
    HostReporter& host;
    const WallClock& clock;

    std::optional<VoiceHandle> draggedLoop;
    Axis panAxis{control::ParameterId::Pan};
    Axis volumeAxis{control::ParameterId::Volume};
    double lastUpdateSeconds = 0.0;
};

} // namespace vorn::panel
