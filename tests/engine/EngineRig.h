#pragma once

#include "engine/Engine.h"
#include "engine/StereoBlock.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <ostream>

namespace vorn {

inline void PrintTo(Status status, std::ostream* out) {
    *out << statusCodeToString(status.code);
}

} // namespace vorn

namespace vorn::test {

inline constexpr Status kOk;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

/// Audio in which no sample is zero and neighbours differ.
inline StereoBlock markedAudio(std::size_t frames) {
    StereoBlock audio(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        audio.left[frame] = 0.25 + 0.125 * std::sin(0.05 * static_cast<double>(frame));
        audio.right[frame] = -0.5 * audio.left[frame];
    }
    return audio;
}

inline double levelDb(SignalView signal, std::size_t start, std::size_t frames) {
    return toDecibels(rms(signal.subspan(start, frames)));
}

/// An initialised engine, with buffers for its loops.
struct EngineRig {
    static constexpr double kRate = 48000.0;
    static constexpr std::uint32_t kBufferFrames = 12000;
    static constexpr std::uint32_t kMaxBlockFrames = 256;

    static constexpr double seconds(double frames) { return frames / kRate; }

    EngineRig() { EXPECT_EQ(engine.initialize({kRate, 16, kMaxBlockFrames}), kOk); }

    static LoopConfiguration settingsFor(StereoBlock& buffer, FrameSpan window = {1000, 5000}) {
        return {.bufferLeft = buffer.left.data(),
                .bufferRight = buffer.right.data(),
                .bufferFrames = static_cast<std::uint32_t>(buffer.size()),
                .loopLengthSeconds = seconds(window.length()),
                .loopStartSeconds = seconds(window.start)};
    }

    VoiceHandle addLoop(FrameSpan window = {1000, 5000}) {
        const auto created = engine.createLoop(settingsFor(buffers.emplace_back(kBufferFrames), window));
        EXPECT_EQ(created.status, kOk);
        return created.value;
    }

    static LoopDumpData dumpOf(const StereoBlock& audio, FrameSpan window, FrameSpan recorded) {
        return {audio.left.data(),
                audio.right.data(),
                static_cast<std::uint32_t>(audio.size()),
                window.start,
                window.end,
                recorded.start,
                recorded.end,
                48000};
    }

    /// A stopped loop whose whole buffer holds marked audio.
    VoiceHandle addLoadedLoop(FrameSpan window = {2000, 6000}, FrameSpan recorded = {2000, 6000}) {
        const VoiceHandle loop = addLoop();
        EXPECT_EQ(engine.loadLoopDump(loop, dumpOf(markedAudio(kBufferFrames), window, recorded)), kOk);
        return loop;
    }

    /// Renders in place, from an input that holds one value.
    StereoBlock render(std::size_t frames, double input = 0.0, std::size_t blockFrames = 128) {
        StereoBlock audio(frames);
        std::ranges::fill(audio.left, input);
        std::ranges::fill(audio.right, input);
        for (std::size_t start = 0; start < frames; start += blockFrames) {
            double* const left = &audio.left[start];
            double* const right = &audio.right[start];
            const auto count = static_cast<std::uint32_t>(std::min(blockFrames, frames - start));
            EXPECT_EQ(engine.processBlock({left, right, left, right, count}), kOk);
        }
        return audio;
    }

    std::vector<EventRecord> takeEvents(EventType type) {
        std::vector<EventRecord> events(2048);
        events.resize(engine.popEvents(events.data(), events.size()).value);
        std::erase_if(events, [type](const EventRecord& event) { return event.type != type; });
        return events;
    }

    LoopLayout layout(VoiceHandle loop) const { return engine.getLoopLayout(loop).value; }
    LoopSnapshot snapshot(VoiceHandle loop) const { return engine.getLoopSnapshot(loop).value; }

    std::deque<StereoBlock> buffers;
    Engine engine;
};

} // namespace vorn::test
