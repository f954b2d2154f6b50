/*
 * Tunes and runs a high-pass and a low-pass, each as two sections that share one set of
 * coefficients. The setters clamp their value and call retune only when it differs from the stored
 * one. retune works out the coefficients and decides whether the filter is bypassed, and
 * processBlock skips the filters that are.
 */
#include "engine/voice/stages/PostFilters.h"

#include "engine/ParameterRanges.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn {
namespace {

constexpr double kHighestCutoffPerSampleRate = 0.45;
constexpr ParameterRange kQRange{0.1, 10.0};
constexpr double kBypassTolerance = 1e-9;

double clampPostFilterCutoffHz(double hz, double sampleRate) {
    // A NaN fails this comparison and so becomes the lowest cutoff.
    const double audibleHz = hz > PostFilters::kLowestCutoffHz ? hz : PostFilters::kLowestCutoffHz;
    // The sample rate can set the ceiling: at 32 kHz it is 0.45 * 32000 = 14400 Hz.
    return std::min({audibleHz, PostFilters::kHighestCutoffHz, kHighestCutoffPerSampleRate * sampleRate});
}

double clampPostFilterQ(double q) {
    return std::isfinite(q) ? clampToRange(q, kQRange) : PostFilters::kDefaultQ;
}

/// From Robert Bristow-Johnson's Audio EQ Cookbook.
BiquadCoefficients cookbookFilter(PostFilters::Kind kind, double cutoffHz, double q, double sampleRate) {
    const double w0 = 2.0 * std::numbers::pi * cutoffHz / sampleRate;
    const double cosine = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b1 = (kind == PostFilters::Highpass ? -(1.0 + cosine) : 1.0 - cosine) / a0;
    // In both responses b0 and b2 are equal and half the size of b1. The absolute value drops the
    // minus sign of the high-pass.
    const double b0 = std::abs(b1) / 2.0;
    return {b0, b1, b0, -2.0 * cosine / a0, (1.0 - alpha) / a0};
}

} // namespace

void PostFilters::prepare(double newSampleRate) {
    sampleRate = usableSampleRate(newSampleRate);
    // The coefficients depend on the sample rate, so both filters are retuned even where the
    // clamped cutoff stays the same.
    for (const Kind kind : {Highpass, Lowpass})
        retune(kind, clampPostFilterCutoffHz(cutoffHz(kind), sampleRate), q(kind));
    // retune clears the sections only when a bypass changes, so the history from the old rate is
    // cleared here.
    resetPostBiquads();
}

void PostFilters::setCutoffHz(Kind kind, double hz) {
    if (const double clamped = clampPostFilterCutoffHz(hz, sampleRate); clamped != cutoffHz(kind))
        retune(kind, clamped, q(kind));
}

void PostFilters::setQ(Kind kind, double newQ) {
    if (const double clamped = clampPostFilterQ(newQ); clamped != q(kind))
        retune(kind, cutoffHz(kind), clamped);
}

bool PostFilters::isAtRest() const {
    return std::ranges::all_of(filters, [](const Filter& filter) {
        return filter.bypassed || std::ranges::all_of(filter.sections, &StereoBiquad::isAtRest);
    });
}

void PostFilters::processBlock(double* left, double* right, std::size_t frames) {
    for (Filter& filter : filters)
        if (!filter.bypassed)
            processBiquads(filter.sections, filter.coefficients, left, right, frames);
}

void PostFilters::retune(Kind kind, double hz, double newQ) {
    Filter& filter = filters[kind];
    filter.cutoffHz = hz;
    filter.q = newQ;
    filter.coefficients = cookbookFilter(kind, hz, newQ, sampleRate);

    const double openHz = kind == Highpass ? kLowestCutoffHz : kHighestCutoffHz;
    const bool isOpen = std::abs(hz - openHz) <= kBypassTolerance && std::abs(newQ - kDefaultQ) <= kBypassTolerance;
    // A bypassed filter is not run, so its history goes stale. The exchange stores the new state
    // and returns the old one, and a change either way clears the sections of both filters.
    if (isOpen != std::exchange(filter.bypassed, isOpen))
        resetPostBiquads();
}

void PostFilters::resetPostBiquads() {
    for (Filter& filter : filters)
        filter.sections = {};
}

} // namespace vorn
