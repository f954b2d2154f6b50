/*
 * Checks the functions under o, with which a script creates, changes and moves loops. A failing
 * call mostly returns nil and a message, which the tables of answers compare as text. The entries
 * of a table run in order in one session, so loop ids, tempo and positions carry over from entry
 * to entry. Loop positions here change only through calls, since no time is advanced.
 */
#include "script/ScriptSession.h"

namespace zelk::test {
namespace {

using testing::HasSubstr;

TEST(LoopApi, TakesALengthInBeatsOrSeconds) {
    ScriptSession session;
    session.run("function length(...) return o.get(o.create(...)).seconds end");
    // A positive number of beats wins over seconds and is converted at the tempo of o.bpm: 8 beats
    // at 120 are 4 s. Zero or negative beats fall back to seconds, and a length that is not
    // positive to 10 s. Setting a new length leaves alloc_seconds as it was. The tempo given to
    // clock.internal does not touch o.bpm, so 8 beats last 8 s at 60.
    session.expectAnswers({
        {"length(), length{}, length{ seconds = -1 }, length{ seconds = '2.5' }", "10 10 10 2.5"},
        {"length{ beats = 8 }, length{ beats = 8, seconds = 3 }, length{ beats = 0, seconds = 3 }", "4 4 3"},
        {"o.set(1, { beats = 2, seconds = 7 }), o.get(1).seconds, o.get(1).alloc_seconds", "true 1 10"},
        {"o.set(1, { beats = -2, seconds = 7 }), o.get(1).seconds", "true 7"},
        {"o.bpm(0)", "nil bpm must be > 0"},
        {"o.bpm(60), clock.get_tempo(), o.get().bpm", "60 60 60"},
        {"clock.internal.set_tempo(200), o.bpm(), length{ beats = 8 }", "nil 60 8"},
    });
}

TEST(LoopApi, EverySettingReadsBackAndLeavesTheOthersAlone) {
    ScriptSession session;
    // For each key not in fixed, check flips a boolean or adds 0.5 to a number, writes that one
    // key, and compares everything read back with a copy taken just before. This shows a write
    // that reaches the wrong setting. The unknown key must not make the write fail.
    session.run(R"(
        function check(read, write, fixed)
            local count = 0
            for key, old in pairs(read()) do
                if not fixed[key] then
                    local expected = read()
                    if type(old) == "boolean" then expected[key] = not old else expected[key] = old + 0.5 end
                    assert(write{ [key] = expected[key], unknown = "ignored" })
                    for name, value in pairs(read()) do assert(value == expected[name], key .. " against " .. name) end
                    count = count + 1
                end
            end
            return count
        end
        id = o.create()
    )");
    // The numbers are counts of the settings tried, so a setting added or removed has to change
    // them too. The last entry uses the short lfo names, which stand for the rate LFO; where both
    // are given, the long name wins.
    session.expectAnswers({
        {"check(o.get, o.set, { bpm = true })", "22"},
        {"check(function() return o.get(id) end, function(props) return o.set(id, props) end,"
         "{ loop_id = 1, playing = 1, recording = 1, pos = 1, pos_norm = 1, alloc_seconds = 1 })",
         "32"},
        {"local l = o.get(o.create{ lfo_period = 4, lfo_min = 2, rate_lfo_min = 3, lfo_active = true })"
         "return l.rate_lfo_period, l.rate_lfo_min, l.rate_lfo_max, l.rate_lfo_active, l.pre, l.db",
         "4 3 1 true 1 0"},
    });
}

TEST(LoopApi, SaysWhatIsWrongAndChangesNothing) {
    ScriptSession session;
    session.run("o.create()");
    // Properties are checked in a fixed order, not in that of the table, so the message does not
    // vary when two are wrong. A short name is checked even if the long one overrides it. The id
    // (1 << 32) + 1 would turn into 1 if cut to 32 bits and delete the wrong loop. The last entry
    // shows that no -6 from a refused call was kept.
    session.expectAnswers({
        {"o.create(nil)", "nil o.create expects table options"},
        {"o.create{ db = 'loud' }", "nil o.create options must be numeric"},
        {"o.create{ db = 'loud', pan_lfo_active = 1 }", "nil pan_lfo_active must be boolean"},
        {"o.create{ rate = 'fast', pan_lfo_active = 1 }", "nil o.create options must be numeric"},
        {"o.set(1, { db = -6, lfo_active = 1 })", "nil rate_lfo_active must be boolean"},
        {"o.set(1, { db = -6, rate_lfo_min = 1, lfo_min = {} })", "nil loop property values must be numeric"},
        {"o.set(1, { db = -6, beats = 'four' })", "nil beats must be numeric"},
        {"o.set{ in_db = -6, rv_in = true }", "nil engine property values must be numeric"},
        {"o.set(1, {}, 3)", "nil o.set expects o.set(props) or o.set(loop_id, props)"},
        {"o.get('first')", "nil o.get expects no args or loop_id"},
        {"o.get(1.5)", "nil invalid loop_id"},
        {"o.delete((1 << 32) + 1)", "nil invalid loop_id"},
        {"o.clear(99)", "nil invalid loop_id"},
        {"o.duplicate(99)", "nil invalid loop_id"},
        {"o.list(), o.get(1).db, o.get().in_db", "{1} 0 0"},
    });
    EXPECT_THAT(session.evaluate("o.delete(1.5)"), HasSubstr("bad argument #1"));
}

TEST(LoopApi, DrivesTheInMemoryModel) {
    ScriptSession session;
    session.run("function position(id) return o.get(id).pos, o.get(id).pos_norm end");
    // Ids are not used again: after loop 2 is deleted, the next is 4. jump wraps around the 2.5 s
    // of the loop, so 6 becomes 1 and -0.5 becomes 2, while jumpn keeps 1.5 as it is. The 0 passed
    // to play counts as true, as in Lua. A duplicate takes over the position and playing state,
    // then goes its own way.
    session.expectAnswers({
        {"o.list(), o.create{ seconds = 2.5 }, o.create(), o.create()", "{} 1 2 3"},
        {"o.delete(2), o.list(), o.create(), o.clear(1)", "true {1 3} 4 true"},
        {"o.jump(1, 6), position(1)", "true 1 0.4"},
        {"o.jump(1, -0.5), position(1)", "true 2 0.8"},
        {"o.jumpn(1, 1.5), position(1)", "true 3.75 1.5"},
        {"o.play(1, 0), o.record(1, true), o.get(1).playing, o.get(1).recording", "true true true true"},
        {"local copy = o.get(o.duplicate(1)) return copy.loop_id, copy.playing, copy.pos_norm", "5 true 1.5"},
        {"o.play(1), o.get(1).playing, o.get(5).playing", "true false true"},
    });
}

} // namespace
} // namespace zelk::test
