#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace zelk::test {

/// The code blocks of docs/scripting.md.
inline std::vector<std::string> scriptingGuideExamples() {
    std::ifstream guide(VORN_SCRIPTING_GUIDE);
    std::vector<std::string> examples;
    bool inExample = false;
    for (std::string line; std::getline(guide, line);) {
        if (line.starts_with("```")) {
            inExample = line == "```lua";
            if (inExample)
                examples.emplace_back();
        } else if (inExample) {
            examples.back().append(line).append("\n");
        }
    }
    return examples;
}

/// Turns the nil with which `o` reports a failure into an error.
constexpr const char* kStrictLoopApi = R"(
    for name, call in pairs(o) do o[name] = function(...) return assert(call(...)) end end
)";

} // namespace zelk::test
