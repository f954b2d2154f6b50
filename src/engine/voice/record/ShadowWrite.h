#pragma once

#include "engine/voice/CoreTransport.h"
#include "engine/voice/LoopBuffer.h"
#include "engine/voice/record/BufferKeepFilter.h"
#include "engine/voice/record/WriteMix.h"

#include <array>
#include <cstdint>
#include <optional>

namespace vorn {

/// Once a pass has come round, writes what it lays just inside each edge of the window again just beyond the other
/// edge, with the same input and gains. The buffer beyond each edge then goes on as the loop goes on across it: a head
/// that fades out past the end hears the pass that began again at the start, and a window that grows or moves later
/// takes in no step there.
///
/// Each copy reaches as far as the post-roll whole, and fades out over a little more. Where the pass is already on its
/// way to an edge when the copy begins there, the copy catches up with what it wrote last. A copy is a stretch of
/// writing like any other: one that begins part way fades in, and one that stops short fades out. Going out from the
/// edge, after the pass has come round there, it breaks off and fades out on its way; going in towards it, where the
/// window has moved and no pass will come round there after it, it fades back into what it covered.
class ShadowWrite {
public:
    /// How far beyond the post-roll a copy fades out, the longest that one fades in, and how many of the pass's last
    /// writes it can catch up with: long enough that a fade bends no frame more than audio does.
    static constexpr std::uint32_t kFadeFrames = 256;

    void prepare(double sampleRate);

    /// The pass has come round: the copies begin. `hold` is how far they reach whole.
    void begin(LoopBuffer& buffer, std::uint64_t hold);
    /// The window has changed while the pass goes on: copies that stopped short fade back into what they covered, and
    /// the copies go on at the new edges.
    void move(LoopBuffer& buffer, std::uint64_t hold);
    /// The take ends: copies that stopped short break off, and go no further than the edge beyond which they lie.
    /// Nothing more is copied until a pass comes round again.
    void breakOff(CoreTransport& transport, LoopBuffer& buffer);
    /// Copies nothing more until the pass comes round, and leaves nothing to break off.
    void forget();

    bool isActive() const { return active; }

    /// Follows what the transport wrote in its last frame, and copies it once the copies have begun.
    void mirror(const CoreTransport& transport, LoopBuffer& buffer) {
        const auto written = transport.lastWriteActivitySnapshot();
        if (written.empty())
            return;
        // Only what the pass writes near an edge can be needed, and the writes of one frame lie close together.
        const FrameSpan edges = buffer.window();
        const std::uint32_t last = written.back();
        if (last - edges.start >= nearFrames && edges.end - 1 - last >= nearFrames) [[likely]] {
            // A pass that has jumped away leaves nothing half copied. Whatever it copied, it kept.
            if (recentCount != 0) [[unlikely]]
                leaveEdges(buffer);
            return;
        }
        mirrorNearEdge(transport, buffer);
    }

private:
    /// How much further from an edge than the copy reaches the pass's writes are kept, as an edge can move on an LFO.
    static constexpr std::uint32_t kNearFrames = 4096;

    /// A write of the pass, kept to be written again beyond an edge that the window moves to.
    struct Written {
        std::uint32_t index = 0;
        StereoFrame input;
        WriteMix mix;
    };

    /// Where a copy that stopped short goes on, and with which gains.
    struct Onward {
        WriteCursor::Place place;
        WriteMix mix;
    };

    /// The copy beyond one edge, by depth: how far inside the other edge its source lies.
    class EdgeCopy {
    public:
        /// `outward` is the way that the copy's frames, and its source's, run as the depth grows.
        explicit EdgeCopy(double sampleRate = kFallbackSampleRate, int outward = 1)
            : keepFilter(sampleRate), outwardStep(outward) {}

        /// Depth 0 copies `sourceEdge` to `targetEdge`. Keeps the run, which the caller ends first.
        void aim(std::uint64_t hold, std::uint32_t room, std::uint32_t sourceEdge, std::uint32_t targetEdge);
        /// Copies nothing, and leaves nothing to end.
        void disarm() { holdDepth = reachDepth = runFrames = 0; }
        std::uint32_t reach() const { return reachDepth; }
        void dropRun() { runFrames = 0; }
        /// A run's ends are the edge and the far end of the reach; `way` is 1 going out, -1 going in, 0 either.
        bool isAtEnd(std::uint32_t depth, int way) const {
            return (way >= 0 && depth + 1 == reachDepth) || (way <= 0 && depth == 0);
        }
        /// Indices on the far side of the source's edge wrap round to depths beyond any reach.
        std::uint32_t depthOf(std::uint32_t index) const { return (index - sourceEdge) * outward(); }

