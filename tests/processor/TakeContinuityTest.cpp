#include "processor/ProcessorTestSupport.h"

#include "engine/Engine.h"
#include "engine/StereoBlock.h"

#include <array>
#include <initializer_list>
#include <iomanip>
#include <iterator>
#include <numbers>
#include <sstream>

namespace vorn::test {
namespace {

constexpr double kSampleRate = 48000.0;
constexpr double kToneHz = 60.0;
constexpr double kTonePeriodFrames = kSampleRate / kToneHz;
constexpr double kLevel = 0.25;
// The fade time that a new loop has: its read crossfades, its post-roll and the tape-stop ramp.
constexpr double kFadeSeconds = 0.01;
// A take fades in and out over 10 ms of input.
constexpr double kRecordFadeFrames = 480.0;
// A stop writes on in a straight line, through its post-roll and its fade, as far as the head goes meanwhile.
constexpr double kCarryOnFrames = kFadeSeconds * kSampleRate + kRecordFadeFrames;
constexpr std::uint32_t kBufferFrames = 48000;
constexpr std::uint32_t kWindowStart = 12000;
constexpr std::uint32_t kMaxBlockFrames = 1000;
constexpr std::uint32_t kBlockSizes[] = {1, 64, 1000};
constexpr double kRates[] = {1.0, -1.0, 0.73, -0.73, 2.5, -3.3};

/// A window of about a quarter of a second whose lap at this rate holds whole periods of the tone, so that the layers
/// of a take lie in phase and its peak grows by one level with each of them.
FrameSpan windowFor(double rate) {
    const double speed = std::abs(rate);
    const double periods = std::max(1.0, std::round(12000.0 / (kTonePeriodFrames * speed)));
    return {kWindowStart, kWindowStart + static_cast<std::uint32_t>(std::lround(periods * kTonePeriodFrames * speed))};
}

/// A tone that peaks on every whole period, where the gestures come, or a steady level.
enum class Feed { Tone, Level };

double inputAt(Feed feed, std::uint64_t frame) {
    const double seconds = static_cast<double>(frame) / kSampleRate;
    return feed == Feed::Level ? kLevel : kLevel * std::cos(2.0 * std::numbers::pi * kToneHz * seconds);
}

/// How many times the head crossed each buffer frame while its loop was writing, followed one frame at a time.
class Passes {
public:
    void follow(double from, double to) {
        const auto cellFrom = static_cast<std::int64_t>(std::floor(from));
        const auto cellTo = static_cast<std::int64_t>(std::floor(to));
        if (!started)
            add(cellFrom);
        started = true;
        // No rate moves the head this far in a frame: it jumped, or came round.
        if (std::abs(to - from) > 8.0)
            add(cellTo);
        else if (cellTo > cellFrom)
            for (std::int64_t cell = cellFrom + 1; cell <= cellTo; ++cell)
                add(cell);
        else
            for (std::int64_t cell = cellTo; cell < cellFrom; ++cell)
                add(cell);
    }

    /// The most passes over any frame within `radius` of each, since a fade may carry a pass on that far. Beyond the
    /// edges of a window the loop mirrors the other edge, which is then overdubbed as well.
    std::vector<int> nearby(std::size_t radius, const std::vector<FrameSpan>& windows) const {
        std::array<int, 64> present{};
        std::vector<int> most(counts.size());
        const auto frames = static_cast<std::int64_t>(counts.size()), reach = static_cast<std::int64_t>(radius);
        for (std::int64_t frame = -reach; frame < frames; ++frame) {
            if (frame + reach < frames)
                ++present[counts[frame + reach]];
            if (frame - reach - 1 >= 0)
                --present[counts[frame - reach - 1]];
            if (frame >= 0) {
                int level = static_cast<int>(present.size()) - 1;
                while (level > 0 && present[level] == 0)
                    --level;
                most[frame] = level;
            }
        }
        std::vector<int> withMirrors = most;
        std::vector<FrameSpan> mirrored;
        for (const FrameSpan window : windows) {
            if (std::ranges::find(mirrored, window) != mirrored.end())
                continue;
            mirrored.push_back(window);
            for (std::uint32_t offset = 0; offset < std::min<std::size_t>(radius, window.length()); ++offset) {
                if (window.end + offset < most.size())
                    withMirrors[window.end + offset] += most[window.start + offset];
                if (window.start > offset)
                    withMirrors[window.start - 1 - offset] += most[window.end - 1 - offset];
            }
        }
        return withMirrors;
    }

private:
    void add(std::int64_t cell) {
        if (cell >= 0 && cell < static_cast<std::int64_t>(counts.size()))
            counts[cell] = std::min(counts[cell] + 1, 63);
    }

