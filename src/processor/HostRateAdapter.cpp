#include "processor/HostRateAdapter.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace vorn {
namespace {

constexpr int kEngineRateHz = static_cast<int>(kEngineSampleRate);

// No host plays outside these; they bound the filters and buffers for a validator that tries.
constexpr double kLowestHostRateHz = 1000.0;
constexpr double kHighestHostRateHz = 3072000.0;

// The best quality that gets there and back within 2 ms at 44.1 kHz.
constexpr int kQuality = 5;

float finiteOrZero(float sample) {
    return std::isfinite(sample) ? sample : 0.0f;
}

/// Null when the host has no channel at all.
const float* inputChannel(std::span<float* const> channels, std::size_t channel, int frame) {
    return channels.empty() ? nullptr : channels[std::min(channel, channels.size() - 1)] + frame;
}

template <typename Sample>
void copyFinite(const float* source, int frames, Sample* destination) {
    if (source == nullptr)
        std::fill_n(destination, frames, Sample{});
    else
        std::transform(source, source + frames, destination, finiteOrZero);
}

/// One direction. After n frames in, it has given exactly ceil(n x toHz / fromHz) out.
class StereoResampler {
public:
    StereoResampler(int fromHz, int toHz)
        : state(speex_resampler_init(2, static_cast<spx_uint32_t>(fromHz), static_cast<spx_uint32_t>(toHz), kQuality,
                                     nullptr),
                speex_resampler_destroy) {
        if (!state)
            throw std::bad_alloc();
    }

    /// Returns the number of frames written. `destination` has room for all that `source` makes.
    int convert(std::size_t channel, std::span<const float> source, std::span<float> destination) {
        auto read = static_cast<spx_uint32_t>(source.size());
        auto written = static_cast<spx_uint32_t>(destination.size());
        speex_resampler_process_float(state.get(), static_cast<spx_uint32_t>(channel), source.data(), &read,
                                      destination.data(), &written);
        return static_cast<int>(written);
    }

    int latencySourceFrames() const { return speex_resampler_get_input_latency(state.get()); }

private:
    std::unique_ptr<SpeexResamplerState, decltype(&speex_resampler_destroy)> state;
};

} // namespace

/// Both resamplers round their counts up, so a slice always makes at least the host frames that it stands for. The few
/// that are over wait for the next slice, and the two directions can never drift apart.
class HostRateAdapter::Converter {
public:
    explicit Converter(int rateHz)
        : hostRateHz(rateHz), toEngine(rateHz, kEngineRateHz), toHost(kEngineRateHz, rateHz),
          hostInput(static_cast<std::size_t>(maxHostFrames())) {
        const int mostOver = hostRateHz / kEngineRateHz + 2;
        for (auto& channel : hostOutput)
            channel.resize(static_cast<std::size_t>(maxHostFrames()) + mostOver + 1);
    }

    int maxHostFrames() const {
        return static_cast<int>(std::int64_t{kMaxEngineBlockFrames} * hostRateHz / kEngineRateHz);
    }
    int inputLatency() const { return toEngine.latencySourceFrames(); }
    int latency() const {
        return inputLatency() + static_cast<int>(std::lround(toHost.latencySourceFrames() / step()));
    }

    /// Fills `buffer`, and completes the slice with its length and timing.
    void read(std::span<float* const> channels, Slice& slice, Buffer& buffer) {
        const int hostFrames = slice.hostEnd - slice.hostBegin;
        for (std::size_t channel = 0; channel < 2; ++channel) {
            copyFinite(inputChannel(channels, channel, slice.hostBegin), hostFrames, hostInput.data());
            slice.frames = toEngine.convert(channel, std::span(hostInput).first(hostFrames), engineSamples);
            // The filter's overshoot can take the largest floats to infinity.
            copyFinite(engineSamples.data(), slice.frames, buffer[channel].data());
        }
        slice.step = step();
        slice.origin = -static_cast<double>(engineLead) / hostRateHz;
        engineLead += std::int64_t{slice.frames} * hostRateHz - std::int64_t{hostFrames} * kEngineRateHz;
    }

