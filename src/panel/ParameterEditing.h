#pragma once

#include "panel/FooterModel.h"
#include "panel/HostReporter.h"
#include "panel/rules/LfoRules.h"

#include <functional>

namespace vorn::panel {

/// Changes values and LFOs: the selected loop's, or the instrument's. Each edit starts from the newest control state
/// and touches one parameter, so it neither loses nor undoes what the host, the grid or a script has just done.
class ParameterEditing {
public:
    ParameterEditing(const Gate& gate, ControlMailbox& mailbox, FooterModel& footer, HostReporter& host,
                     const WallClock& clock);

    /// Both limit the value to its range, and report it to the host. Not for the preset, which is applied, not set.
    void setParameterValue(ParameterId id, double value);
    void adjustParameter(ParameterId id, double delta);

    void toggleLfo(ParameterId id);
    void adjustParameterLfo(ParameterId id, LfoAdjustTarget target, double delta);

private:
    using Edit = std::function<void(EditedParameter&)>;

    bool edit(ParameterId id, const Edit& change);
    void changeValue(ParameterId id, const std::function<double(double, ParameterRange)>& newValue);
    void setPanVolumeLfoForAllLoops(bool enabled);

    const Gate& gate;
    ControlMailbox& mailbox;
    FooterModel& footer;
    HostReporter& host;
    const WallClock& clock;
    juce::Random random;
};

} // namespace vorn::panel