    std::vector<int> counts = std::vector<int>(kBufferFrames);
    bool started = false;
};

/// One loop of its own engine, empty and stopped at the start of its window, fed the tone or the level in blocks of one
/// size.
/// Whatever the caller does between blocks lands on the same frame for every size.
struct Take {
    Take(double loopRate, std::uint32_t blocks, Feed fed) : rate(loopRate), blockFrames(blocks), feed(fed) {
        EXPECT_TRUE(engine.initialize({kSampleRate, 1, kMaxBlockFrames}).ok());
        loop = engine
                   .createLoop({.bufferLeft = buffer.left.data(),
                                .bufferRight = buffer.right.data(),
                                .bufferFrames = kBufferFrames,
                                .loopLengthSeconds = window.length() / kSampleRate,
                                .crossfadeSeconds = kFadeSeconds,
                                .loopStartSeconds = window.start / kSampleRate})
                   .value;
        const LoopLayout layout = engine.getLoopLayout(loop).value;
        EXPECT_EQ(layout.window, window);
        engine.setPostRollDurationSeconds(loop, kFadeSeconds);
        engine.setPlaybackRate(loop, rate);
    }

    double lapFrames() const { return window.length() / std::abs(rate); }
    /// The whole period of the tone nearest to that many laps, so that a step there would show in full.
    std::uint64_t frameAt(double laps, std::int64_t plusFrames = 0) const {
        const double periods = std::round(laps * lapFrames() / kTonePeriodFrames);
        return static_cast<std::uint64_t>(std::llround(periods * kTonePeriodFrames) + plusFrames);
    }

    double headFrame() const { return engine.getActivePosition(loop).value * kSampleRate; }
    bool isWriting() const { return engine.getRecordState(loop).value != RecordState::Idle; }

    void renderTo(std::uint64_t end) {
        std::array<EventRecord, 64> events;
        while (frame < end) {
            const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(blockFrames, end - frame));
            for (std::uint32_t i = 0; i < frames; ++i)
                input[i] = inputAt(feed, frame + i);
            const double headBefore = headFrame();
            const bool wasWriting = isWriting();
            EXPECT_TRUE(
                engine.processBlock({input.data(), input.data(), output.left.data(), output.right.data(), frames})
                    .ok());
            frame += frames;
            if (passes && (wasWriting || isWriting()))
                passes->follow(headBefore, headFrame());
            while (engine.popEvents(events.data(), events.size()).value == events.size()) {
            }
        }
    }

    /// Runs on until the loop writes no more, and a little longer, in which the buffer holds still.
    void finish() {
        const std::uint64_t giveUp = frame + static_cast<std::uint64_t>(5 * kSampleRate);
        while (isWriting() && frame < giveUp)
            renderTo(frame + blockFrames);
        EXPECT_FALSE(isWriting());
        const StereoBlock written = buffer;
        renderTo(frame + 1000);
        EXPECT_TRUE(written.left == buffer.left && written.right == buffer.right) << "written after the take ended";
    }

