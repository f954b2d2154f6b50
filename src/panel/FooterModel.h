#pragma once

#include "panel/presets/Presets.h"
#include "processor/Gate.h"
#include "processor/WallClock.h"
#include "processor/control/ControlMailbox.h"
#include "processor/control/ParameterTable.h"

namespace vorn::panel {

using control::ParameterId;

/// What the footer shows: which parameter is selected, and each one's name, value, range and text.
///
/// It keeps no copy of any value. The selected loop is the processor's active loop, and values are read from the
/// published control state, so a change made anywhere shows at once.
class FooterModel {
public:
    FooterModel(const Gate& gate, const ControlMailbox& mailbox, const Presets& presets, const WallClock& clock);

    /// With a selected loop the footer shows loop parameters, without one the global ones.
    std::optional<VoiceHandle> selectedLoop() const;
    bool isLoopMode() const { return selectedLoop().has_value(); }

    ParameterId selectedParameterId() const;

    /// Moves the loop row or the global row, whichever kind `id` is.
    void selectParameter(ParameterId id);

    /// To the next available row, or with -1 to the previous one, round and round.
    void advanceSelectedParameter(int direction);

    /// An input route needs a source loop, and the tempo a quantise resolution.
    bool isAvailable(ParameterId id) const;

    /// Leaves a row that is no longer available.
    void ensureSelectedParameterVisible();

    juce::String parameterName(ParameterId id) const;
    double parameterValue(ParameterId id) const;
    ParameterRange parameterRange(ParameterId id) const;
    juce::String parameterValueText(ParameterId id, double value) const;
    RuntimeLfoSlot lfo(ParameterId id) const;
    bool isLfoEnabled(ParameterId id) const { return lfo(id).enabled; }
    RuntimeGlobalUiState globalValues() const;

    /// Name and value on two lines; with the LFO on, its range, its period, and the name with the live value on three.
    juce::String footerText() const;

    /// The rows, as session archives number them.
    int selectedLoopParameter = 0;
    int selectedGlobalParameter = 0;

    /// The one value that the panel keeps itself: the switch acts on the loops' LFOs as it is thrown.
    bool globalLfoEnabled = false;

    /// Shown for the selected parameter while a drag is ahead of the processor.
    std::optional<double> valueUnderPointer;

private:
    const Gate& gate;
    const ControlMailbox& mailbox;
    const Presets& presets;
    const WallClock& clock;
};

} // namespace vorn::panel
