#pragma once

#include "engine/voice/SampleRate.h"
#include "engine/voice/stages/StereoBiquad.h"

#include <array>
#include <numbers>

namespace vorn {

/// A loop's fourth-order high-pass and low-pass. A filter left fully open, at its default Q, is bypassed.
class PostFilters {
public:
    enum Kind { Highpass, Lowpass };

    static constexpr double kLowestCutoffHz = 10.0;
    static constexpr double kHighestCutoffHz = 18000.0;
    static constexpr double kDefaultQ = std::numbers::sqrt2 / 2.0;

    void prepare(double newSampleRate);
    void setCutoffHz(Kind kind, double hz);
    void setQ(Kind kind, double q);

    double cutoffHz(Kind kind) const { return filters[kind].cutoffHz; }
    double q(Kind kind) const { return filters[kind].q; }

    /// True when silence in would give silence out.
    bool isAtRest() const;
    void processBlock(double* left, double* right, std::size_t frames);

private:
    struct Filter {
        double cutoffHz;
        double q = kDefaultQ;
        bool bypassed = true;
        BiquadCoefficients coefficients{};
        std::array<StereoBiquad, 2> sections{};
    };

    void retune(Kind kind, double hz, double q);
    void resetPostBiquads();

    double sampleRate = kFallbackSampleRate;
    std::array<Filter, 2> filters{Filter{kLowestCutoffHz}, Filter{kHighestCutoffHz}};
};

} // namespace vorn
