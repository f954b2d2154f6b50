#pragma once

#include "processor/control/HostParameters.h"

#include <array>

namespace vorn::panel {

/// Tells the host of the performer's edits, each inside a change gesture, so that its automation can record them.
class HostReporter {
public:
    /// Keeps a parameter's gesture open while it lives. Those that overlap, as a key does with a drag, make one.
    class Gesture {
    public:
        Gesture(HostReporter& reporter, control::ParameterId parameter) : owner(reporter), id(parameter) {
            if (owner.openGestures[indexOf(id)]++ == 0)
                owner.host.beginChangeGesture(id);
        }

        ~Gesture() {
            if (--owner.openGestures[indexOf(id)] == 0)
                owner.host.endChangeGesture(id);
        }

        Gesture(const Gesture&) = delete;
        Gesture& operator=(const Gesture&) = delete;

    private:
        HostReporter& owner;
        const control::ParameterId id;
    };

    explicit HostReporter(HostParameters& hostParameters) : host(hostParameters) {}

    /// The host has no global parameters, and hears nothing of them.
    void notifyHostLoopAutomationFromUi(control::ParameterId id, double value) {
        const Gesture gesture(*this, id);
        host.setHostLoopAutomationValue(id, value);
    }

private:
    HostParameters& host;
    std::array<int, control::kParameterCount> openGestures{};
};

} // namespace vorn::panel
