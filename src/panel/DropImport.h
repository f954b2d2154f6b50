#pragma once

#include "engine/VoiceHandle.h"
#include "panel/PanelOwner.h"
#include "processor/WallClock.h"

#include <optional>

namespace vorn {
class ControlMailbox;
class LoopSet;
} // namespace vorn

namespace vorn::panel {

/// Loads an audio file that is dropped on the window into the selected loop, and says what came of it.
class DropImport {
public:
    /// How long a refusal stays on the screen.
    static constexpr double kFailureSeconds = 3.2;

    struct Status {
        juce::String text;
        Outcome kind = Outcome::Success;
        double expirySeconds = 0.0;
    };

    DropImport(ControlMailbox& mailbox, LoopSet& loops, const WallClock& clock, PanelOwner& owner);

    static bool isInterestedInFileDrag(const juce::StringArray& files) { return !files.isEmpty(); }
    static bool isInterestedInTextDrag(const juce::String& text) { return text.trim().isNotEmpty(); }

    void filesDropped(const juce::StringArray& files);

    /// Imports the first line that is the absolute path or the file URL of an existing file.
    void handleDroppedText(const juce::String& text);

    /// Shows `text` where a drop's outcome shows, for `seconds`: for other ways of loading into the loops.
    void showStatus(const juce::String& text, Outcome kind, double seconds);

    /// The message on show, if any.
    const std::optional<Status>& status() const { return shown; }
    void expireStatus();

private:
    void tryImportDroppedFile(const juce::File& file, const juce::String& kind);
    void importFile(const juce::File& file, const juce::String& kind, VoiceHandle target);
    void showDropStatusMessage(const juce::String& text, Outcome kind, double seconds);

    ControlMailbox& mailbox;
    LoopSet& loops;
    const WallClock& clock;
    PanelOwner& owner;
    std::optional<Status> shown;
};

} // namespace vorn::panel