    double rate;
    std::uint32_t blockFrames;
    Feed feed;
    FrameSpan window = windowFor(rate);
    StereoBlock buffer{kBufferFrames};
    StereoBlock output{kMaxBlockFrames};
    std::vector<double> input = std::vector<double>(kMaxBlockFrames);
    std::uint64_t frame = 0;
    Passes* passes = nullptr; ///< Followed only in blocks of one frame.
    Engine engine;
    VoiceHandle loop;
};

/// The frame of either channel that stands furthest off the line through its neighbours, as a share of the peak.
struct Bend {
    double share = 0.0;
    std::size_t frame = 0;
    bool right = false;
    double before = 0.0, at = 0.0, after = 0.0, peak = 0.0;

    std::string describe() const {
        std::ostringstream text;
        text << std::setprecision(5) << share << " of the peak " << peak << " at frame " << frame
             << (right ? " (right)" : " (left)") << ": it holds " << at << " between " << before << " and " << after
             << ", whose line passes " << 0.5 * (before + after);
        return text.str();
    }
};

/// Over the frames that the loop plays, inside the windows that it began and ended with, but those next to `skipped`.
Bend sharpestBend(const StereoBlock& buffer, std::initializer_list<FrameSpan> windows, double takePeak,
                  const std::vector<std::int64_t>& skipped) {
    Bend worst;
    worst.peak = takePeak;
    const auto isSkipped = [&](std::size_t frame) {
        return std::ranges::any_of(
            skipped, [&](std::int64_t edge) { return std::abs(static_cast<std::int64_t>(frame) - edge) <= 2; });
    };
    for (const FrameSpan window : windows) {
        for (const bool right : {false, true}) {
            const std::vector<double>& audio = right ? buffer.right : buffer.left;
            for (std::size_t i = window.start + 1; i + 1 < window.end; ++i) {
                const double share = std::abs(audio[i] - 0.5 * (audio[i - 1] + audio[i + 1])) / worst.peak;
                if (share > worst.share && !isSkipped(i))
                    worst = {share, i, right, audio[i - 1], audio[i], audio[i + 1], worst.peak};
            }
        }
    }
    return worst;
}

/// The frame that holds the most layers beyond what the passes near it put there, and the longest stretch of frames
/// that hold more than that, as a crossfade between a stretch that ends and one that begins may.
struct Fullness {
    double excess = -std::numeric_limits<double>::infinity();
    std::size_t frame = 0;
    double layers = 0.0;
    int passes = 0;
    std::size_t longestOverlap = 0, overlapEnd = 0;

    std::string describe() const {
        std::ostringstream text;
        text << "frame " << frame << " holds " << std::setprecision(5) << layers << " layers, where " << passes
             << " passes went; " << longestOverlap << " frames up to frame " << overlapEnd << " hold more";
        return text.str();
    }
};

Fullness fullestFrame(const StereoBlock& buffer, const std::vector<int>& passes) {
    Fullness worst;
    std::size_t overlap = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const double layers = std::max(std::abs(buffer.left[i]), std::abs(buffer.right[i])) / kLevel;
        // Writing runs a few frames behind the head, so the first frames of a fade-in land where it has not been.
        const double excess = layers - passes[i] * 1.01 - 0.1;
        if (excess > worst.excess)
            worst = {excess, i, layers, passes[i], worst.longestOverlap, worst.overlapEnd};
        overlap = excess > 0.0 ? overlap + 1 : 0;
        if (overlap > worst.longestOverlap)
            worst.longestOverlap = overlap, worst.overlapEnd = i;
    }
    return worst;
}

using Action = std::function<void(Take&)>;

struct Step {
    double atLaps;
    std::int64_t plusFrames;
    Action act;
};

struct Gesture {
    const char* name;
    std::vector<double> rates;
    Action prepare;
    std::vector<Step> steps;
    bool recordKeyEnds = true;
    double shortestTakeSeconds = 0.0;
    /// A head that crawls presses the input together, which bends a tone more than any fade can: such a take is
    /// measured by the steady level alone.
    bool crawls = false;
};

