/*
 * Builds five loops and plays them block by block, so that two runs at one host rate and of one
 * block count get the same input, notes and block lengths. The constructor makes the loops, starts
 * the untouched one and begins recording into the take; from then on playBlock renders, keeps what
 * is heard and counts. The counter is atomic because other threads poll it meanwhile.
 */
#include "stage/Stage.h"

namespace vorn::test {
namespace {

using Id = control::ParameterId;

constexpr int kLongestBlockFrames = 512;
constexpr int kBlocksPerNote = 20;

} // namespace

Stage::Stage(double hostSampleRate) : rig(hostSampleRate, kLongestBlockFrames), sampleRate(hostSampleRate) {
    // The loop that the rig begins with goes first, so that the five added below get the numbers
    // in LoopNumber.
    rig->loops().deleteLoop(rig.loop());
    rig.hearOnlyLoops();
    const VoiceHandle untouched = addLoop(0.31, 440.0, -1.0);
    const VoiceHandle recorded = addLoop(1.7, 0.0, 1.0);
    addLoop(0.5, 550.0, 1.0);
    addLoop(0.5, 660.0, 1.0);
    const VoiceHandle automated = addLoop(0.5, 770.0, 1.0);

    // Between frames, through its filters and under an LFO, so that it has much state to lose.
    rig.set(untouched, Id::Rate, 0.73);
    rig.set(untouched, Id::BassBoost, 6.0);
    rig->mailbox().editLoopControlState(untouched, [](RuntimeLoopControlState& state) {
        state.lfos[Id::PostLowpass] = {true, true, 500.0, 5000.0, 0.7};
    });
    // Has to follow addLoop, which sets the channel to 0.
    rig.set(automated, Id::MidiChannel, kMidiChannelModeAny + kMidiChannel);
    rig->mailbox().setActiveLoop(automated);
    rig.render(0.2);

    rig.play(untouched);
    // Each pass keeps all of those before it, so a sample that is ever lost stays lost.
    rig->gate().hold().recording().startRecordingForLoop(recorded);
}

void Stage::playBlock() {
    const int block = blocksPlayed();
    juce::MidiBuffer midi;
    // Blocks 0, 40 and 80 start the note, blocks 20, 60 and 100 end it.
    if (block % kBlocksPerNote == 0)
        midi.addEvent(block / kBlocksPerNote % 2 == 0 ? juce::MidiMessage::noteOn(kMidiChannel, 67, 0.5f)
                                                      : juce::MidiMessage::noteOff(kMidiChannel, 67),
                      0);
    // The generator keeps its default seed, so the nth block is equally long in every Stage.
    const int frames = std::uniform_int_distribution(1, kLongestBlockFrames)(random);
    const auto [left, right] = rig.render(frames / sampleRate, sineSource(331.7, 0.02, sampleRate), midi);
    heard.left.insert(heard.left.end(), left.begin(), left.end());
    heard.right.insert(heard.right.end(), right.begin(), right.end());
    // Nothing else writes the counter, so a load and a store do without an atomic increment.
    blocks.store(block + 1, std::memory_order_relaxed);
}

Signal Stage::take() {
    const auto audio = rig.audio(rig.loop(kTake));
    Signal samples(audio->left().begin(), audio->left().end());
    samples.insert(samples.end(), audio->right().begin(), audio->right().end());
    return samples;
}

VoiceHandle Stage::addLoop(double seconds, double hz, double pan) {
    const VoiceHandle loop = rig.addLoopOf(seconds, sineSource(hz));
    rig.set(loop, Id::Pan, pan);
    rig.set(loop, Id::MidiChannel, 0.0);
    rig.set(loop, Id::NoteRelease, 0.01);
    return loop;
}

} // namespace vorn::test
