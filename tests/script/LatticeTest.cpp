/*
 * Checks the lattice library, which turns clock time into numbered pulses and runs the actions of
 * its sprockets on some of them. A beat has 96 pulses, so a whole note has 384. The first test
 * feeds pulses by hand and needs no time; the others let the clock drive the grid at 120 BPM,
 * about 5.2 ms to a pulse.
 */
#include "script/ScriptSession.h"

namespace zelk::test {
namespace {

using namespace std::chrono_literals;

TEST(Lattice, ActsOnThePulsesThatItsSprocketsAskFor) {
    ScriptSession session;
    session.run(R"(
        function steps(options, after_each)
            local grid, pulses, sprocket = lattice:new{ auto = false, enabled = true }, {}, nil
            options.action = function(transport)
                pulses[#pulses + 1] = transport
                if after_each then after_each(sprocket, #pulses) end
            end
            sprocket = grid:new_sprocket(options)
            for _ = 0, 384 do grid:pulse() end
            return table.unpack(pulses)
        end
    )");
    // Steps that fall between pulses are rounded up: a fifth of 384 is 76.8, so the first goes to
    // 77. Swing places the second step of each pair, here at 75% of 192, which is 144. Delay is a
    // share of one step, so 0.5 shifts by 48. A division changed inside the action already sets
    // the distance to the next step.
    session.expectAnswers({
        {"steps{}", "0 96 192 288 384"},
        {"steps{ division = 1/5 }", "0 77 154 231 308 384"},
        {"steps{ swing = 75 }", "0 144 192 336 384"},
        {"steps{ swing = 25, delay = 0.5 }", "48 96 240 288"},
        {"steps{ enabled = false }", ""},
        {"steps({}, function(sprocket, n) sprocket:set_division(n % 2 == 1 and 1/8 or 1/2) end)", "0 48 240 288"},
        {"steps({}, function(sprocket, n) if n == 2 then sprocket:destroy() end end)", "0 96"},
    });
    EXPECT_THAT(session.evaluate("steps{ division = 0 }"), testing::EndsWith("division must be a positive number"));
}

TEST(Lattice, RunsItsSprocketsInOrder) {
    ScriptSession session;
    session.run(R"(
        local grid = lattice:new()
        for i, order in ipairs{ 5, 3, 1, 3 } do grid:new_sprocket{ order = order, action = function() print(i) end } end
        grid:start()
    )");
    // A lower order runs first, and equal orders keep the order of creation. Pulse 0 comes with
    // the start itself, so no time needs to pass.
    EXPECT_EQ(session.takePrinted(), "3 2 4 1");
}

TEST(Lattice, LosesNoPulseHoweverLateThePollsAre) {
    for (const auto pollInterval : {1ms, 7ms, 333ms, 10'000ms}) {
        ScriptSession session;
        session.run(R"(
            grid, sixteenths = lattice:new(), 0
            grid:new_sprocket{ division = 1/16, action = function() sixteenths = sixteenths + 1 end }
            grid:start()
            grid:start()
        )");
        // 10 s are 20 beats, or pulses 0 to 1920: the transport then stands at 1921, and every
        // 24th pulse makes 81 sixteenths. The extra 2 ms are less than a pulse and add none. A
        // second start must not double the pulses.
        session.advance(10s + 2ms, pollInterval);
        EXPECT_EQ(session.evaluate("grid.transport, sixteenths"), "1921 81") << pollInterval.count();
    }
}

TEST(Lattice, StopsResumesAndRestarts) {
    ScriptSession session;
    // Each step lasts 750 ms, or 144 pulses, so a running grid passes one or two beats in it.
    const auto play = [&](const char* code) {
        session.run(code);
        session.advance(750ms);
        return session.takePrinted();
    };
    EXPECT_EQ(play("grid = lattice:new() beat = grid:new_sprocket{ action = print }"), "");
    EXPECT_EQ(play("grid:start()"), "0 96");
    EXPECT_EQ(play("grid:toggle()"), "");
    EXPECT_EQ(play("grid:toggle()"), "192 288");
    // The grid runs on while the sprocket is stopped, so beat 384 is lost and the sprocket comes
    // back in phase at 480.
    EXPECT_EQ(play("beat:stop()"), "");
    EXPECT_EQ(play("beat:toggle()"), "480 576");
    EXPECT_EQ(play("grid:hard_restart()"), "0 96");
    // The action raises an error at pulse 192, which ends the run of the grid; the next start goes
    // on from there and reaches 288.
    EXPECT_EQ(play("beat:set_action(error)"), "");
    EXPECT_EQ(play("beat:set_action(print) grid:start()"), "288");
    // clock.clear takes away the grid's coroutine without telling the grid, and start must still
    // work. Destroying the grid from within its own action must leave no coroutine behind.
    EXPECT_EQ(play("clock.clear() beat:set_action(function() print('last') grid:destroy() end) grid:start()"), "last");
    EXPECT_EQ(session.evaluate("next(clock.threads)"), "nil");
}

} // namespace
} // namespace zelk::test
