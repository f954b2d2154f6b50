/*
 * Renders a stereo loop in double precision, one frame per nextFrame call. readHeads sums up to
 * four read heads: the active one, the one fading out, and two left over from an interrupted
 * crossfade. The sum is scaled by pregain, measured by a level follower that both channels share,
 * and shaped by colour, whose filter memory lives in each Channel. Heads, follower and filters
 * carry over between frames, so the result depends on the order of the cutTo and nextFrame calls.
 */
#include "support/PlainLoop.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::test {
namespace {

using std::numbers::pi;

// fmod keeps the sign of the index: in a buffer of 1000 frames, -1 stays -1 and becomes 999.
// Wrapping happens at the ends of the buffer, not of the loop, and the buffer must not be empty.
double sampleAt(std::span<const double> buffer, double index) {
    const double frames = static_cast<double>(buffer.size());
    const double remainder = std::fmod(index, frames);
    return buffer[static_cast<std::size_t>(remainder < 0.0 ? remainder + frames : remainder)];
}

// A cubic Hermite curve that meets y0 at t = 0 and y1 at t = 1; the outer two samples only shape
// the slopes.
double interpolate(std::span<const double> buffer, double phase) {
    const double i = std::floor(phase), t = phase - i;
    const double ym1 = sampleAt(buffer, i - 1), y0 = sampleAt(buffer, i);
    const double y1 = sampleAt(buffer, i + 1), y2 = sampleAt(buffer, i + 2);
    const double c1 = 0.5 * (y1 - ym1);
    const double c2 = ym1 - 2.5 * y0 + 2 * y1 - 0.5 * y2;
    const double c3 = 0.5 * (y2 - ym1) + 1.5 * (y0 - y1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

} // namespace

PlainLoop::PlainLoop(std::span<const double> left, std::span<const double> right, const Settings& loopSettings)
    : settings(loopSettings), channels{Channel{left}, Channel{right}}, active{settings.loopStart, 0.0, 0.0, 1.0},
      attack(std::exp(-1 / (0.001 * settings.sampleRate))), release(std::exp(-1 / (0.02 * settings.sampleRate))) {
    // Filter coefficients are computed only here, as are attack and release, while rate, pregain,
    // bias, gain and pan are read anew for each frame.
    for (Channel& channel : channels) {
        channel.shelf = shelfFilter();
        channel.highpass.fill(passFilter(settings.highpassHz, true));
        channel.lowpass.fill(passFilter(settings.lowpassHz, false));
    }
}

void PlainLoop::cutTo(double phase) {
    crossfadeTo(phase, true);
}

// The outgoing head restarts its fade from 1 and the previous inactive head is replaced, which
// would jump in mid-fade. The bridge therefore keeps copies of both heads as they were and blends
// from them to the new pair. A bridge that is already running is not restarted.
void PlainLoop::crossfadeTo(double phase, bool mayBridge) {
    if (mayBridge && bridgeWeight == 0.0 && (active.fade < 0.996 || inactive.fade > 0.004)) {
        bridged = {active, inactive};
        bridgeWeight = 1.0;
    }
    inactive = {active.phase, active.rate, 1.0, -1.0};
    active = {phase, active.rate, 0.0, 1.0};
}

PlainLoop::Frame PlainLoop::nextFrame() {
    Frame frame = readHeads();
    for (double& sample : frame)
        sample *= settings.pregain;

    const double level = std::max(std::abs(frame[0]), std::abs(frame[1]));
    const double coefficient = level > follower ? attack : release;
    follower = (1 - coefficient) * level + coefficient * follower;

    // Constant power: pan 0 gives pi / 4 and about 0.707 on both sides, and pan -1 gives 0, which
    // is left only.
    const double theta = (settings.pan + 1) * pi / 4;
    return {std::cos(theta) * settings.gain * colour(channels[0], frame[0]),
            std::sin(theta) * settings.gain * colour(channels[1], frame[1])};
}

double PlainLoop::bridgeFrames() const {
    return std::max(1.0, settings.sampleRate * std::min(settings.crossfadeSeconds, 0.005));
}

void PlainLoop::play(Head& head, double weight, Frame& frame) const {
    if (head.fadeDirection == 0.0)
        return;
    const double crossfadeFrames = std::max(1.0, settings.sampleRate * settings.crossfadeSeconds);
    // The smoothed fades of two opposite heads add up to 1, so their squared gains do too: at fade
    // 0.5 each has about 0.707.
    const double gain = weight * std::sin(pi / 2 * (3 - 2 * head.fade) * head.fade * head.fade);
    for (const int side : {0, 1})
        frame[side] += interpolate(channels[side].buffer, head.phase) * gain;
    head.phase += head.rate;
    // The fade follows distance travelled: 480 crossfade frames last 240 output frames at rate 2.
    // The small floor matters at rate 0, where a new head would otherwise stay at fade 0 and be
    // stopped just below.
    head.fade += head.fadeDirection * std::max(std::abs(head.rate), 0.000001) / crossfadeFrames;
    head.fade = std::min(head.fade, 1.0);
    if (head.fade <= 0.0)
        head = {};
}

PlainLoop::Frame PlainLoop::readHeads() {
    Frame frame{};
    if (bridgeWeight > 0.0) {
        bridgeWeight = std::max(0.0, bridgeWeight - 1 / bridgeFrames());
        for (Head& head : bridged)
            play(head, bridgeWeight, frame);
    }
    // Only the active head follows rate changes; an outgoing head keeps the rate it had at the
    // jump.
    active.rate = settings.rate;
    const double phaseBefore = active.phase;
    for (Head* head : {&active, &inactive})
        play(*head, 1 - bridgeWeight, frame);
    if (active.rate >= 0.0 ? active.phase >= settings.loopEnd : active.phase < settings.loopStart) {
        // A head that crossed from inside carries what lay beyond the edge.
        const double length = settings.loopEnd - settings.loopStart;
        const bool cameFromInside = phaseBefore >= settings.loopStart && phaseBefore < settings.loopEnd;
        double target = active.rate >= 0.0 ? settings.loopStart : settings.loopEnd;
        if (cameFromInside) {
            // For a loop from 100 to 200, stepping forward to 200.5 lands on 100.5, and stepping
            // back to 99.7 lands on 199.7.
            const double offset = std::fmod(active.phase - settings.loopStart, length);
            target = settings.loopStart + (offset < 0.0 ? offset + length : offset);
        }
        // A loop that is passed in less time than a bridge lasts starts none.
        crossfadeTo(target, length >= std::abs(active.rate) * bridgeFrames());
    }
    return frame;
}

double PlainLoop::colour(Channel& channel, double driven) const {
    // The bias is scaled by the follower, so it fades away with the signal. The offset it adds is
    // taken out by the DC blocker on the next line, which needs the previous dcInput and so runs
    // before that is replaced.
    const double saturated = std::tanh(driven + follower * settings.bias);
    channel.dcOutput = 0.99 * channel.dcOutput + (saturated - channel.dcInput);
    channel.dcInput = saturated;

    double sample = channel.shelf.process(std::tanh(channel.dcOutput));
    if (settings.highpassHz > 0.0)
        sample = channel.highpass[1].process(channel.highpass[0].process(sample));
    if (settings.lowpassHz > 0.0)
        sample = channel.lowpass[1].process(channel.lowpass[0].process(sample));
    return sample;
}

// Without a boost the default coefficients pass the signal unchanged. Otherwise the gain is a at 0
// Hz and 1 at the top of the band: 6 dB gives about 1.995 for the lows.
PlainLoop::Biquad PlainLoop::shelfFilter() const {
    if (settings.bassBoostDb <= 0.0)
        return {};
    const double a = std::pow(10.0, settings.bassBoostDb / 20), q = settings.bassQ;
    const double w = std::tan(pi * settings.bassHz / settings.sampleRate);
    const double n = 1 + w / q + w * w, t = std::sqrt(a) / q * w, m = a * w * w;
    return {(1 + t + m) / n, 2 * (m - 1) / n, (1 - t + m) / n, 2 * (w * w - 1) / n, (1 - w / q + w * w) / n};
}

PlainLoop::Biquad PlainLoop::passFilter(double hz, bool isHighpass) const {
    const double w0 = 2 * pi * hz / settings.sampleRate, c = std::cos(w0);
    const double alpha = std::sin(w0) / (2 * settings.filterQ), a0 = 1 + alpha;
    const double b0 = (isHighpass ? 1 + c : 1 - c) / 2 / a0;
    return {b0, (isHighpass ? -2 : 2) * b0, b0, -2 * c / a0, (1 - alpha) / a0};
}

double PlainLoop::Biquad::process(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

} // namespace vorn::test
