/*
 * Holds the Lua libraries to tables of known answers. Each entry pairs an expression with the text
 * of its results, joined by spaces, with lists in braces. The entries of a table share one
 * session, so globals set by run beforehand, and files made by an earlier entry, are there for the
 * later ones. The path test works on a real temporary directory.
 */
#include "script/ScriptSession.h"
#include "support/TemporaryDirectory.h"

#include <fstream>

namespace zelk::test {
namespace {

TEST(Util, GivesKnownAnswers) {
    // linlin holds values to the range, so 11 gives 200, and accepts a reversed one: from 10 down
    // to 0, the value 2 is 0.8 of the way. wrap counts both ends, so 9 in 1 to 8 becomes 1,
    // whereas wrap_max only wraps at the top and lifts -3 to 1. The trimmed width counts bytes:
    // three go to the dots, and as é needs two and only one is left after the f, it is dropped
    // whole.
    ScriptSession().expectAnswers({
        {"util.clamp(5, 0, 1), util.clamp(-5, 0, 1), util.clamp(0.5, 0, 1)", "1 0 0.5"},
        {"util.linlin(0, 10, 100, 200, 2.5), util.linlin(0, 10, 100, 200, 11), util.linlin(10, 0, 0, 1, 2)",
         "125 200 0.8"},
        {"util.linexp(0, 1, 20, 2000, 0.5), util.explin(20, 2000, 0, 1, 200), util.expexp(1, 100, 2, 8, 10)",
         "200 0.5 4"},
        {"util.round(2.5), util.round(0.37, 0.25), util.round(0.37, 0), util.round_up(2.1), util.round_up(7, 5)",
         "3 0.25 0.37 3 10"},
        {"util.wrap(9, 1, 8), util.wrap(0, 1, 8), util.wrap_max(10, 1, 8), util.wrap_max(-3, 1, 8)", "1 8 2 1"},
        {"util.degs_to_rads(180), util.rads_to_degs(math.pi / 2), util.s_to_hms(3723.9)", "3.14159 90 1:02:03"},
        {"util.acronym('low frequency-Oscillator'), util.string_starts('loop', 'lo')", "lfO true"},
        {"util.trim_string_to_width('feedback', 8), util.trim_string_to_width('féedback', 5)", "feedback f..."},
        {"math.abs(util.time() - os.time()) < 60", "true"},
        {"util.os_capture('echo \" a\"; echo b'), #util.os_capture('echo a', true)", "a b 2"},
    });
}

TEST(Util, TakesAPathAsItStands) {
    const vorn::test::TemporaryDirectory directory;
    // The temporary streams close at the end of their statements, so the files are complete before
    // the script looks at them.
    std::ofstream(directory / "a take.wav") << "12345";
    std::ofstream(directory / ".hidden") << "";

    ScriptSession session;
    // The name is full of characters that a shell would act on. Long brackets let it pass through
    // Lua without escapes.
    session.run("root = [[" + directory.path().string() + "/]] odd = root .. [[z\"'; $(exit) *]]");
    // The first entry makes the directories that the next ones list. scandir puts directories
    // first, with a slash at the end, and leaves out hidden names.
    session.expectAnswers({
        {"util.make_dir(odd .. '/deep'), util.make_dir(odd), util.scandir(odd)", "true true {deep/}"},
        {"util.scandir(root), util.scandir(root .. 'missing')", "{z\"'; $(exit) */ a take.wav} {}"},
        {"util.file_exists(odd), util.file_exists(root .. '*')", "true false"},
        {"util.file_size(root .. 'a take.wav'), util.file_size(root .. 'missing')", "5 0"},
        {"util.make_dir(root .. 'a take.wav/x')", "nil Not a directory"},
    });
}

TEST(MusicUtil, GivesKnownAnswers) {
    ScriptSession session;
    session.run("m = musicutil");
    // A scale includes the closing octave, so two octaves of five notes give 11, and it ends at
    // note 127 even if more are asked for. Unknown names and notes out of range give nil. An
    // inversion moves the lowest notes up an octave: 60 64 67 inverted twice is 67 72 76. A note
    // midway between two snaps to the lower, so 62 goes to 60.
    session.expectAnswers({
        {"m.generate_scale(60), m.generate_scale(57, 'MINOR pentatonic', 2)",
         "{60 62 64 65 67 69 71 72} {57 60 62 64 67 69 72 74 76 79 81}"},
        {"m.generate_scale_of_length(62, 'dorian', 4), m.generate_scale_of_length(122, #m.SCALES, math.huge)",
         "{62 64 65 67} {122 123 124 125 126 127}"},
        {"m.generate_scale(60, 'no such'), m.generate_scale(128), m.generate_chord(60, 999)", "nil nil nil"},
        {"m.generate_chord(60), m.generate_chord(60, 'minor 7', 1), m.generate_chord(60, 'major', 2)",
         "{60 64 67} {63 67 70 72} {67 72 76}"},
        {"m.generate_chord(48, 'thirteenth')", "{48 52 55 58 62 65 69}"},
        {"m.generate_chord_roman(60, 'major', 'V7'), m.generate_chord_roman(60, 'major', 'iib')",
         "{67 71 74 77} {65 69 74}"},
        {"m.generate_chord_roman(60, 'major', 'vii°'), m.generate_chord_roman(60, 'major', 'bVIIM7')",
         "{71 74 77} {70 74 77 81}"},
        {"m.generate_chord_roman(60, 'major', 'IX'), m.generate_chord_roman(60, 'pentatonic', 'x')", "nil nil"},
        {"m.generate_chord_scale_degree(60, 'major', 2), m.generate_chord_scale_degree(57, 'harmonic minor', 7, true)",
         "{62 65 69} {68 71 74 77}"},
        {"m.chord_types_for_note(71, 60, 'major')", "{Diminished Half Diminished 7}"},
        {"m.snap_notes_to_array({ 0, 62, 63, 99 }, { 60, 64, 67 })", "{60 60 64 67}"},
        {"m.note_num_to_name(61), m.note_nums_to_names({ 0, 60, 69.2 }, true)", "C# {C-2 C3 A3}"},
        {"m.note_nums_to_freqs{ 57, 60, 69 }, m.freqs_to_note_nums{ 0, 262, 445, 1e6 }",
         "{220 261.626 440} {0 60 69 127}"},
        {"m.intervals_to_ratios{ -12, 7 }, m.ratios_to_intervals{ 4, 1.5 }", "{0.5 1.49831} {24 7.01955}"},
    });
}

TEST(Sequins, GivesKnownAnswers) {
    ScriptSession session;
    session.run(R"(
        function take(n, s)
            local values = {}
            for i = 1, n do values[i] = s() or "-" end
            return table.concat(values, " ")
        end
    )");
    // A nested sequins gives one value per visit unless count or all says otherwise, and when
    // every or times makes it give none, the outer one moves straight on. Thus every(3) yields
    // three zeros before the first 1. With step(S{ 2, 1 }) the positions run 1, 3, 4, 6 wrapped to
    // 2, then 3. settable keeps the positions, also of the nested one, hence 7 first. peek gives
    // the last value without moving. Arithmetic works on a copy, so up() leaves s at its start.
    session.expectAnswers({
        {"take(4, S{ 1, 2, 3 }), take(4, S'aéc'), take(1, S{})", "1 2 3 1 a é c a -"},
        {"take(7, S{ 1, S{ 2, S{ 3, 4 } } })", "1 2 1 3 1 2 1"},
        {"take(4, S{ 1, 2, 3, 4 }:step(-1)), take(5, S{ 1, 2, 3, 4 }:step(S{ 2, 1 }))", "1 4 3 2 1 3 4 2 3"},
        {"take(3, S{ 1, 2, 3 }:select(3))", "3 1 2"},
        {"take(8, S{ 0, S{ 1, 2 }:every(3) })", "0 0 0 1 0 0 0 2"},
        {"take(7, S{ 0, S{ 1, 2, 3 }:times(2) }), take(2, S{ S{ 1 }:times(1) })", "0 1 0 2 0 0 0 1 -"},
        {"take(5, S{ 0, S{ S{ S{ S{ S{ 1 }:times(1) } } } }, 2 })", "0 1 2 0 2"},
        {"take(6, S{ 0, S{ 1, 2, 3 }:count(2) })", "0 1 2 0 3 1"},
        {"take(9, S{ 0, S{ 1, S{ 2, 3 }:all(), 4 }:all():every(2) })", "0 0 1 2 3 4 0 0 1"},
        {"local s = S{ 0, S{ 1, 2 }:times(1) } return take(4, s), take(2, s:reset())", "0 1 0 0 0 1"},
        {"local s = S{ 1, S{ 2, 3 } } return take(3, s), take(3, s:settable{ 5, S{ 6, 7 }, 8 })", "1 2 1 7 8 5"},
        {"local s = S{ 1, 2, 3 } return s:peek(), s(), s(), s:peek(), s:peek()", "1 1 2 2 2"},
        {"local s = S{ 1, S{ 2, 3 } } take(3, s) return take(2, s:copy()), take(2, s)", "3 1 3 1"},
        {"tostring(S{ 1, S{ 2, 3 } }:bake(4))", "s{1, 2, 1, 3}"},
        {"local s = S{ 1, 5 }:map(math.max, S{ 0, 0, 3 }) return take(3, s), take(2, s:map())", "1 5 3 5 1"},
        {"take(3, (S{ 1, 2 } + S{ 10, 20, 30 }) * 2), take(2, 10 - S{ 1, 2 }), take(2, -(S{ 7, 8 } % 4) / 2)",
         "22 44 62 9 8 -1.5 0.0"},
        {"local s = S{ 1, 2 } local up = s + 12 return up(), s()", "13 1"},
        {"local s = S{ 1, 2 } s[1], s[3] = 7, 9 return #s, s[2], take(3, s)", "3 2 7 2 9"},
    });
}

} // namespace
} // namespace zelk::test