    void write(std::span<float* const> channels, const Slice& slice) {
        const int hostFrames = slice.hostEnd - slice.hostBegin;
        int made = 0;
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const std::span waiting(hostOutput[channel]);
            std::copy_n(slice.output[channel], slice.frames, engineSamples.begin());
            made = toHost.convert(channel, std::span(engineSamples).first(slice.frames), waiting.subspan(framesOver));
            if (channel < channels.size())
                std::copy_n(waiting.begin(), hostFrames, channels[channel] + slice.hostBegin);
            std::shift_left(waiting.begin(), waiting.begin() + framesOver + made, hostFrames);
        }
        framesOver += made - hostFrames;
    }

private:
    double step() const { return kEngineSampleRate / hostRateHz; }

    int hostRateHz;
    StereoResampler toEngine;
    StereoResampler toHost;
    std::vector<float> hostInput;
    std::array<std::vector<float>, 2> hostOutput;
    /// A resampler stops reading when its output is full, so one place is always left over.
    std::array<float, kMaxEngineBlockFrames + 1> engineSamples{};
    int framesOver = 0;
    /// How far the engine's next frame lies after the host's, in engine frames times the host's rate.
    std::int64_t engineLead = 0;
};

int HostRateAdapter::Slice::engineFrameAt(int hostFrame) const {
    const double nearest = std::round(origin + (static_cast<double>(hostFrame) - hostBegin) * step);
    return static_cast<int>(std::clamp(nearest, 0.0, std::max(frames - 1.0, 0.0)));
}

HostRateAdapter::HostRateAdapter() {
    prepare(kEngineSampleRate);
}

HostRateAdapter::~HostRateAdapter() = default;

void HostRateAdapter::prepare(double hostSampleRate) {
    const double rate = hostSampleRate > 0.0 ? hostSampleRate : kEngineSampleRate;
    const auto rateHz = static_cast<int>(std::lround(std::clamp(rate, kLowestHostRateHz, kHighestHostRateHz)));
    converter = rateHz == kEngineRateHz ? nullptr : std::make_unique<Converter>(rateHz);
    bypass.prepare(rateHz, latencyHostFrames(), converter ? converter->maxHostFrames() : kMaxEngineBlockFrames);
}

int HostRateAdapter::latencyHostFrames() const {
    return converter ? converter->latency() : 0;
}

int HostRateAdapter::inputLatencyHostFrames() const {
    return converter ? converter->inputLatency() : 0;
}

HostRateAdapter::Slice HostRateAdapter::readSlice(std::span<float* const> channels, int hostBegin, int hostFrames) {
    const int length = std::min(hostFrames - hostBegin, converter ? converter->maxHostFrames() : kMaxEngineBlockFrames);
    Slice slice{.input = {input[0].data(), input[1].data()},
                .output = {output[0].data(), output[1].data()},
                .frames = length,
                .hostBegin = hostBegin,
                .hostEnd = hostBegin + length};

    if (converter) {
        converter->read(channels, slice, input);
    } else {
        for (std::size_t channel = 0; channel < 2; ++channel)
            copyFinite(inputChannel(channels, channel, hostBegin), length, input[channel].data());
    }
    for (double* channel : slice.output)
        std::fill_n(channel, slice.frames, 0.0);
    return slice;
}

void HostRateAdapter::writeSlice(std::span<float* const> channels, const Slice& slice) {
    const auto stereo = channels.first(std::min<std::size_t>(channels.size(), 2));
    bypass.keepInput(stereo, slice.hostBegin, slice.hostEnd);
    if (converter) {
        converter->write(stereo, slice);
    } else {
        for (std::size_t channel = 0; channel < stereo.size(); ++channel)
            std::copy_n(slice.output[channel], slice.frames, stereo[channel] + slice.hostBegin);
    }
    bypass.mixOutput(stereo, slice.hostBegin, slice.hostEnd);
    for (float* extra : channels.subspan(stereo.size()))
        std::fill(extra + slice.hostBegin, extra + slice.hostEnd, 0.0f);
}

} // namespace vorn
