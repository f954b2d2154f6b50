#pragma once

#include "processor/WallClock.h"
#include "processor/control/ControlState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace vorn {

/// The 47 parameters through which the host automates the active loop, and records the performer's edits of it.
class HostParameters {
public:
    /// Adds the parameters to `processor`, which owns them.
    HostParameters(juce::AudioProcessor& processor, const WallClock& clock);

    /// Message thread. One gesture encloses the reports of one edit or drag.
    void beginChangeGesture(control::ParameterId id);
    void endChangeGesture(control::ParameterId id);

    /// Message thread. Reports a loop parameter to the host, in the unit that the performer edits. The host sees it
    /// snapped and clamped, but that does not come back as an edit. A global parameter is ignored.
    void setHostLoopAutomationValue(control::ParameterId id, double value);

    /// Audio thread. Writes what the host has changed since the last block into the active loop, and says whether it
    /// wrote anything. The first block with another active loop only takes note of the values.
    bool applyChanges(PublishedControlState& state);

private:
    /// Hosts hand a reported value back some blocks later, by when a drag has already reported newer ones.
    class RecentReports {
    public:
        void add(float value, double nowSeconds);
        /// A value that is not one of ours shows that the host has moved on, and forgets them all.
        bool recognise(float value, double nowSeconds);

    private:
        struct Report {
            float value;
            double seconds;
        };
        std::array<Report, 8> newestFirst{};
        std::size_t count = 0;
    };

    struct Entry {
        juce::AudioParameterFloat* parameter = nullptr;
        float lastSeen = 0.0f;
        RecentReports reports;
    };

    bool isOwnReport(Entry& entry, float value);

    const WallClock& clock;
    std::array<Entry, control::kLoopParameterCount> entries; ///< By parameter id.
    juce::CriticalSection reportsMutex;
    std::optional<VoiceHandle> primedLoop;
};

} // namespace vorn
