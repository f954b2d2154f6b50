#include "engine/voice/CoreTransport.h"

#include <algorithm>
#include <cmath>

namespace vorn {

void CoreTransport::initialize(double sampleRate, const LoopBuffer& buffer) {
    readHeads.reset(buffer.window().start);
    antiAliasFilter = AntiAliasFilter(sampleRate);
    bufferKeepFilter = BufferKeepFilter(sampleRate);
    resampler = {};
    writeCursor = {};
    writeCount = 0;
    fadeFrames = static_cast<double>(atLeastOneFrame(kRecordFadeSeconds, sampleRate));
    forgetWrittenAudio();
    beginPass();
}

StereoFrame CoreTransport::overdubFrame(LoopBuffer& buffer, StereoFrame input, const WriteMix& mix) {
    const double readPhase = readHeads.activeHead().phase;
    const double rate = headWriteRate();
    const double speed = std::abs(rate);
    if (resampler.isFrameDue(speed)) [[likely]] {
        if (writeCursor.follow(readPhase, rate, writeRegion(buffer)) && writtenGain > 0.0) [[unlikely]]
            breakOff(writeCursor.lastDeparture());
    } else if (WriteResampler::isStanding(speed)) {
        breakOffInPlace();
    }

    const auto frames = resample(input, mix, speed);
    const StereoFrame output = readHeads.processFrame(buffer);
    writeCount = frames.size();
    writtenInput = frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        writeIndices[i] = writeCursor.next();
        mixWritebackFrame(buffer, writeIndices[i], frames[i], dueMix(i));
    }
    if (!frames.empty()) [[likely]] {
        writtenGain = currentMix.inputWriteGain;
        writtenSpeed = speed;
    } else if (WriteResampler::isStanding(speed)) {
        // At rest a stretch only begins once the head moves again.
        stretchFade = 0.0;
    }
    writeDepartingStretches(buffer, input);
    return output;
}

double CoreTransport::writeLatency(const LoopBuffer& buffer) const {
    // A write that waits longer than this for its next frame is as good as at rest. It bounds the work on the audio
    // thread, which asks in every block of a record chain.
    constexpr double kLongestWaitFrames = 4096.0;
    SubHead head = readHeads.activeHead();
    const double rate = head.playbackRate;
    const double speed = std::abs(rate);
    if (!(resampler.framesUntilDue(speed) <= kLongestWaitFrames))
        return 0.0;
    const FrameSpan window = buffer.window();
    // As the write does, wait for the frame in which a buffer frame falls due, while the head moves on.
    WriteResampler waiting = resampler;
    while (!waiting.isFrameDue(speed)) {
        waiting.processFrame(StereoFrame{}, speed);
        const double phaseBefore = head.phase;
        if (head.advanceAndWrap(window, true))
            head.phase = wrapTarget(head.phase, phaseBefore, rate, window);
    }
    const FrameSpan region = writeRegion(buffer);
    WriteCursor cursor = writeCursor;
    cursor.follow(head.phase, rate, region);
    // The head enters a frame at its near edge in the direction of travel.
    const double entry = cursor.next() + (rate < 0.0 ? 1.0 : 0.0);
    const double ahead = std::remainder(entry - head.phase, static_cast<double>(region.length()));
    return -waiting.lagOfNextFrame(speed) - antiAliasFilter.delayAt(speed) - ahead / rate;
}

void CoreTransport::departFrom(const WriteCursor::Place& from, const WriteMix& mix, FrameSpan bounds) {
    if (!(writtenGain > 0.0))
        return;
    DepartingWrite* slot = &departing[0];
    for (DepartingWrite& stretch : departing)
        if (stretch.faded() > slot->faded())
            slot = &stretch;
    slot->begin(
        {antiAliasFilter, resampler, bufferKeepFilter, writtenSpeed, mix, from.position, from.direction, bounds},
        fadeFrames);
    isAnyDeparting = true;
}

void CoreTransport::breakOff(const WriteCursor::Place& from) {
    departFrom(from, currentMix, kAnywhere);
    writtenGain = 0.0;
    stretchFade = 0.0;
    // The next stretch fades in from nothing, not from the gains of the one that broke off.
    currentMix = currentMix.fadedIn(0.0);
}

WriteMix CoreTransport::fadeInStretch(const WriteMix& mix, double speed) {
    const WriteMix faded = mix.fadedIn(stretchFade);
    stretchFade = std::min(1.0, stretchFade + recordFadeStep(speed) / fadeFrames);
    return faded;
}

void CoreTransport::writeEachDepartingStretch(LoopBuffer& buffer, StereoFrame input) {
    isAnyDeparting = false;
    const FrameSpan region = writeRegion(buffer);
    for (DepartingWrite& stretch : departing) {
        if (stretch.isRunning())
            stretch.writeFrame(buffer, input, region);
        isAnyDeparting |= stretch.isRunning();
    }
}

} // namespace vorn
