#pragma once

#include "grid/GridLayout.h"
#include "script/LuaHost.h"
#include "support/EditorRig.h"
#include "support/SerialOscStandIn.h"
#include "support/TemporaryDirectory.h"

#include <map>
#include <random>

namespace vorn::test {

/// Does everything that a performer, a script or a host can do, at random and with no regard for sense. It all happens
/// on the message thread and by the rig's clock, so a seed plays the same piece again, but for the block in which a
/// loop that the grid creates gets its buffer.
class Improviser final : private juce::AudioPlayHead {
public:
    Improviser(EditorRig& rig, SerialOscStandIn& grid, unsigned seed);
    ~Improviser() override;

    /// One operation, and the audio up to the next. Throws if a sample is not finite, or if a save does not load.
    void step();

    /// Lets go of every key, script, loop and save, and closes the window.
    void tidyUp();

    double secondsPlayed() const { return playedSeconds; }
    /// How often each kind of operation has been chosen.
    const std::map<std::string, int>& tally() const { return counts; }

private:
    struct Operation {
        const char* name;
        double weight;
        void (Improviser::*perform)();
    };
    static const Operation kOperations[];

    void setALoopParameter();
    void setAGlobalParameter();
    void setAnLfo();
    void returnToDefaults();
    void workTheTransport();
    void playNotes();
    void automate();
    void toggleHostTransport();
    void changeHostRate();
    void changeTheInput();
    void playTheGrid();
    void runAScript();
    void usePanel();
    void useMouse();
    void openOrCloseTheWindow();
    void createALoop();
    void duplicateALoop();
    void clearALoop();
    void deleteALoop();
    void importAFile();
    void saveOrRestoreTheProject();
    void saveOrLoadAnArchive();
    void saveOrApplyAPreset();

    void play(double seconds);
    void releaseAKey();
    panel::ParameterPanel& openPanel();
    juce::Optional<PositionInfo> getPosition() const override { return transport; }

    int upTo(int last) { return std::uniform_int_distribution(0, last)(random); }
    double between(double low, double high) { return std::uniform_real_distribution(low, high)(random); }
    bool oneIn(int chances) { return upTo(chances - 1) == 0; }
    template <typename Items>
    auto anyOf(const Items& items) {
        return items[static_cast<std::size_t>(upTo(static_cast<int>(std::size(items)) - 1))];
    }
    /// Mostly within the parameter's range, often at an end of it, and at times far outside or no number at all.
    double anyValueOf(control::ParameterId id);
    /// At times one that is gone.
    VoiceHandle anyLoop();
    control::ParameterId anyLoopParameter();

    EditorRig& rig;
    SerialOscStandIn& grid;
    std::mt19937 random;
    std::discrete_distribution<std::size_t> choice;
    std::map<std::string, int> counts;
    double playedSeconds = 0.0;

    zelk::LuaHost scripts;
    PositionInfo transport;
    ProcessorRig::Source input;
    std::vector<monome::GridKey> heldKeys;
    bool windowIsOpen = true;
    VoiceHandle lastChosenLoop = kInvalidVoiceHandle;
    juce::MemoryBlock project;
    std::size_t projectLoopCount = 0;
    const TemporaryDirectory folder;
    const juce::File archive{(folder / "set.zip").string()};
};

} // namespace vorn::test