Action setRate(double rate) {
    return [rate](Take& take) { take.engine.setPlaybackRate(take.loop, rate); };
}

void restoreRate(Take& take) {
    take.engine.setPlaybackRate(take.loop, take.rate);
}

void turn(Take& take) {
    take.engine.setPlaybackRate(take.loop, -take.rate);
}

void setTapeStop(Take& take) {
    LoopParamsDelta delta;
    delta.tapeStopMode = 3;
    take.engine.updateLoop(take.loop, delta);
}

/// The rate swung through 0 and back by a slow LFO, a new value every 5 ms: glided to, or stepped to as a host's
/// automation does, landing on 0 or stepping across it.
std::vector<Step> rateSwing(bool glided, double phase) {
    std::vector<Step> steps;
    for (int step = 1; step <= 80; ++step) {
        steps.push_back({1.4, step * 240, [=](Take& take) {
                             if (glided)
                                 take.engine.setPlaybackRateSlewTime(take.loop, 240.0 / kSampleRate);
                             const double angle = std::numbers::pi * (step + phase) / 40.0;
                             take.engine.setPlaybackRate(take.loop, take.rate * std::cos(angle));
                         }});
    }
    return steps;
}

/// The window's length or start swung by an LFO, a new value every 5 ms, so that its edges pass the head again and
/// again, and back to where they began.
std::vector<Step> windowSwing(bool length) {
    std::vector<Step> steps;
    for (int step = 1; step <= 80; ++step) {
        steps.push_back({1.4, step * 240, [=](Take& take) {
                             const double angle = std::numbers::pi * step / 20.0;
                             const double frames = take.window.length();
                             if (length)
                                 take.engine.setLoopLength(take.loop,
                                                           (0.775 + 0.225 * std::cos(angle)) * frames / kSampleRate);
                             else
                                 take.engine.setLoopStartKeepingLength(
                                     take.loop, (take.window.start + 0.3 * std::sin(angle) * frames) / kSampleRate);
                         }});
    }
    return steps;
}

/// A change a few frames before the head comes round at the end of its second lap, while its write is still on its way
/// to the edge.
std::vector<Step> asTheHeadComesRound(Action act) {
    return {{2.0, -4, std::move(act)}};
}

Action scaleLength(double scale) {
    return [scale](Take& take) { take.engine.setLoopLength(take.loop, scale * take.window.length() / kSampleRate); };
}

/// The window moved or resized under the head, once or by an LFO.
std::vector<Gesture> windowGestures() {
    const std::vector<double> all(std::begin(kRates), std::end(kRates));
    return {
        {"window moved off the head",
         all,
         {},
         {{1.4, 0,
           [](Take& take) {
               const double start = take.window.start + 0.5 * take.window.length();
               take.engine.setLoopStartKeepingLength(take.loop, start / kSampleRate);
           }}}},
        {"window shrunk behind the head",
         all,
         {},
         {{1.4, 0,
           [](Take& take) {
               // Whole periods of the tone still, so that the layers stay in phase.
               const double period = kTonePeriodFrames * std::abs(take.rate);
               const double length = std::round(0.3 * take.window.length() / period) * period;
               take.engine.setLoopLength(take.loop, std::round(length) / kSampleRate);
           }}}},
        {"window shortened ahead of the head", all, {}, {{1.4, 0, scaleLength(0.7)}}},
        {"window halved as the head comes round", all, {}, asTheHeadComesRound(scaleLength(0.5))},
        {"window grown as the head comes round", all, {}, asTheHeadComesRound(scaleLength(1.5))},
        {"window moved far as the head comes round", all, {}, asTheHeadComesRound([](Take& take) {
             const double start = take.window.start + 0.4 * take.window.length();
             take.engine.setLoopStartKeepingLength(take.loop, start / kSampleRate);
         })},
        {"window's length swung", all, {}, windowSwing(true)},
        {"window's start swung", all, {}, windowSwing(false)},
    };
}

