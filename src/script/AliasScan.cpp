/*
 * Finds what a local name stands for in script text by matching declarations at the start of
 * lines, without parsing the language. The text is scanned for declarations that read a member of
 * something, and scanned again for plain ones only if there were none. Results are views into the
 * caller's text, which must outlive them.
 */
#include "script/AliasScan.h"

#include <algorithm>
#include <vector>

namespace zelk {
namespace {

enum class Form { Table, Member };

struct Declaration {
    std::string_view name;
    std::string_view target;
};

bool skipSpace(std::string_view& text) {
    const auto length = std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size());
    text.remove_prefix(length);
    return length > 0;
}

// Leading space is consumed even when the token is not found.
bool skip(std::string_view& text, std::string_view token) {
    skipSpace(text);
    const bool found = text.starts_with(token);
    if (found)
        text.remove_prefix(token.size());
    return found;
}

std::string_view takeName(std::string_view& text) {
    skipSpace(text);
    if (text.empty() || isDigit(text.front()))
        return {};
    const std::string_view name(text.begin(), std::ranges::find_if_not(text, isNameByte));
    text.remove_prefix(name.size());
    return name;
}

/// Consumes the declaration that `code` starts with, if it has that form.
std::optional<Declaration> takeDeclaration(std::string_view& code, Form form) {
    // Works on a copy, so a failed match leaves the caller's position where it was.
    auto text = code;
    if (!skip(text, "local") || !skipSpace(text))
        return std::nullopt;
    const auto name = takeName(text);
    if (name.empty() || !skip(text, "="))
        return std::nullopt;
    const auto target = takeName(text);
    if (target.empty())
        return std::nullopt;
    // "local f = a.b.c" yields "a". The Table form does not check what follows the target, so it
    // accepts this line too.
    if (form == Form::Member && (!(skip(text, ".") || skip(text, ":")) || takeName(text).empty()))
        return std::nullopt;

    code = text;
    return Declaration{name, target};
}

std::vector<std::string_view> targetsOf(std::string_view code, std::string_view name, Form form) {
    std::vector<std::string_view> targets;
    while (!code.empty()) {
        skipSpace(code);
        if (const auto declaration = takeDeclaration(code, form); declaration && declaration->name == name)
            targets.push_back(declaration->target);
        // Drops the rest of the line, so a second declaration on it is not seen. The newline
        // itself goes with the next skipSpace.
        code.remove_prefix(std::min(code.find('\n'), code.size()));
    }
    return targets;
}

} // namespace

// The last member declaration wins, but the first plain one: "local a = b", then "local a = c.x",
// then "local a = d.y" gives "d"; the first line alone gives "b".
std::optional<std::string_view> findAliasTarget(std::string_view code, std::string_view name) {
    if (const auto targets = targetsOf(code, name, Form::Member); !targets.empty())
        return targets.back();
    if (const auto targets = targetsOf(code, name, Form::Table); !targets.empty())
        return targets.front();
    return std::nullopt;
}

} // namespace zelk
