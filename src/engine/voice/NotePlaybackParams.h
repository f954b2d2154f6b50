#pragma once

namespace vorn {

/// How a loop answers MIDI notes, and how often its playhead jumps back by itself.
struct NotePlaybackParams {
    double attackSeconds = 0.005;
    double decaySeconds = 0.05;
    double sustainLevel = 1.0;
    double releaseSeconds = 0.1;
    bool startFromPlayhead = true;
    double noteStartPercent = 0.0;  ///< A note starts up to this share of the window later, at random.
    double resetEverySeconds = 0.0; ///< 0 switches the periodic reset off.
    double resetToPercent = 0.0;

    bool operator==(const NotePlaybackParams&) const = default;
};

} // namespace vorn
