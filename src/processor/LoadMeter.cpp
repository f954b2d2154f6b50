/*
 * Times each audio block from the construction of a `Measurement` to its destruction and feeds a
 * running load figure. When overrun reporting is on, the destructor also compares the time taken
 * with the time that the block lasts, and prints a line to stderr if it took longer.
 */
#include "processor/LoadMeter.h"

#include "processor/EngineFormat.h"
#include "processor/WallClock.h"
#include "support/DebugSwitch.h"

#include <cstdio>

namespace vorn {
namespace {

constexpr double kReportIntervalSeconds = 0.1;

} // namespace

LoadMeter::Measurement::Measurement(LoadMeter& meter, int frames)
    : owner(meter), blockFrames(frames), startSeconds(meter.reportsOverruns ? systemWallClockSeconds() : 0.0),
      timer(meter.loadMeasurer, std::max(frames, 1)) {}

// The body runs before the `timer` member is destroyed, so the load in a report does not yet count
// this block.
LoadMeter::Measurement::~Measurement() {
    if (owner.reportsOverruns && blockFrames > 0)
        owner.reportIfOverrun(blockFrames, startSeconds);
}

LoadMeter::LoadMeter() : reportsOverruns(isDebugSwitchOn("VORN_DEBUG_OVERRUNS")), sampleRate(kEngineSampleRate) {
    loadMeasurer.reset(sampleRate, kMaxEngineBlockFrames);
}

void LoadMeter::prepare(double hostSampleRate, int blockFrames) {
    loadMeasurer.reset(hostSampleRate, blockFrames);
    sampleRate = hostSampleRate > 0.0 ? hostSampleRate : kEngineSampleRate;
}

// For example, 480 frames at 48000 Hz last 10 ms, so 12 ms of work is reported with a ratio of
// 1.20. After a report, further overruns are dropped for `kReportIntervalSeconds`.
void LoadMeter::reportIfOverrun(int frames, double startSeconds) {
    const double nowSeconds = systemWallClockSeconds();
    const double elapsedSeconds = nowSeconds - startSeconds;
    const double blockSeconds = frames / sampleRate;
    if (elapsedSeconds <= blockSeconds || nowSeconds < overrunNextReportSeconds)
        return;
    std::fprintf(stderr, "[OVERRUN blockMs=%.3f elapsedMs=%.3f ratio=%.2f sr=%.1f frames=%d load=%d%%]\n",
                 blockSeconds * 1000.0, elapsedSeconds * 1000.0, elapsedSeconds / blockSeconds, sampleRate, frames,
                 static_cast<int>(std::lround(getLoadAsProportion() * 100.0)));
    overrunNextReportSeconds = nowSeconds + kReportIntervalSeconds;
}

} // namespace vorn
