/*
 * Completes the word before the cursor from the live Lua state. The text is cut at the cursor, its
 * last run of name bytes and separators is taken, and that is split at the last separator. The
 * part before it is tried as a global table, then as a local alias found in the code, and failing
 * both the whole word is matched against the globals.
 */
#include "script/Completion.h"

#include "script/AliasScan.h"
#include "script/LuaStack.h"

#include <algorithm>
#include <string_view>

namespace zelk {
namespace {

using Items = std::vector<CompletionItem>;

constexpr std::string_view kSeparators = ".:";

const char* luaTypeToKind(int type) {
    return type == LUA_TTABLE ? "module" : type == LUA_TFUNCTION ? "function" : "variable";
}

/// A cursor beyond the last line is on the last line, and one beyond the end of its line is at the end.
std::string_view codeBeforeCursor(const CompletionRequest& request) {
    const std::string_view code = request.code;
    // Also keeps a negative column from turning into a huge unsigned offset below.
    if (request.line < 1 || request.column < 1)
        return {};

    std::size_t lineStart = 0;
    auto lineEnd = code.find('\n');
    for (int line = 1; line < request.line && lineEnd != code.npos; ++line) {
        lineStart = lineEnd + 1;
        lineEnd = code.find('\n', lineStart);
    }
    return code.substr(0, std::min(lineStart + static_cast<std::size_t>(request.column - 1), lineEnd));
}

std::string_view lastToken(std::string_view code) {
    const auto isTokenByte = [](char byte) { return isNameByte(byte) || kSeparators.find(byte) != kSeparators.npos; };
    return {std::find_if_not(code.rbegin(), code.rend(), isTokenByte).base(), code.end()};
}

/// Pops a value and, if it is a table, completes its keys.
Items completeKeys(lua_State* lua, std::string_view prefix, std::size_t limit) {
    Items items;
    const int table = lua_gettop(lua);
    if (lua_istable(lua, table)) {
        // `lua_next` needs the previous key on top of the stack, so each round, a skipped one
        // included, pops just the value.
        for (lua_pushnil(lua); items.size() < limit && lua_next(lua, table); lua_pop(lua, 1)) {
            // `lua_tostring` would turn a number key into a string in place, which would confuse
            // `lua_next`.
            if (lua_type(lua, -2) != LUA_TSTRING)
                continue;
            const std::string_view key(lua_tostring(lua, -2), lua_rawlen(lua, -2));
            if (key.starts_with(prefix))
                items.push_back({std::string(key), luaTypeToKind(lua_type(lua, -1)), {}, {}});
        }
    }
    // Drops the table, and the key that is left over when the limit ends the loop early.
    lua_settop(lua, table - 1);
    std::ranges::sort(items, {}, &CompletionItem::label);
    return items;
}

Items completeTable(lua_State* lua, std::string_view name, std::string_view prefix, std::size_t limit) {
    lua_getglobal(lua, std::string(name).c_str());
    return completeKeys(lua, prefix, limit);
}

Items completeGlobals(lua_State* lua, std::string_view prefix, std::size_t limit) {
    lua_pushglobaltable(lua);
    return completeKeys(lua, prefix, limit);
}

} // namespace

std::vector<CompletionItem> findCompletions(lua_State* lua, const CompletionRequest& request) {
    // A limit of 0 or less counts as 1.
    const auto limit = static_cast<std::size_t>(std::max(request.maxItems, 1));
    const auto code = codeBeforeCursor(request);
    const auto token = lastToken(code);
    const auto separator = token.find_last_of(kSeparators);
    if (separator == token.npos || separator == 0)
        return completeGlobals(lua, token, limit);

    const auto base = token.substr(0, separator);
    const auto prefix = token.substr(separator + 1);
    // With `local s = string` and the word `s.up`, there is normally no global `s`, so this finds
    // nothing and the alias leads to `string`, whose `upper` matches.
    if (auto items = completeTable(lua, base, prefix, limit); !items.empty())
        return items;
    if (const auto target = findAliasTarget(code, base))
        return completeTable(lua, *target, prefix, limit);
    return completeGlobals(lua, token, limit);
}

} // namespace zelk
