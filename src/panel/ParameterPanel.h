#pragma once

#include "panel/CtrlOverlay.h"
#include "panel/DropImport.h"
#include "panel/FooterLayout.h"
#include "panel/FooterModel.h"
#include "panel/HostReporter.h"
#include "panel/PanVolumeDrag.h"
#include "panel/PanelOwner.h"
#include "panel/ParameterDrag.h"
#include "panel/ParameterEditing.h"
#include "panel/SessionArchives.h"
#include "panel/presets/Presets.h"
#include "panel/rules/KeyRepeat.h"

class VORNProcessor;

namespace vorn::panel {

/// The footer's control layer, without a window: the editor hands it keys, drags, typed text and drops, and draws
/// what it says. Making one changes nothing in the processor; destroying one ends any drag and its host gesture.
/// Message thread only.
class ParameterPanel {
public:
    ParameterPanel(VORNProcessor& processor, PanelOwner& owner);

    FooterModel& footer() { return footerModel; }
    const FooterModel& footer() const { return footerModel; }
    CtrlOverlay& ctrlOverlay() { return overlay; }
    const CtrlOverlay& ctrlOverlay() const { return overlay; }
    DropImport& drops() { return dropImport; }
    const DropImport& drops() const { return dropImport; }
    Presets& presets() { return presetSlots; }
    SessionArchives& archives() { return sessionArchives; }

    /// Every tick: finishes a save or load that has ended, follows the processor's active loop, ends an idle loop drag,
    /// expires the drop message, and asks for a repaint when what the panel shows has changed.
    void syncRuntimeDrivenUiState();

    /// Left (-1) and Right (+1).
    void advanceSelectedParameter(int direction);

    /// Down (-1) and Up (+1): the next preset on the Preset row, the period of a running LFO, else the value. A key
    /// that repeats takes ever larger steps.
    void stepSelectedParameter(int direction);

    /// Q, A, W and S. False, and nothing is done, while the selected parameter's LFO is off.
    bool stepSelectedParameterLfo(LfoAdjustTarget target, int direction);
    void toggleSelectedParameterLfo();

    /// A drag in an empty area sets the selected parameter by the pointer's height, from 0 at the top to 1.
    void dragSelectedParameter(double heightFraction);
    void endParameterDrag();

    /// The selected loop's view has been dragged here.
    void syncFooterPanVolumeFromLoop(double pan, double volumeDb);

    /// Opens the selected parameter for typing, and gives the text that the field starts with. Empty when an edit is
    /// open already, or the parameter is a mode, a switch or under an LFO.
    std::optional<juce::String> beginFooterInlineValueEdit();
    bool isInlineEditActive() const { return inlineEdit.has_value(); }
    /// Both close the edit, and do nothing when none is open. Text that cannot be read changes nothing, nor does
    /// text that was typed for another loop than the one now selected.
    void commitFooterInlineValueEdit(const juce::String& text);
    void cancelFooterInlineValueEdit();

    /// Each opens a file dialog, and shows the outcome on the ring once a file has been chosen.
    void promptSaveSessionArchive() { sessionArchives.promptSaveSessionArchive(); }
    void promptLoadSessionArchive() { sessionArchives.promptLoadSessionArchive(); }

private:
    struct InlineEdit {
        ParameterId id;
        double startValue;
        std::optional<VoiceHandle> loop;
    };

    void onLoopSelectionChanged();
    /// The arrows, which step a value or an LFO's period, and Q, A, W and S, which step its bounds, are six keys that
    /// each repeat on their own.
    double repeatedStep(LfoAdjustTarget keys, int direction);
    ParameterId visibleSelectedParameter();
    void repaintIfChanged();

    const WallClock& clock;
    PanelOwner& owner;
    Presets presetSlots;
    FooterModel footerModel;
    CtrlOverlay overlay{footerModel};
    DropImport dropImport;
    SessionArchives sessionArchives;
    HostReporter host;
    ParameterEditing editing;
    ParameterDrag parameterDrag{footerModel, editing, host, clock};
    PanVolumeDrag panVolumeDrag;
    KeyRepeat keyRepeat;
    std::optional<InlineEdit> inlineEdit;
    std::optional<VoiceHandle> shownLoop;
    juce::String shownText;
};

} // namespace vorn::panel
