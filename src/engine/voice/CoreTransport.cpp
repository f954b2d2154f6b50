#include "engine/voice/CoreTransport.h"

#include <cmath>

namespace vorn {

void CoreTransport::initialize(double sampleRate, const LoopBuffer& buffer) {
    readHeads.reset(buffer.window().start);
    antiAliasFilter = AntiAliasFilter(sampleRate);
    bufferKeepFilter = BufferKeepFilter(sampleRate);
    resampler = {};
    writeCursor = {};
    writeCount = 0;
}

StereoFrame CoreTransport::overdubFrame(LoopBuffer& buffer, StereoFrame input, const WriteMix& mix) {
    const double readPhase = readHeads.activeHead().phase;
    const double rate = readHeads.activeHead().playbackRate;
    const auto frames = resampleAtHeadSpeed(input, mix);
    const StereoFrame output = readHeads.processFrame(buffer);

    writeCount = frames.size();
    if (writeCount > 0)
        writeCursor.follow(readPhase, rate, readHeads.isLoopEnabled() ? buffer.window() : buffer.whole());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        writeIndices[i] = writeCursor.next();
        mixWritebackFrame(buffer, writeIndices[i], frames[i], dueMix(i));
    }
    return output;
}

} // namespace vorn