std::vector<Gesture> gestures() {
    const std::vector<double> all(std::begin(kRates), std::end(kRates));
    std::vector<Gesture> list = {
        {"plain take", all, {}, {}},
        {"rest of 0.2 s", all, {}, {{1.4, 0, setRate(0.0)}, {1.4, 9600, restoreRate}}},
        {"rest of 5 ms", all, {}, {{1.4, 0, setRate(0.0)}, {1.4, 240, restoreRate}}},
        {"turn", all, {}, {{1.4, 0, turn}}},
        {"turn to 1.5", {-2.5}, {}, {{1.4, 0, setRate(1.5)}}},
        {"turn to -0.25", {1.0}, {}, {{1.4, 0, setRate(-0.25)}}},
        {"rate glided through 0 and back", all, {}, rateSwing(true, 0.0), true, 0.0, true},
        {"rate stepped to 0 and back", all, {}, rateSwing(false, 0.0), true, 0.0, true},
        {"rate stepped across 0 and back", all, {}, rateSwing(false, 0.5), true, 0.0, true},
        {"take ended as a crawling head comes to rest, with no post-roll",
         all,
         [](Take& take) { take.engine.setPostRollDurationSeconds(take.loop, 0.0); },
         {{1.4, 0, [](Take& take) { take.engine.setPlaybackRate(take.loop, 0.05 * take.rate); }},
          {1.4, 2400,
           [](Take& take) {
               take.engine.setPlaybackRate(take.loop, 0.0);
               take.engine.pressRecord(take.loop);
           }}},
         false,
         0.0,
         true},
        {"take ended while the head crawls at 1/10000 of its rate",
         all,
         {},
         {{1.4, 0, [](Take& take) { take.engine.setPlaybackRate(take.loop, 1e-4 * take.rate); }},
          {1.4, 2000, [](Take& take) { take.engine.pressRecord(take.loop); }}},
         false},
        {"tape start from a stopped loop", all, setTapeStop, {}},
        {"tape stop by play off",
         all,
         {},
         {{1.4, 0,
           [](Take& take) {
               setTapeStop(take);
               take.engine.setPlaybackEnabled(take.loop, false);
           }}},
         false},
        {"jump", all, {}, {{1.4, 0, [](Take& take) { take.engine.cutToNormalizedPosition(take.loop, 0.85); }}}},
        {"three jumps 100 frames apart",
         all,
         {},
         {{1.4, 0, [](Take& take) { take.engine.cutToNormalizedPosition(take.loop, 0.85); }},
          {1.4, 100, [](Take& take) { take.engine.cutToNormalizedPosition(take.loop, 0.15); }},
          {1.4, 200, [](Take& take) { take.engine.cutToNormalizedPosition(take.loop, 0.6); }}}},
        {"jump just after the head comes round",
         all,
         {},
         {{2.0, 100, [](Take& take) { take.engine.cutToNormalizedPosition(take.loop, 0.6); }}}},
        {"reset every 0.3 s",
         all,
         [](Take& take) {
             LoopParamsDelta delta;
             delta.notes = LoopParamsDelta::Notes{.noteResetEverySeconds = 0.3};
             take.engine.updateLoop(take.loop, delta);
         },
         {},
         true,
         0.75},
        {"begun 300 frames before the wrap",
         {1.0, -1.0, 0.73, -0.73, 2.5, -3.3, 3.3},
         [](Take& take) {
             const double before = 300.0 * std::abs(take.rate);
             const double frame = take.rate > 0 ? take.window.end - before : take.window.start + before;
             take.engine.cutToPositionSeconds(take.loop, frame / kSampleRate);
         },
         {}},
    };
    std::ranges::move(windowGestures(), std::back_inserter(list));
    return list;
}

/// What a take left in the buffer, and the windows it had, from the first to the last.
struct Recorded {
    StereoBlock buffer;
    std::vector<FrameSpan> windows;
    FrameSpan firstWindow = windows.front(), lastWindow = windows.back();

