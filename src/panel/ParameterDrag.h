#pragma once

#include "panel/ParameterEditing.h"

namespace vorn::panel {

/// A drag in an empty part of the window, which sets a parameter by the pointer's height in one host gesture.
class ParameterDrag {
public:
    ParameterDrag(FooterModel& footer, ParameterEditing& editing, HostReporter& host, const WallClock& clock);
    ~ParameterDrag() { end(); }

    void move(ParameterId id, double heightFraction);

    /// A loop's window follows the pointer only eight times a second, so that each jump's crossfade can end before the
    /// next begins. This hands on a value that has waited long enough.
    void publishIfDue();

    /// Hands on the last value.
    void end();

private:
    void publish();

    FooterModel& footer;
    ParameterEditing& editing;
    HostReporter& host;
    const WallClock& clock;

    std::optional<HostReporter::Gesture> gesture; ///< Open while the drag lasts.
    ParameterId dragged{};
    std::optional<VoiceHandle> draggedLoop;
    double nextWindowPublishSeconds = 0.0;
};

} // namespace vorn::panel
