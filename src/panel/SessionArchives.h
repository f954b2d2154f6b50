#pragma once

#include "panel/FooterModel.h"
#include "panel/PanelOwner.h"
#include "processor/WallClock.h"

#include <memory>

namespace juce {
class FileChooser;
}

namespace vorn {
class GridSurface;
class LoopSet;
} // namespace vorn

namespace vorn::panel {

/// Saves and loads session archives from the window: the two file dialogs, and what an archive holds besides the loops
/// (the global values, the grid's patterns and tiles, and the selection). Each outcome is shown on the ring.
class SessionArchives {
public:
    SessionArchives(Gate& gate, ControlMailbox& mailbox, LoopSet& loops, GridSurface& grid, FooterModel& footer,
                    PanelOwner& owner, const WallClock& clock, bool isStandalone);

    /// A dialog that is still open closes without doing anything.
    ~SessionArchives();

    void promptSaveSessionArchive();
    void promptLoadSessionArchive();

    /// What the dialogs do with the chosen file. An archive is always saved with the extension ".zip". Either says in
    /// the window that it is saving or loading once it has taken half a second.
    void save(const juce::File& chosen);
    void load(const juce::File& archive);

    /// The file that the save dialog proposes at that time.
    juce::File proposedFile(juce::Time time) const;

private:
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
    PanelOwner& owner;
    const WallClock& clock;
    const bool isStandalone;
    std::unique_ptr<juce::FileChooser> saveArchiveChooser;
    std::unique_ptr<juce::FileChooser> loadArchiveChooser;
};

} // namespace vorn::panel