    /// Over the first and the last window. Where the window changed, a window may take in an edge of the other, or of
    /// the stretch that the loop mirrors beyond it, which the loop held before and no write made: those few frames are
    /// left out.
    Bend sharpestBend() const {
        const double takePeak = std::max(peak(buffer.left), peak(buffer.right));
        std::vector<std::int64_t> edges;
        if (firstWindow != lastWindow) {
            const auto mirrored = static_cast<std::int64_t>(kFadeSeconds * kSampleRate);
            for (const FrameSpan window : {firstWindow, lastWindow})
                for (const std::int64_t edge : {std::int64_t{window.start}, std::int64_t{window.end}})
                    edges.insert(edges.end(), {edge, edge - mirrored, edge + mirrored});
        }
        return test::sharpestBend(buffer, {firstWindow, lastWindow}, takePeak, edges);
    }
};

/// Records from the start of the window, makes the gesture in the second lap and ends the take in the third.
Recorded record(const Gesture& gesture, double rate, std::uint32_t blockFrames, Feed feed, Passes* passes = nullptr) {
    Take take(rate, blockFrames, feed);
    take.passes = passes;
    if (gesture.prepare)
        gesture.prepare(take);
    take.engine.pressRecord(take.loop);
    std::vector<FrameSpan> windows{take.window};
    for (const Step& step : gesture.steps) {
        take.renderTo(take.frameAt(step.atLaps, step.plusFrames));
        step.act(take);
        windows.push_back(take.engine.getLoopLayout(take.loop).value.window);
    }
    if (gesture.recordKeyEnds) {
        take.renderTo(
            std::max(take.frameAt(2.7), take.frameAt(gesture.shortestTakeSeconds * kSampleRate / take.lapFrames())));
        take.engine.pressRecord(take.loop);
    }
    take.finish();
    windows.push_back(take.engine.getLoopLayout(take.loop).value.window);
    return {take.buffer, windows};
}

std::string caseName(const char* gesture, double rate, std::uint32_t blockFrames) {
    std::ostringstream text;
    text << gesture << ", rate " << rate << ", blocks of " << blockFrames;
    return text.str();
}

TEST(TakeContinuity, EveryGestureWhileOverdubbingLeavesTheTakeAsSmoothAsAPlainOne) {
    const Gesture plainTake = gestures().front();
    const double plainTone = record(plainTake, 1.0, 64, Feed::Tone).sharpestBend().share;
    const double plainLevel = record(plainTake, 1.0, 64, Feed::Level).sharpestBend().share;
    testing::Test::RecordProperty("plain take", std::to_string(plainTone) + ", steady " + std::to_string(plainLevel));
    for (const Gesture& gesture : gestures()) {
        for (const double rate : gesture.rates) {
            Passes passes;
            for (const std::uint32_t blockFrames : kBlockSizes) {
                const std::string name = caseName(gesture.name, rate, blockFrames);
                SCOPED_TRACE(name);
                // In blocks of one frame, the level is recorded first, to find the passes for all sizes.
                const Recorded level =
                    record(gesture, rate, blockFrames, Feed::Level, blockFrames == 1 ? &passes : nullptr);
                const Bend levelBend = level.sharpestBend();
                const Bend bend = record(gesture, rate, blockFrames, Feed::Tone).sharpestBend();
                if (!gesture.crawls) {
                    EXPECT_LE(bend.share, 3.0 * plainTone) << bend.describe();
                }
                EXPECT_LE(levelBend.share, 3.0 * plainLevel) << "steady: " << levelBend.describe();
                const auto radius = static_cast<std::size_t>(kCarryOnFrames * std::max(1.0, std::abs(rate)) + 24.0);
                const Fullness fullest = fullestFrame(level.buffer, passes.nearby(radius, level.windows));
                // An equal-power crossfade of a steady input holds up to 1.414 layers, over no more than the fade.
                EXPECT_LE(fullest.excess, std::numbers::sqrt2 - 1.0 - 0.09) << fullest.describe();
                EXPECT_LE(fullest.longestOverlap, kRecordFadeFrames * std::max(1.0, std::abs(rate)) + 16.0)
                    << fullest.describe();
                testing::Test::RecordProperty(name, bend.describe() + "; steady: " + levelBend.describe() + "; " +
                                                        fullest.describe());
            }
        }
    }
}