        /// Copies one write of the pass, if it lies within the reach. Where the pass's write before, `previous`, was
        /// the copy's neighbour on the edge's side, a run that begins here goes on from it and needs no fade in.
        void copy(const Written& write, std::uint32_t previous, LoopBuffer& buffer);
        /// Copies one of the pass's last writes again, `share` of the way into a fade in that stands for the run's own.
        void writeAgain(const Written& write, LoopBuffer& buffer, double share);

        /// Where the copies in a row stopped short of both ends of the reach. Going out from the edge, where
        /// `mayGoOn`, they would have gone on with the pass that began there: the place they go on to is returned.
        /// Otherwise what they laid has no pass after it to meet at the edge: their last frames fade back into what
        /// they covered.
        std::optional<Onward> endRun(LoopBuffer& buffer, bool mayGoOn);

    private:
        struct Covered {
            std::uint32_t index = 0;
            StereoFrame audio;
        };

        /// The step between neighbouring frames, as the depth grows, in the buffer's own wrap-round arithmetic.
        std::uint32_t outward() const { return static_cast<std::uint32_t>(outwardStep); }
        std::uint32_t targetOf(std::uint32_t depth) const { return targetEdge + depth * outward(); }
        bool continuesRun(std::uint32_t depth) const;
        /// Goes on with the run, or begins another.
        void follow(std::uint32_t depth, bool goesOn);
        /// Lays `share` of the write over what `target` holds.
        void lay(std::uint32_t target, const Written& write, LoopBuffer& buffer, double share);
        /// A run that begins inside the reach fades in over as much of it as lies ahead, up to the fade, so that it is
        /// whole by the time it gets to the edge.
        double fadeInShare() const;
        /// For a run that has set out `way`: none where it began at an end, or goes on from the pass.
        std::uint32_t fadeInLength(int way) const;
        /// Beyond the hold, the copy fades out.
        double fadeOutShare(std::uint32_t depth) const;

        BufferKeepFilter keepFilter;
        int outwardStep;
        std::uint32_t sourceEdge = 0;
        std::uint32_t targetEdge = 0;
        std::uint32_t holdDepth = 0;  ///< Written whole up to here,
        std::uint32_t reachDepth = 0; ///< and fading out up to here.
        std::uint32_t runStart = 0;
        std::uint32_t fadeInFrames = 0;
        bool goesOnFromPass = false; ///< The run began next to what the pass had just written.
        std::uint32_t lastDepth = 0;
        std::uint32_t lastTarget = 0;
        std::uint32_t runFrames = 0; ///< How many depths in a row, up to the last, were written,
        int runStep = 0;             ///< and which way they went: 1 from the edge, -1 towards it, 0 not yet known.
        WriteMix lastMix;            ///< The gains of the last of them.
        std::array<Covered, kFadeFrames> covered{}; ///< What the last of them wrote over, by where they wrote.
    };

    void mirrorNearEdge(const CoreTransport& transport, LoopBuffer& buffer);
    void leaveEdges(LoopBuffer& buffer);
    /// The copies begin at the window's edges as it is now; where the pass is heading for an edge, they catch up with
    /// what it wrote last.
    void aimAndCatchUp(LoopBuffer& buffer, std::uint64_t hold);
    /// Copies the newest of the pass's writes.
    void copy(const Written& write, LoopBuffer& buffer);
    /// Where the pass is heading towards an edge, writes its last writes again beyond it, those in a row up to now
    /// that lie within the reach, as if the copy had been there all along. They fade in unless they begin at the far
    /// end of the reach.
    void catchUp(EdgeCopy& side, LoopBuffer& buffer);
    /// The `n`th of the pass's last writes, the oldest first.
    const Written& recentWrite(std::uint32_t n) const {
        return recent[(recentNext + kFadeFrames - recentCount + n) % kFadeFrames];
    }

    // What every frame reads comes first, together.
    bool active = false;
    FrameSpan window;
    std::uint32_t nearFrames = kNearFrames; ///< How far from an edge the pass's writes are followed.
    std::uint32_t recentNext = 0;
    std::uint32_t recentCount = 0;
    std::array<Written, kFadeFrames> recent{}; ///< The pass's last writes near an edge, oldest first from `recentNext`.
    EdgeCopy afterEnd{kFallbackSampleRate, 1}; ///< From the window's start.
    EdgeCopy beforeStart{kFallbackSampleRate, -1}; ///< From the window's end.
};

} // namespace vorn
