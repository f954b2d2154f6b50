#pragma once

#include "processor/BypassFade.h"
#include "processor/EngineFormat.h"

#include <array>
#include <memory>
#include <span>

namespace vorn {

/// Lets the engine run at its own rate, in slices of bounded length and double precision, whatever the host's rate and
/// block length. At the engine's rate nothing is converted and nothing is delayed.
class HostRateAdapter {
public:
    /// A stretch of a host block, at the engine's rate. The slices of a block follow one another and cover it exactly.
    struct Slice {
        /// Always stereo and finite: a mono host's channel is in both.
        std::array<const double*, 2> input;
        /// Silent until the engine writes to it.
        std::array<double*, 2> output;
        /// Engine frames, at most kMaxEngineBlockFrames. 0 when a host faster than the engine sends a very short block.
        int frames;
        /// The slice stands for the frames hostBegin <= f < hostEnd of the host's block.
        int hostBegin;
        int hostEnd;
        /// Where the host's frames fall among the engine's: at `origin` for hostBegin, and `step` apart.
        double origin = 0.0;
        double step = 1.0;

        /// The frame of the slice at which an event at this frame of the host's block happens: 0 to frames - 1.
        int engineFrameAt(int hostFrame) const;
    };

    /// Ready for a host at the engine's rate.
    HostRateAdapter();
    ~HostRateAdapter();

    /// Starts afresh at a rate. Allocates, and must not overlap `process`.
    void prepare(double hostSampleRate);

    /// Bypassed, the host gets its own input back in place of the output, as late as the output would be. The slices
    /// are rendered all the same, and a change fades across in 10 ms. Audio thread.
    void setBypassed(bool bypassed) { bypass.setBypassed(bypassed); }

    /// How much later than its input the output is, for the host to compensate.
    int latencyHostFrames() const;

    /// The part of that delay which comes before the engine. An event held back by this much meets the engine together
    /// with the input of its own frame.
    int inputLatencyHostFrames() const;

    /// Replaces a block of the host's input with what `render(const Slice&)` makes of it. A mono host gets the left
    /// output, and channels after the second are silenced. An empty block has no slice. Audio thread.
    template <typename Render>
    void process(std::span<float* const> channels, int hostFrames, Render&& render) {
        for (int done = 0; done < hostFrames;) {
            const Slice slice = readSlice(channels, done, hostFrames);
            render(slice);
            writeSlice(channels, slice);
            done = slice.hostEnd;
        }
    }

private:
    class Converter;
    using Buffer = std::array<std::array<double, kMaxEngineBlockFrames>, 2>;

    Slice readSlice(std::span<float* const> channels, int hostBegin, int hostFrames);
    void writeSlice(std::span<float* const> channels, const Slice& slice);

    /// Null at the engine's rate.
    std::unique_ptr<Converter> converter;
    BypassFade bypass;
    Buffer input{};
    Buffer output{};
};

} // namespace vorn