/// The shortest stretch of the window, going round its edge if need be, that holds every frame of the window that
/// strays more than 1 % from one layer.
struct Overlap {
    std::uint32_t frames = 0, first = 0;
    std::size_t fullest = 0;
    double fullestLayers = 0.0, emptiestLayers = 1.0;

    std::string describe() const {
        std::ostringstream text;
        text << std::setprecision(5) << frames << " frames from frame " << first << " stray from one layer; frame "
             << fullest << " holds " << fullestLayers << " layers; the emptiest holds " << emptiestLayers;
        return text.str();
    }
};

Overlap strayingStretch(const StereoBlock& buffer, FrameSpan window) {
    Overlap overlap;
    std::vector<std::uint32_t> strays;
    for (std::uint32_t frame = window.start; frame < window.end; ++frame) {
        const double layers = buffer.left[frame] / kLevel;
        if (std::abs(layers - 1.0) > 0.01)
            strays.push_back(frame - window.start);
        if (layers > overlap.fullestLayers)
            overlap.fullest = frame, overlap.fullestLayers = layers;
        overlap.emptiestLayers = std::min(overlap.emptiestLayers, layers);
    }
    if (strays.empty())
        return overlap;
    // Leave out the widest gap between strays, counting the one across the window's edge.
    std::uint32_t widestGap = strays.front() + window.length() - strays.back(), after = strays.front();
    for (std::size_t i = 1; i < strays.size(); ++i) {
        if (strays[i] - strays[i - 1] > widestGap)
            widestGap = strays[i] - strays[i - 1], after = strays[i];
    }
    overlap.frames = window.length() - widestGap + 1;
    overlap.first = window.start + after;
    return overlap;
}

TEST(TakeContinuity, ARecordOnceTakeMeetsItsStartInOneCrossfadeAndHoldsOneLayerElsewhere) {
    for (const auto& [startFraction, postRollSeconds] :
         {std::pair{0.0, kFadeSeconds}, {0.37, kFadeSeconds}, {0.37, 0.1}}) {
        for (const double rate : kRates) {
            for (const std::uint32_t blockFrames : kBlockSizes) {
                std::ostringstream name;
                name << caseName("record once", rate, blockFrames) << ", from " << startFraction
                     << " of the window, post-roll " << postRollSeconds << " s";
                SCOPED_TRACE(name.str());
                Take take(rate, blockFrames, Feed::Level);
                take.engine.cutToNormalizedPosition(take.loop, rate > 0.0 ? startFraction : 1.0 - startFraction);
                take.engine.setPostRollDurationSeconds(take.loop, postRollSeconds);
                take.engine.setRecordMode(take.loop, RecordMode::FixedSpan);
                take.engine.setRecordOnceSpanFrames(take.loop,
                                                    static_cast<std::uint64_t>(std::llround(take.lapFrames())));
                take.engine.pressRecord(take.loop);
                take.renderTo(take.frameAt(1.0));
                take.finish();

                const Overlap overlap = strayingStretch(take.buffer, take.window);
                const double longestFade = kRecordFadeFrames * std::max(1.0, std::abs(rate)) + 16.0;
                EXPECT_LE(overlap.frames, longestFade) << overlap.describe();
                EXPECT_EQ(take.buffer.left, take.buffer.right);
                testing::Test::RecordProperty(name.str(), overlap.describe());
            }
        }
    }
}

} // namespace
} // namespace vorn::test
