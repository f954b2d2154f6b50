#pragma once

#include "panel/DropImport.h"
#include "panel/FooterModel.h"
#include "panel/PanelOwner.h"
#include "processor/WallClock.h"
#include "state/SideBySide.h"

#include <memory>

namespace juce {
class FileChooser;
}

namespace vorn {
class GridSurface;
class LoopSet;
struct DecodedSessionArchive;
} // namespace vorn

namespace vorn::panel {

/// Saves and loads session archives from the window: the two file dialogs, and what an archive holds besides the loops
/// (the global values, the grid's patterns and tiles, and the selection). Each outcome is shown on the ring, and why a
/// save or a load failed where a drop's outcome shows.
class SessionArchives {
public:
    SessionArchives(Gate& gate, ControlMailbox& mailbox, LoopSet& loops, GridSurface& grid, FooterModel& footer,
                    DropImport& drops, PanelOwner& owner, const WallClock& clock, bool isStandalone);

    /// A dialog that is still open closes without doing anything. A save that runs is waited for; a load that runs
    /// is waited for and then dropped, leaving the loops as they are.
    ~SessionArchives();

    void promptSaveSessionArchive();
    void promptLoadSessionArchive();

    /// What the dialogs do with the chosen file: each takes what it needs of the performance and returns, while the
    /// slow work runs on threads below the audio. Until `update` has seen it end, the window is busy; it says so once
    /// that has taken half a second. Nothing is done while the window is busy. An archive is saved as ".zip".
    void save(const juce::File& chosen);
    void load(const juce::File& archive);

    bool isBusy() const { return running != nullptr; }

    /// Every tick: says that the work goes on, or shows its outcome once it has ended. A load puts its loops in the
    /// place of the running ones here.
    void update();

    /// The file that the save dialog proposes at that time.
    juce::File proposedFile(juce::Time time) const;

private:
    struct Running;

    void start(const juce::String& busyText, std::function<void()> work, std::function<void()> finish);
    void finishLoad(DecodedSessionArchive decoded);
    /// Why a save or a load failed, where a refused drop says why, for as long as it takes to read.
    void showFailure(const juce::String& text);
    void promptSaveAs(const juce::File& proposed);
    void saveOrAskAgain(const juce::File& chosen);
    void launch(std::unique_ptr<juce::FileChooser>& chooser, int flags,
                void (SessionArchives::*action)(const juce::File&));
    juce::var buildGlobalState() const;
    void applyGlobalState(const juce::var& json);
    void applySelectedRows(const juce::var& json, const juce::var& loopUiStateByKey);

    Gate& gate;
    ControlMailbox& mailbox;
    LoopSet& loops;
    GridSurface& grid;
    FooterModel& footer;
    DropImport& drops;
    PanelOwner& owner;
    const WallClock& clock;
    const bool isStandalone;
    std::unique_ptr<juce::FileChooser> saveArchiveChooser;
    std::unique_ptr<juce::FileChooser> loadArchiveChooser;
    BackgroundWork sweep; ///< Of what killed saves left.
    /// Last, so that its work is waited for before anything that the work uses goes.
    std::unique_ptr<Running> running;
};

} // namespace vorn::panel
