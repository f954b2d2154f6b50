/*
 * Wraps a voice together with the memory it plays from, the scheduler it reports to and a growing
 * record of its output. Input goes through `run`, which cuts it into blocks, and the other playing
 * and recording helpers only set switches before they call it. The small accessors turn the
 * voice's seconds and separate start and end values into frames and spans that tests can compare.
 */
#pragma once

#include "engine/Scheduler.h"
#include "engine/voice/Voice.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vorn::test {

struct StereoSignal {
    Signal left;
    Signal right;
};

/// An event's type and its sample time.
using TimedEvent = std::pair<EventType, std::uint64_t>;

/// A voice over a buffer of its own, which keeps everything that the voice plays.
struct VoiceRig {
    // The voice gets raw pointers into `buffer`, so a test that resizes or swaps the buffer must
    // hand over the new pointers with replaceBuffer before it runs another block.
    explicit VoiceRig(StereoSignal audio, FrameSpan window, double sampleRate = kSignalRate)
        : buffer(std::move(audio)) {
        const auto frames = static_cast<std::uint32_t>(buffer.left.size());
        EXPECT_TRUE(voice
                        .initialize({sampleRate, buffer.left.data(), buffer.right.data(), frames, window.start,
                                     window.end, 0.01, 3})
                        .ok());
        voice.setScheduler(scheduler.get());
    }

    VoiceRig(const Signal& audio, FrameSpan window) : VoiceRig(StereoSignal{audio, audio}, window) {}

    /// Runs for the length of the input, which goes to both channels, and returns what the left one played meanwhile.
    Signal run(SignalView input) {
        const std::size_t start = played.left.size();
        played.left.resize(start + input.size());
        played.right.resize(start + input.size());
        // Asks `blockFrames` anew for each block and shortens the last one: 500 frames at 128 run
        // as 128, 128, 128 and 116. The function must not return 0, or the loop would never end.
        for (std::size_t done = 0; done < input.size();) {
            const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(blockFrames(), input.size() - done));
            EXPECT_TRUE(voice
                            .processBlock({.inputLeft = &input[done],
                                           .inputRight = &input[done],
                                           .outputLeft = &played.left[start + done],
                                           .outputRight = &played.right[start + done],
                                           .frames = frames})
                            .ok());
            done += frames;
        }
        return {played.left.begin() + static_cast<std::ptrdiff_t>(start), played.left.end()};
    }

    Signal run(std::size_t frames) { return run(Signal(frames)); }

    Signal play(std::size_t frames) {
        // Playback stays enabled afterwards, so later calls to `run` go on playing.
        voice.setPlaybackEnabled(true);
        return run(frames);
    }

    void record(SignalView input) {
        voice.setPlaybackEnabled(true);
        voice.setRecordEnabled(true);
        run(input);
    }

    /// Records, switches off at `stopFrame`, and lets the rest of the input run on.
    void recordUntil(std::size_t stopFrame, SignalView input) {
        // `stopFrame` must not exceed the length of the input.
        record(input.first(stopFrame));
        voice.setRecordEnabled(false);
        run(input.subspan(stopFrame));
    }

    // Takes frames at kSignalRate, the constructor's default rate, and passes the current rate
    // back in so that only the position changes.
    void cutTo(double phase) { voice.cutToPositionAndRate(phase / kSignalRate, voice.activeHeadPlaybackRate()); }
    double phase() const { return voice.activeHeadPositionSeconds() * kSignalRate; }
    FrameSpan window() const { return {voice.loopStartFrame(), voice.loopEndFrame()}; }
    FrameSpan recordedSpan() const { return {voice.recordedStartFrame(), voice.recordedEndFrame()}; }
    FrameSpan referenceSpan() const { return {voice.recordedReferenceStartFrame(), voice.recordedReferenceEndFrame()}; }

    PlayheadList playheads() const {
        PlayheadList heads;
        voice.getPlayheadSnapshots(heads);
        return heads;
    }

    std::vector<TimedEvent> takeEvents() {
        std::vector<TimedEvent> events;
        // Pops one event at a time until none is left, so a second call returns only what came in
        // between.
        for (EventRecord event; scheduler->popEvents(&event, 1) == 1;)
            events.emplace_back(event.type, event.sampleTime);
        return events;
    }

    StereoSignal buffer;
    StereoSignal played;
    std::function<std::uint32_t()> blockFrames = [] { return 128; };
    // Declared before the voice, as the buffers are, and so destroyed after it: the voice holds
    // plain pointers to them.
    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>();
    Voice voice;
};

} // namespace vorn::test
