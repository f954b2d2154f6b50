/*
 * Checks the completion of Lua code at a cursor position and the scan that finds which table a
 * local name stands for. LuaHost::complete looks at the text before the cursor and at the live
 * values of the Lua state, so a script run beforehand changes what it offers. The scan is also
 * compared with regular expressions on random text.
 */
#include "script/AliasScan.h"
#include "script/LuaHost.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>
#include <regex>

namespace zelk {
namespace {

std::string labels(LuaHost& host, const std::string& code, int line, int column, int maxItems = 64) {
    std::string joined;
    for (const auto& item : host.complete({"", code, line, column, "", maxItems}))
        joined.append(joined.empty() ? "" : " ").append(item.label);
    return joined;
}

TEST(Completion, ContinuesTheWordBeforeTheCursor) {
    // Lines and columns count from 1, and the column is the one after the last typed character;
    // positions past the end fall back to it. A name declared twice follows the member form:
    // util.clamp makes m stand for util although math came first. A declaration below the cursor
    // does not count.
    const struct {
        const char* code;
        int line, column;
        const char* labels;
    } cases[] = {
        {"o.", 1, 3, "bpm clear create delete duplicate get jump jumpn list play record set"},
        {"x = (math.fl + 1)", 1, 13, "floor"},
        {"string:up", 1, 10, "upper"},
        {"mus\nmetro.sta\nmet", 2, 99, "start"},
        {"mus\nmet", 99, 4, "metro"},
        {"clock.transport.st", 1, 19, ""},
        {".pri", 1, 5, ""},
        {"_VERSION.", 1, 10, ""},
        {"local m = musicutil\nm.note_num_to_f", 2, 99, "note_num_to_freq"},
        {"local m = math\nlocal m = util.clamp\nm.ro", 3, 99, "round round_up"},
        {"m.ro\nlocal m = util", 1, 99, ""},
    };
    LuaHost host;
    for (const auto& [code, line, column, expected] : cases)
        EXPECT_EQ(labels(host, code, line, column), expected) << code;
}

TEST(Completion, NamesTheKindsAndKeepsToItsLimit) {
    LuaHost host;
    // The entry 'skipped' has the key 1, which cannot be written after a dot, so it gives no item.
    host.runString("t = { 'skipped', a = print, b = {}, c = 1 }", "setup");
    std::vector<std::string> kinds;
    for (const auto& item : host.complete({"", "t.", 1, 3, "", 64}))
        kinds.push_back(item.kind);
    EXPECT_THAT(kinds, testing::ElementsAre("function", "module", "variable"));

    EXPECT_EQ(host.complete({"", "math.", 1, 6, "", 5}).size(), 5);
    // A limit below 1 is raised to 1.
    EXPECT_EQ(host.complete({"", "math.", 1, 6, "", -1}).size(), 1);
    EXPECT_THAT(labels(host, "math.", 0, 0), testing::HasSubstr("pairs params pcall print"));
}

TEST(Completion, CopesWithVeryLongLinesAndVeryManyOfThem) {
    constexpr std::size_t kLength = 1'000'000;
    const std::string code = std::string(kLength, '\n') + "x\nlocal " + std::string(kLength, 'a') + " = b\nlocal m" +
                             std::string(kLength, ' ') + "= math\nm.fl";
    LuaHost host;
    // The line asked for lies far past the last one, so the cursor lands in "m.fl", behind a name
    // of a million letters and a gap of a million spaces.
    EXPECT_EQ(labels(host, code, 2 * kLength, 5), "floor");
}

TEST(AliasScan, AgreesWithTheGrammarOfADeclaration) {
    const std::string table = R"((?:^|\n)\s*local\s+([A-Za-z_]\w*)\s*=\s*([A-Za-z_]\w*))";
    const std::regex tableForm(table), memberForm(table + R"(\s*[:.]\s*[A-Za-z_]\w*)");
    const char* pieces[] = {"\nlocal a = ", "local a=", "local", "\n", " ", "a", "b", "c", "1", "=", ".", ":", ".x"};

    // The fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
    std::mt19937 random(1);
    for (int round = 0; round < 3000; ++round) {
        std::string code;
        for (int i = 0; i < 12; ++i)
            code += pieces[random() % std::size(pieces)];

        // The last declaration with a member wins; without one, the first plain declaration does.
        // So "local a = b.x" then "local a = c.x" gives c, while "local a = b" then "local a = c"
        // gives b.
        std::optional<std::string> expected;
        for (std::sregex_iterator match(code.begin(), code.end(), memberForm), end; match != end; ++match)
            if ((*match)[1] == "a")
                expected = (*match)[2];
        for (std::sregex_iterator match(code.begin(), code.end(), tableForm), end; match != end; ++match)
            if ((*match)[1] == "a" && !expected)
                expected = (*match)[2];
        ASSERT_EQ(findAliasTarget(code, "a"), expected) << code;
    }
}

} // namespace
} // namespace zelk
