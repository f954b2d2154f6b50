#pragma once

#include "engine/voice/Curves.h"
#include "engine/voice/record/RecordingStateMachine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace vorn {

/// Turns input frames into buffer frames for a head that moves `step` buffer frames in each.
class WriteResampler {
public:
    static constexpr int kMostOutputs = 8;

    /// The buffer frames that fall due with this input, none at a step of 0. They are valid until the next call.
    std::span<const StereoFrame> processFrame(StereoFrame input, double step) {
        history = {history[1], history[2], history[3], input};
        historyCount = std::min(historyCount + 1, history.size());
        if (isStanding(step))
            return {}; // A head at rest has nowhere to put the input.

        const double inverseStep = 1.0 / step;
        double t = (1.0 - fraction) * inverseStep;
        firstPosition = t;
        spacing = inverseStep;
        const double travelled = step + fraction;
        const int due = static_cast<int>(travelled);
        fraction = travelled - due;
        const int count = std::min(due, kMostOutputs);

        // Interpolating delays the input by a frame. At any step but 1 the neighbours of a frame that needs none are
        // delayed, so it has to be delayed with them.
        if (isAligned(step, t) || historyCount < history.size())
            return repeat(input, count);

        for (int i = 0; i < count; ++i, t += inverseStep)
            outputs[i] = hermite4Point3rdOrder(history[0], history[1], history[2], history[3], std::min(t, 1.0));
        return std::span(outputs).first(count);
    }

    /// Whether a head that moves this little is at rest: no input is ever laid down at such a step. Slower than the
    /// slowest tape a write would press more than a hundred input frames into each buffer frame, and take seconds to
    /// fade over as many frames as at normal speed, so it ends as at a rest, in time with the input.
    static bool isStanding(double step) { return !(step > kSlowestRecordFadeSpeed); }

    /// Whether the next call, at this step, gives at least one buffer frame.
    bool isFrameDue(double step) const { return !isStanding(step) && step + fraction >= 1.0; }
    /// About how many calls at this step give no buffer frame before one that does: infinite at rest.
    double framesUntilDue(double step) const {
        if (isStanding(step))
            return std::numeric_limits<double>::infinity();
        return std::max(0.0, std::ceil((1.0 - fraction) / step) - 1.0);
    }

    /// How many input frames the first buffer frame that the next call gives at this step lags behind that call's
    /// input: interpolated, it lies between the two inputs before.
    double lagOfNextFrame(double step) const {
        const double t = (1.0 - fraction) / step;
        return isAligned(step, t) ? 0.0 : 2.0 - std::min(t, 1.0);
    }

    /// Where the last call's output `k` lies between the input before and that call's input, from 0 to 1.
    double positionOf(std::size_t k) const { return std::min(1.0, firstPosition + static_cast<double>(k) * spacing); }

private:
    static constexpr double kAlignedWithin = 1e-9;

    static bool isAligned(double step, double t) {
        return step == 1.0 && (t <= kAlignedWithin || t >= 1.0 - kAlignedWithin);
    }

    std::span<const StereoFrame> repeat(StereoFrame input, int count) {
        std::fill_n(outputs.begin(), count, input);
        return std::span(outputs).first(count);
    }

    std::array<StereoFrame, 4> history{}; ///< Oldest first.
    std::array<StereoFrame, kMostOutputs> outputs{};
    std::size_t historyCount = 0;
    double fraction = 0.0;
    double firstPosition = 1.0;
    double spacing = 1.0;
};

} // namespace vorn
