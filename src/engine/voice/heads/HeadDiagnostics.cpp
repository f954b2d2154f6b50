/*
 * Formats the state of a voice's heads as single lines of text on standard error. Each report
 * function asks the same cached switch first and does nothing when it is off, so callers need no
 * check of their own. The functions only read what they are handed. Reports about a cut take the
 * old active head separately, because the heads passed along are expected to show the state after
 * it.
 */
#include "engine/voice/heads/HeadDiagnostics.h"

#include "support/DebugSwitch.h"

#include <cstdio>

namespace vorn::head_diagnostics {
namespace {

// Holds the text of one head for use inside a print call. A temporary lives until the end of the
// full expression, so its `text` stays valid while fprintf runs. Keeping the pointer beyond that
// statement would leave it dangling.
struct HeadText {
    explicit HeadText(const SubHead& head) {
        std::snprintf(text, sizeof text, "{phase=%.2f rate=%.4f state=%s}", head.phase, head.playbackRate,
                      headStateName(head.state));
    }

    // snprintf cuts a longer text off at 95 characters and still terminates it.
    char text[96];
};

bool isEnabled() {
    // A static local is initialised on the first call, even if several threads arrive together.
    // Later calls only read the result.
    static const bool enabled = isDebugSwitchOn("VORN_DEBUG_HEADS");
    return enabled;
}

} // namespace

void reportPlayCommand(Stamp stamp, bool enabled, bool previous) {
    if (isEnabled())
        std::fprintf(stderr, "[HEADDBG_CMD voice=%u t=%.3fs setPlaybackEnabled(%d) prev=%d\n", stamp.voiceId,
                     stamp.seconds, enabled, previous);
}

void reportRecordCommand(Stamp stamp, bool enabled, bool previous, RecordState state) {
    if (isEnabled())
        std::fprintf(stderr, "[HEADDBG_CMD voice=%u t=%.3fs setRecordEnabled(%d) prev=%d state=%d\n", stamp.voiceId,
                     stamp.seconds, enabled, previous, static_cast<int>(state));
}

void reportStatus(Stamp stamp, const ReadWriteHead& heads, bool recordEnabled, RecordState state, FrameSpan window) {
    if (!isEnabled())
        return;
    // One snapshot supplies all three transport flags, so they belong to the same moment.
    const TransportStateSnapshot transport = heads.transportStateSnapshot();
    std::fprintf(stderr,
                 "[HEADDBG voice=%u t=%.3fs req=%d aud=%d fullStop=%d recEn=%d recState=%d loop=[%u,%u) active%s "
                 "inactive%s\n",
                 stamp.voiceId, stamp.seconds, transport.playbackEnabled, transport.audible, transport.fullyStopped,
                 recordEnabled, static_cast<int>(state), window.start, window.end, HeadText(heads.activeHead()).text,
                 HeadText(heads.inactiveHead()).text);
}

void reportWindowChange(Stamp stamp, FrameSpan window, const SubHead& active, bool outside, bool forceCut) {
    if (!isEnabled())
        return;
    std::fprintf(stderr,
                 "[HEADDBG_BOUNDARY_SET voice=%u t=%.3fs loop=[%u,%u) phase=%.2f outside=%d forceCut=%d "
                 "activeState=%s activeRate=%.4f]\n",
                 stamp.voiceId, stamp.seconds, window.start, window.end, active.phase, outside, forceCut,
                 headStateName(active.state), active.playbackRate);
    // A window that leaves the playhead outside gets this second line in addition to the first, so
    // such cases can be searched for by their own tag.
    if (outside)
        std::fprintf(stderr,
                     "[HEADDBG_BOUNDARY voice=%u t=%.3fs outside=1 forceCut=%d phase=%.2f loop=[%u,%u) "
                     "activeState=%s activeRate=%.4f\n",
                     stamp.voiceId, stamp.seconds, forceCut, active.phase, window.start, window.end,
                     headStateName(active.state), active.playbackRate);
}

// Call this after the switch: the target is read from the phase of the new active head. The old
// inactive state has to be passed in, since `heads` no longer shows it by then.
void reportCrossfade(const char* kind, const SubHead& oldActive, HeadState oldInactiveState,
                     const ReadWriteHead& heads) {
    if (isEnabled())
        std::fprintf(stderr,
                     "[HEADDBG_CUT kind=%s audible=%d target=%.2f oldActive%s oldInactiveState=%s newActive%s "
                     "newInactive%s]\n",
                     kind, heads.isAudible(), heads.activeHead().phase, HeadText(oldActive).text,
                     headStateName(oldInactiveState), HeadText(heads.activeHead()).text,
                     HeadText(heads.inactiveHead()).text);
}

// Unlike reportCrossfade, this is given its target, so the line shows the requested position next
// to the phase that the head really took.
void reportSilentCut(double target, const SubHead& oldActive, const ReadWriteHead& heads) {
    if (isEnabled())
        std::fprintf(stderr,
                     "[HEADDBG_CUT kind=explicit audible=%d target=%.2f oldActive%s newActive%s inactiveState=%s]\n",
                     heads.isAudible(), target, HeadText(oldActive).text, HeadText(heads.activeHead()).text,
                     headStateName(heads.inactiveHead().state));
}

} // namespace vorn::head_diagnostics
