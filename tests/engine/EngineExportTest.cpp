#include "engine/EngineRig.h"
#include "support/TemporaryDirectory.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace vorn::test {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;

std::string contentsOf(const std::string& path) {
    return (std::ostringstream() << std::ifstream(path, std::ios::binary).rdbuf()).str();
}

struct EngineExport : ::testing::Test, EngineRig {
    TemporaryDirectory directory;
    const std::string wav = directory / "loop.wav";
    const std::string json = directory / "loop.json";
    VoiceHandle loop = addLoadedLoop({4800, 9600}, {1200, 12000});
};

TEST_F(EngineExport, WritesTheWholeBufferAsFloatWav) {
    ASSERT_EQ(engine.exportLoopSnapshot(loop, wav, json), kOk);
    const std::string file = contentsOf(wav);
    ASSERT_EQ(file.size(), 44 + 8 * kBufferFrames);
    EXPECT_EQ(file.substr(0, 44), "RIFF\x24\x77\x01\0WAVEfmt \x10\0\0\0\3\0\2\0\x80\xBB\0\0\0\xDC\5\0\x08\0\x20\0"
                                  "data\0\x77\x01\0"s);

    std::vector<float> samples(2 * kBufferFrames);
    std::memcpy(samples.data(), &file[44], file.size() - 44);
    for (std::size_t frame = 0; frame < kBufferFrames; ++frame) {
        ASSERT_EQ(samples[2 * frame], static_cast<float>(buffers[0].left[frame])) << frame;
        ASSERT_EQ(samples[2 * frame + 1], static_cast<float>(buffers[0].right[frame])) << frame;
    }
}

TEST_F(EngineExport, DescribesTheBoundsAndRates) {
    LoopDumpData dump = dumpOf(buffers[0], {4800, 9600}, {1200, 12000});
    dump.sourceSampleRateHz = 44100;
    engine.loadLoopDump(loop, dump);
    render(256);
    ASSERT_EQ(engine.exportLoopSnapshot(loop, wav, json), kOk);
    EXPECT_EQ(contentsOf(json), R"({
  "loopEndFrame": 9600,
  "loopEndSeconds": 0.2,
  "loopStartFrame": 4800,
  "loopStartSeconds": 0.1,
  "postRollFrames": 2400,
  "preRollFrames": 3600,
  "recordedEndFrame": 12000,
  "recordedStartFrame": 1200,
  "sampleRateHz": 48000,
  "sourceSampleRateHz": 44100
}
)");
}

TEST_F(EngineExport, StatesASpanThatCoversTheWindowSoThatItCanBeLoadedAgain) {
    engine.setLoopBoundaries(loop, seconds(100), seconds(9600));
    render(256);
    engine.exportLoopSnapshot(loop, wav, json);
    EXPECT_THAT(contentsOf(json), HasSubstr(R"("recordedStartFrame": 100,)"));
}

TEST_F(EngineExport, CreatesNoFileForABadRequest) {
    const std::vector<double> ten(10), nine(9);
    for (const Status status :
         {engine.exportLoopSnapshot(loop, wav, ""),
          engine.exportLoopSnapshot(loop, directory / "missing/loop.wav", json),
          Engine::writeStereoPcmWav(wav, ten, nine, kRate), Engine::writeStereoPcmWav(wav, ten, ten, kNaN),
          Engine::writeLoopExportMetadataJson(json, {}, kRate, 0.0)})
        EXPECT_EQ(status, StatusCode::InvalidArgument);
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(EngineExport, ReportsAFullDiskThatShowsOnlyOnClosing) {
    const std::vector<double> ten(10);
    EXPECT_EQ(Engine::writeStereoPcmWav("/dev/full", ten, ten, kRate), StatusCode::InvalidState);
    EXPECT_EQ(engine.exportLoopSnapshot(loop, wav, "/dev/full"), StatusCode::InvalidState);
}

TEST_F(EngineExport, RunsOnAnotherThreadWhileTheLoopRecords) {
    engine.pressRecord(loop);
    std::atomic<bool> saved = false;
    const std::jthread saver([&, taken = layout(loop)] {
        EXPECT_EQ(Engine::exportLoopSnapshot(taken, wav, json), kOk);
        saved = true;
    });
    do
        render(1024, 0.1);
    while (!saved);
    EXPECT_EQ(std::filesystem::file_size(wav), 44 + 8 * kBufferFrames);
}

} // namespace
} // namespace vorn::test
