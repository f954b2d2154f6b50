/*
 * Runs the built plug-in inside Ardour, with Lua scenarios that work on a session in the scratch
 * home. The fixture installs the bundle and has Ardour's scanner look at it before each test. For
 * the saved loop, a ProcessorRig in the test's own process makes the state, SessionFile puts it
 * into a session that Ardour has saved, and Ardour then plays that session and saves it again.
 */
#include "support/ProcessorRig.h"
#include "support/Subprocess.h"

#include <gmock/gmock.h>

#include <cstdlib>

using namespace vorn::test;
namespace fs = std::filesystem;

namespace {

/// A saved session's copy of the plug-in's state. Ardour keeps it as a VST3 preset file in Base64: a header, the data,
/// and a list that says where each chunk of the data lies.
class SessionFile {
public:
    explicit SessionFile(const fs::path& folder)
        : file((folder / "test.ardour").string()), text(file.loadFileAsString()) {
        // The stream trims `preset` to the decoded length when it is destroyed, at the end of this
        // constructor.
        juce::MemoryOutputStream decoded(preset, false);
        juce::Base64::convertFromBase64(decoded, encodedPreset());
    }

    std::string_view presetBytes() const { return {preset.begin(), preset.getSize()}; }

    // Builds a preset from the old header, the given state and a list with one entry; any other
    // chunk of the old preset is dropped. The header takes 48 bytes and ends in the list's offset:
    // a state of 1000 bytes lies at 48, and the list at 1048.
    void writeWithState(const juce::MemoryBlock& state) const {
        constexpr int kListOffsetPosition = 40;
        constexpr int kHeaderBytes = kListOffsetPosition + 8;
        const auto stateBytes = static_cast<juce::int64>(state.getSize());
        juce::MemoryOutputStream patched;
        patched.write(preset.getData(), kListOffsetPosition);
        patched.writeInt64(kHeaderBytes + stateBytes);
        patched << state << "List";
        patched.writeInt(1);
        patched << "Comp";
        patched.writeInt64(kHeaderBytes);
        patched.writeInt64(stateBytes);
        // The `true` arguments keep the two tags, so that only the text between them is replaced.
        file.replaceWithText(text.upToFirstOccurrenceOf("<chunk>", true, false) +
                                 juce::Base64::toBase64(patched.getData(), patched.getDataSize()) +
                                 text.fromFirstOccurrenceOf("</chunk>", true, false),
                             false, false, nullptr);
    }

private:
    juce::String encodedPreset() const {
        return text.fromFirstOccurrenceOf("<chunk>", false, false).upToFirstOccurrenceOf("</chunk>", false, false);
    }

    juce::File file;
    juce::String text;
    juce::MemoryBlock preset;
};

/// Ardour without a display, with the bundle installed in the scratch home. A test is a Lua script in ardour/.
struct Ardour : testing::Test {
    void SetUp() override {
        const auto installed = home / ".vst3/VORN.vst3";
        fs::create_directories(installed);
        fs::copy(VORN_BUNDLE, installed, fs::copy_options::recursive);

        // Ardour distrusts a scan made in the same second as the library was written.
        for (const auto& file : fs::recursive_directory_iterator(installed))
            fs::last_write_time(file, file.last_write_time() - std::chrono::minutes(1));

        const auto scan = runProgram(
            {"env", "LD_LIBRARY_PATH=/usr/lib/ardour7", "/usr/lib/ardour7/ardour-vst3-scanner", "-f", installed});
        ASSERT_TRUE(scan.succeeded) << scan.output;
    }

    void play(const std::string& scenario, int sampleRate = 48000) const {
        const fs::path scripts = ARDOUR_SCENARIOS;
        const auto run = runProgram(
            {"ardour7-lua", scripts / "Harness.lua", scripts / scenario, session, std::to_string(sampleRate)});
        // A successful exit is not enough: the output must also say that the scenario passed.
        ASSERT_TRUE(run.succeeded) << run.output;
        EXPECT_THAT(run.output, testing::HasSubstr("scenario passed"));
    }

    // The tests install and delete below this directory. It is declared before `session`, which is
    // made from it.
    const fs::path home = std::getenv("HOME");
    const fs::path session = home / "session";
};

} // namespace

TEST_F(Ardour, PlaysThroughThePlugInAndReloadsTheSession) {
    play("PlayAndReload.lua");
}

TEST_F(Ardour, PlaysASavedLoopAtEitherRateAndKeepsItInTheProject) {
    ProcessorRig rig;
    rig.hearOnlyLoops();
    // Leaves the loop that is added next as the only one in the state.
    rig->loops().deleteLoop(rig.loop(1));
    rig.play(rig.addLoopOf(1.0, sineSource(440.0, 0.1)));
    const juce::MemoryBlock state = rig.saveState();

    for (const int sampleRate : {44100, 48000}) {
        // Without this, the second rate would find the session of the first.
        fs::remove_all(session);
        play("SaveSession.lua", sampleRate);
        SessionFile(session).writeWithState(state);
        play("HearTheLoop.lua", sampleRate);

        const SessionFile saved(session);
        EXPECT_NE(saved.presetBytes().find({state.begin(), state.getSize()}), std::string_view::npos) << sampleRate;
        // `writeWithState` puts in no such text, so finding it shows that the preset was written
        // again by the plug-in in Ardour, and that the check above did not just read back the
        // test's own file.
        EXPECT_NE(saved.presetBytes().find("JUCEPrivateData"), std::string_view::npos) << "Ardour has not saved anew";
    }
}
