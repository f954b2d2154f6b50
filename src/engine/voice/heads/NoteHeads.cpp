/*
 * Plays the loop once more for each sounding note, transposed and shaped by the note's envelope,
 * and sums the results frame by frame. Sounding heads are kept packed at the front of a fixed
 * array, so no memory is allocated, and a finished head is replaced by the last one. Pointers and
 * slots are therefore good only until the next frame is processed. Each head travels through the
 * window by itself and crossfades when it passes an edge.
 */
#include "engine/voice/heads/NoteHeads.h"

#include "support/Pitch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn {
namespace {

constexpr int kUntransposedNote = 60;
constexpr double kPercent = 100.0;

constexpr std::uint32_t kSeedMultiplier = 747796405;
constexpr std::uint32_t kSeedMask = 0x9E3779B9;

// The linear congruential generator of Numerical Recipes.
constexpr std::uint32_t kRandomMultiplier = 1664525;
constexpr std::uint32_t kRandomIncrement = 1013904223;

// Just after a wrap the weight is 1 and the old position carries the sound. As it falls to 0, the
// new position takes over.
StereoFrame read(const NoteHead& head, const LoopBuffer& buffer) {
    const StereoFrame frame = buffer.readHermiteAtPhase(head.phase);
    const auto& fade = head.boundaryFade;
    if (fade.weight <= 0.0) [[likely]]
        return frame;
    return buffer.readHermiteAtPhase(fade.phase) * equalPowerGain(fade.weight) +
           frame * equalPowerGain(1.0 - fade.weight);
}

} // namespace

void NoteHeads::prepare(double sampleRate, VoiceId voiceId) {
    frameSeconds = 1.0 / sampleRate;
    // The multiplier is odd, so different voice ids still give different products in 32 bits. The
    // lower limit keeps the seed from being 0.
    randomState = std::max((voiceId * kSeedMultiplier) ^ kSeedMask, 1u);
    clearAllNoteHeads();
}

void NoteHeads::setParams(const NotePlaybackParams& newParams) {
    settings = {.attackSeconds = clampNoteAdsrSeconds(newParams.attackSeconds),
                .decaySeconds = clampNoteAdsrSeconds(newParams.decaySeconds),
                .sustainLevel = clampNoteAdsrSustain(newParams.sustainLevel),
                .releaseSeconds = clampNoteAdsrSeconds(newParams.releaseSeconds),
                .startFromPlayhead = newParams.startFromPlayhead,
                .noteStartPercent = clampNoteStartPercent(newParams.noteStartPercent),
                .resetEverySeconds = clampNoteResetEverySeconds(newParams.resetEverySeconds),
                .resetToPercent = clampNoteResetToPercent(newParams.resetToPercent)};
}

void NoteHeads::noteOn(std::uint8_t note, const SubHead& playhead, const LoopBuffer& buffer) {
    NoteHead* head = find(note);
    if (head == nullptr) {
        // With a start percentage of 25 and a window of 1000 frames, the offset is somewhere from
        // 0 to 250 frames.
        const double offset = randomPercentUpTo(settings.noteStartPercent) / kPercent * buffer.window().length();
        head = &heads[count++];
        *head = {.note = note,
                 .phase = buffer.wrapToLoopRange(startPhaseForMode(playhead, buffer) + offset),
                 .rateRatio = std::exp2((note - kUntransposedNote) / double{kSemitonesPerOctave})};
    }
    // A new head starts its attack from level 0, a repeated note from wherever its envelope
    // stands.
    head->envelope.beginAttack();
}

void NoteHeads::noteOff(std::uint8_t note) {
    if (NoteHead* head = find(note))
        head->envelope.beginRelease();
}

void NoteHeads::clearAllNoteHeads() {
    count = 0;
    lastNotePhase.reset();
}

void NoteHeads::wrapIntoWindow(const LoopBuffer& buffer) {
    for (NoteHead& head : std::span(heads).first(count)) {
        head.phase = buffer.wrapToLoopRange(head.phase);
        // A fade that is over keeps an old phase that is no longer read, so only a running one
        // needs to be moved.
        if (head.boundaryFade.weight > 0.0)
            head.boundaryFade.phase = buffer.wrapToLoopRange(head.boundaryFade.phase);
    }
    if (lastNotePhase)
        lastNotePhase = buffer.wrapToLoopRange(*lastNotePhase);
}

StereoFrame NoteHeads::processNoteHeadsFrame(double loopRate, const LoopBuffer& buffer) {
    StereoFrame sum{};
    for (std::size_t slot = 0; slot < count;) {
        NoteHead& head = heads[slot];
        head.envelope.step(settings, frameSeconds);
        if (!head.envelope.isActive()) {
            // The last head fills the gap and the slot is not advanced, so the head that moved in
            // is handled next. Stepping on would leave it out of this frame.
            head = heads[--count];
            continue;
        }
        sum += read(head, buffer) * head.envelope.level();
        advanceNotePhase(head, composeNotePlaybackRate(loopRate, head.rateRatio), buffer.window());
        ++slot;
    }
    // Kept when the last note ends, so a later note in playhead mode can carry on from there.
    if (count > 0)
        lastNotePhase = heads[count - 1].phase;
    return sum;
}

NoteHead* NoteHeads::find(std::uint8_t note) {
    const auto active = std::span(heads).first(count);
    const auto found = std::ranges::find(active, note, &NoteHead::note);
    return found == active.end() ? nullptr : &*found;
}

double NoteHeads::startPhaseForMode(const SubHead& playhead, const LoopBuffer& buffer) const {
    // The playhead is used only until a note has been processed since the last clear. After that,
    // new notes start from the remembered note position.
    if (settings.startFromPlayhead)
        return buffer.wrapToLoopRange(lastNotePhase.value_or(playhead.phase));
    return entryEdge(playhead.playbackRate, buffer.window());
}

double NoteHeads::randomPercentUpTo(double maxPercent) {
    // Written as a negation so that NaN also gives 0. The random sequence does not advance in this
    // case.
    if (!(maxPercent > 0.0))
        return 0.0;
    randomState = randomState * kRandomMultiplier + kRandomIncrement;
    return randomState / double{std::numeric_limits<std::uint32_t>::max()} * maxPercent;
}

inline void NoteHeads::advanceNotePhase(NoteHead& head, double rate, FrameSpan window) const {
    // The old position moves at the same rate as the head, so the sound that fades out stays at
    // the right pitch.
    if (auto& fade = head.boundaryFade; fade.weight > 0.0) {
        fade.phase += rate;
        fade.weight -= fade.increment;
    }
    head.phase += rate;
    if (hasCrossedEdge(head.phase, rate, window)) [[unlikely]] {
        // The fade takes over the position beyond the edge before the head is moved to its entry.
        // At rate 2 with a crossfade of 100 frames, the weight drops by 0.02 per frame and the
        // fade lasts about 50 output frames. A wrap during a running fade replaces it.
        head.boundaryFade = {head.phase, 1.0, crossfade.incrementAtRate(rate)};
        head.phase = entryEdge(rate, window);
    }
}

} // namespace vorn
