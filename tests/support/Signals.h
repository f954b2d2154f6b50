#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <vector>

/// Signals to feed in, and measures of what can be heard in those that come out.
namespace vorn::test {

using Signal = std::vector<double>;
using SignalView = std::span<const double>;

inline constexpr double kSignalRate = 48000.0;

inline Signal tone(double hz, std::size_t frames, double amplitude = 1.0, double sampleRate = kSignalRate) {
    Signal signal(frames);
    for (std::size_t i = 0; i < frames; ++i)
        signal[i] = amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / sampleRate);
    return signal;
}

/// White noise, the same for the same seed.
inline Signal noise(std::size_t frames, double amplitude = 1.0, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    Signal signal(frames);
    std::ranges::generate(signal, [&] { return uniform(random); });
    return signal;
}

/// Frames `start` up to `end`.
inline SignalView slice(SignalView signal, std::size_t start, std::size_t end) {
    return signal.subspan(start, end - start);
}

inline double toDecibels(double amplitude) {
    return 20.0 * std::log10(amplitude);
}

inline double rms(SignalView signal) {
    double energy = 0.0;
    for (const double sample : signal)
        energy += sample * sample;
    return std::sqrt(energy / static_cast<double>(signal.size()));
}

/// NaN counts as infinite, here and in the two below, so that it fails any limit.
inline double peak(SignalView signal) {
    double largest = 0.0;
    for (const double sample : signal)
        largest = std::isnan(sample) ? std::numeric_limits<double>::infinity() : std::max(largest, std::abs(sample));
    return largest;
}

/// Infinite for signals of different lengths.
inline double largestDifference(SignalView a, SignalView b) {
    if (a.size() != b.size())
        return std::numeric_limits<double>::infinity();
    Signal difference(a.size());
    std::ranges::transform(a, b, difference.begin(), std::minus{});
    return peak(difference);
}

/// The largest change from one frame to the next: a click stands out from the `toneStep` of the material.
inline double largestStep(SignalView signal) {
    return largestDifference(signal.subspan(1), signal.first(signal.size() - 1));
}

/// The largest step that a clean tone takes.
inline double toneStep(double hz, double amplitude, double sampleRate = kSignalRate) {
    return 2.0 * amplitude * std::sin(std::numbers::pi * hz / sampleRate);
}

/// The tone of a given frequency that is closest to a signal, and what is left over.
struct ToneFit {
    double amplitude;
    double residualRms;
};

/// A least-squares fit, so the signal need not hold a whole number of cycles.
inline ToneFit fitTone(SignalView signal, double hz, double sampleRate = kSignalRate) {
    const auto wave = [&](std::size_t i) {
        return std::polar(1.0, 2.0 * std::numbers::pi * hz * static_cast<double>(i) / sampleRate);
    };
    double cosCos = 0.0, sinSin = 0.0, cosSin = 0.0;
    std::complex<double> projection;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const auto w = wave(i);
        cosCos += w.real() * w.real();
        sinSin += w.imag() * w.imag();
        cosSin += w.real() * w.imag();
        projection += signal[i] * w;
    }
    const double determinant = cosCos * sinSin - cosSin * cosSin;
    const double cosine = (projection.real() * sinSin - projection.imag() * cosSin) / determinant;
    const double sine = (projection.imag() * cosCos - projection.real() * cosSin) / determinant;

    Signal residual(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        residual[i] = signal[i] - cosine * wave(i).real() - sine * wave(i).imag();
    return {std::hypot(cosine, sine), rms(residual)};
}

inline double amplitudeAt(SignalView signal, double hz, double sampleRate = kSignalRate) {
    return fitTone(signal, hz, sampleRate).amplitude;
}

/// THD+N: everything but the tone, in decibels relative to the tone.
inline double distortionDb(SignalView signal, double hz, double sampleRate = kSignalRate) {
    const ToneFit fit = fitTone(signal, hz, sampleRate);
    return toDecibels(fit.residualRms * std::numbers::sqrt2 / fit.amplitude);
}

/// The length must be a power of two.
inline std::vector<std::complex<double>> fourierTransform(std::vector<std::complex<double>> values) {
    const std::size_t half = values.size() / 2;
    if (half == 0)
        return values;
    std::vector<std::complex<double>> even(half), odd(half);
    for (std::size_t i = 0; i < half; ++i) {
        even[i] = values[2 * i];
        odd[i] = values[2 * i + 1];
    }
    even = fourierTransform(std::move(even));
    odd = fourierTransform(std::move(odd));
    for (std::size_t k = 0; k < half; ++k) {
        const auto turned = odd[k] * std::polar(1.0, -std::numbers::pi * static_cast<double>(k) / half);
        values[k] = even[k] + turned;
        values[k + half] = even[k] - turned;
    }
    return values;
}

/// The strongest frequency, to a small fraction of sampleRate / length.
inline double dominantFrequency(SignalView signal, double sampleRate = kSignalRate) {
    std::vector<std::complex<double>> spectrum(std::bit_ceil(signal.size()));
    for (std::size_t i = 0; i < signal.size(); ++i)
        spectrum[i] = signal[i] * std::pow(std::sin(std::numbers::pi * static_cast<double>(i) / signal.size()), 2);
    spectrum = fourierTransform(std::move(spectrum));

    const auto strongest = std::max_element(spectrum.begin() + 1, spectrum.begin() + spectrum.size() / 2,
                                            [](auto a, auto b) { return std::norm(a) < std::norm(b); });
    // The top of the parabola through the three levels around the peak.
    const double below = std::log(std::abs(strongest[-1]));
    const double above = std::log(std::abs(strongest[1]));
    const double offset = 0.5 * (below - above) / (below - 2.0 * std::log(std::abs(*strongest)) + above);
    return (static_cast<double>(strongest - spectrum.begin()) + offset) * sampleRate / spectrum.size();
}

} // namespace vorn::test
