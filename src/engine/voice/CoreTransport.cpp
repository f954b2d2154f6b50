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
        const FrameSpan region = readHeads.isLoopEnabled() ? buffer.window() : buffer.whole();
        if (writeCursor.follow(readPhase, rate, region) && writtenGain > 0.0) [[unlikely]]
            breakOff(writeCursor.lastDeparture(), buffer);
    } else if (speed == 0.0 && writtenGain > 0.0) {
        breakOff(writeCursor.place(), buffer);
    }

    const auto frames = resample(input, mix, speed);
    const StereoFrame output = readHeads.processFrame(buffer);
    writeCount = frames.size();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        writeIndices[i] = writeCursor.next();
        mixWritebackFrame(buffer, writeIndices[i], frames[i], dueMix(i));
    }
    if (speed > 0.0) [[likely]] {
        writtenGain = currentMix.inputWriteGain;
        writtenSpeed = speed;
    } else {
        // At rest a stretch only begins once the head moves again.
        stretchFade = 0.0;
    }
    writeDepartingStretches(buffer, input);
    return output;
}

void CoreTransport::breakOff(const WriteCursor::Place& from, const LoopBuffer& buffer) {
    DepartingWrite* slot = &departing[0];
    for (DepartingWrite& stretch : departing)
        if (stretch.faded() > slot->faded())
            slot = &stretch;
    // A head that crawled to a rest goes on at least at the slowest tape, so that its fade lies over as many frames.
    const double speed = std::max(writtenSpeed, kSlowestRecordFadeSpeed);
    if (buffer.fits(from.region)) {
        slot->begin({antiAliasFilter, resampler, bufferKeepFilter, speed, currentMix, from.position, from.direction,
                     from.region},
                    recordFadeStep(speed) / fadeFrames);
        isAnyDeparting = true;
    }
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
    for (DepartingWrite& stretch : departing) {
        if (stretch.isRunning())
            stretch.writeFrame(buffer, input);
        isAnyDeparting |= stretch.isRunning();
    }
}

} // namespace vorn
