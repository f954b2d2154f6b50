#pragma once

#include "panel/ParameterPanel.h"
#include "support/LogCapture.h"
#include "support/ProcessorRig.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

#include <thread>

namespace vorn::test {

using Id = control::ParameterId;
using panel::LfoAdjustTarget;

/// Stands in for the editor: selects loops, and notes what it is asked to show.
class PanelWindow final : public panel::PanelOwner {
public:
    explicit PanelWindow(VORNProcessor& owner) : processor(owner) {}

    void showLoopSelection() override { selection = processor.mailbox().published()->activeLoop; }

    void showActionFeedbackResult(const juce::String& top, const juce::String& bottom, panel::Outcome kind) override {
        ring = (top + " " + bottom).toStdString() + (kind == panel::Outcome::Success ? ": success" : ": failure");
    }

    void saveLastPresetIndex(int index) override { lastPresetIndex = index; }
    void repaintPanel() override { ++repaints; }
    void setBusy(bool isBusy) override { busy = isBusy; }
    void showBusyMessage(const juce::String& text) override { busyMessages.push_back(text.toStdString()); }

    void select(std::optional<VoiceHandle> loop) {
        processor.mailbox().setActiveLoop(loop);
        tick();
    }

    void tick() { panel.syncRuntimeDrivenUiState(); }

    /// Ticks until a save or load has ended and its outcome is shown.
    void finishArchiveWork() {
        while (panel.archives().isBusy()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            tick();
        }
    }

    VORNProcessor& processor;
    std::optional<VoiceHandle> selection;
    std::string ring;
    std::optional<int> lastPresetIndex;
    int repaints = 0;
    bool busy = false;
    std::vector<std::string> busyMessages;
    panel::ParameterPanel panel{processor, *this};
};

/// A panel on a processor whose one loop, selected, holds four seconds of a tone.
class PanelRig : public testing::Test {
protected:
    static constexpr double kToneHz = 440.0;

    PanelRig() {
        rig->loops().deleteLoop(rig.loop());
        loop = rig.addLoopOf(4.0, sineSource(kToneHz));
        rig.hearOnlyLoops();
        window->select(loop);
    }

    panel::ParameterPanel& panel() { return window->panel; }
    panel::FooterModel& footer() { return panel().footer(); }
    std::string footerText() { return footer().footerText().toStdString(); }
    RuntimeGlobalUiState globals() { return footer().globalValues(); }

    void reopenWindow() { window.emplace(rig.processor()).tick(); }

    /// Leaves the loop unselected for a global parameter.
    void choose(Id id) {
        if (!isLoopParameter(id))
            window->select(std::nullopt);
        footer().selectParameter(id);
    }

    /// Up or Down, too slowly for the steps to grow.
    void press(int direction, int times = 1) {
        for (int count = 0; count < times; ++count) {
            rig.advanceClock(0.2);
            panel().stepSelectedParameter(direction);
        }
    }

    void type(Id id, const juce::String& text) {
        choose(id);
        ASSERT_TRUE(panel().beginFooterInlineValueEdit());
        panel().commitFooterInlineValueEdit(text);
    }

    RuntimeLfoSlot lfoOf(VoiceHandle owner, Id id) {
        return rig->mailbox().getRuntimeLoopControlState(owner).value().lfos[id];
    }

    LogCapture log;
    ProcessorRig rig;
    VoiceHandle loop;
    std::optional<PanelWindow> window{rig.processor()};
};

} // namespace vorn::test
