/*
 * Gives loops read back from storage their numbers, and turns decoded audio and its dump into a
 * NewLoop whose empty flag comes from scanning both channels for a sample that is not zero.
 */
#include "state/StoredLoops.h"

#include <algorithm>

namespace vorn {
namespace {

bool isSilent(const LoopAudio& audio, const LoopDumpData& dump) {
    const auto isSound = [](double sample) { return sample != 0.0; };
    // Sound is likeliest in the window, so that most loops are told apart at once.
    const auto hasSound = [&](std::span<const double> channel) {
        return std::ranges::any_of(channel.subspan(dump.loopStartFrame), isSound) ||
               std::ranges::any_of(channel.first(dump.loopStartFrame), isSound);
    };
    return !hasSound(audio.left()) && !hasSound(audio.right());
}

} // namespace

int StoredLoopNumbers::take(int wanted) {
    const auto isFree = [this](int number) { return !taken[static_cast<std::size_t>(number - 1)]; };
    int number = isLoopNumber(wanted) && isFree(wanted) ? wanted : 1;
    // Ends only because the caller has made sure that a number is free. With 1 and 2 taken, a
    // wanted 2 starts over at 1 and stops at 3.
    while (!isFree(number))
        ++number;
    taken.set(static_cast<std::size_t>(number - 1));
    return number;
}

NewLoop restoredLoop(std::shared_ptr<LoopAudio> audio, const LoopDumpData& dump, int loopNumber) {
    // Must come before the return statement, which moves `audio` away and leaves the pointer null.
    const bool isEmpty = isSilent(*audio, dump);
    return {.audio = std::move(audio),
            .loopNumber = loopNumber,
            .lengthSeconds = (dump.loopEndFrame - dump.loopStartFrame) / kEngineSampleRate,
            .startSeconds = dump.loopStartFrame / kEngineSampleRate,
            .dump = dump,
            .isEmpty = isEmpty};
}

} // namespace vorn
