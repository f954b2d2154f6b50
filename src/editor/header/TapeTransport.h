#pragma once

#include "processor/Gate.h"
#include "processor/WallClock.h"
#include "processor/control/ControlMailbox.h"

#include <map>
#include <optional>
#include <vector>

namespace vorn::ui {

/// Drives the selected loop like a tape deck, or every loop while none is selected. All the loops of one press start
/// and stop in the same block. Message thread.
class TapeTransport {
public:
    /// Which buttons show as active.
    struct Lamps {
        bool rewind = false;
        bool stop = false;
        bool play = false;
        bool fastForward = false;
        bool record = false;

        bool operator==(const Lamps&) const = default;
    };

    TapeTransport(Gate& gate, ControlMailbox& mailbox, const WallClock& clock);

    /// Ends a recording, or resumes at the loop's last rate. A double press plays at normal speed.
    void play();
    /// Returns a loop that is stopped already to its start.
    void stop();
    void fastForward() { wind(1.0, 1.1); }
    void rewind() { wind(-1.0, -1.0); }
    /// The selected loop only.
    void record();

    /// The play key: starts what is stopped, or else stops.
    void togglePlay();
    void cutTo(double fraction);

    /// Takes no lock.
    Lamps lamps() const;

private:
    struct Target {
        VoiceHandle handle;
        LoopSnapshot snapshot;
        double ownRate;
    };

    std::optional<VoiceHandle> selectedLoop() const { return mailbox.published()->activeLoop; }
    std::vector<Target> targets() const;
    /// Makes room for them, so that the gate need not.
    void rememberRatesOf(const std::vector<Target>& loops);
    double resolveStoredLoopPlaybackRate(VoiceHandle loop, double fallback) const;
    void playAt(const Gate::Hold& hold, VoiceHandle loop, double rate);
    void wind(double direction, double firstRate);

    Gate& gate;
    ControlMailbox& mailbox;
    const WallClock& clock;
    std::optional<double> lastTapePlayPressSeconds;
    /// What a loop resumes at when its rate has been turned down to nothing.
    std::map<VoiceHandle, double> rememberedPlaybackRates;
};

} // namespace vorn::ui
