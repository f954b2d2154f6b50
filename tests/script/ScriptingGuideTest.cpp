/*
 * Runs the guide's Lua blocks in one session, so a block can use the globals that earlier ones
 * left.
 */
#include "script/ScriptingGuide.h"

#include "script/ScriptSession.h"

namespace zelk::test {
namespace {

using namespace std::chrono_literals;

TEST(ScriptingGuide, ItsExamplesRunOneAfterAnother) {
    const auto examples = scriptingGuideExamples();
    ASSERT_FALSE(examples.empty());

    ScriptSession session;
    session.run(kStrictLoopApi);
    for (const auto& example : examples) {
        session.run(example);
        // At 5 ms a step, 12 s give each block's scheduled work 2400 polls.
        session.advance(12s, 5ms);
        EXPECT_THAT(session.errors, testing::IsEmpty()) << example;
    }
    EXPECT_EQ(session.evaluate("o.get(take).playing, o.get(take).recording, o.get(take).db"), "true false -60");
}

} // namespace
} // namespace zelk::test
