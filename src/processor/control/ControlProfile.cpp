/*
 * Reads the LFO throttle settings from an environment variable, ignoring letter case; an unset or
 * unknown name gives the defaults.
 */
#include "processor/control/ControlProfile.h"

#include <juce_core/juce_core.h>

namespace vorn {

ControlProfile ControlProfile::fromEnvironment() {
    const juce::String name = juce::SystemStats::getEnvironmentVariable("VORN_CONTROL_PROFILE", {}).toLowerCase();
    if (name == "smooth")
        return {0.0625, 1024};
    if (name == "lowcpu" || name == "low_cpu")
        return {0.25, 4096};
    return {};
}

} // namespace vorn
