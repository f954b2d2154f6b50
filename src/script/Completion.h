#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace zelk {

struct CompletionRequest {
    std::string requestId;
    std::string code; ///< The editor's whole text.
    int line = 1;     ///< Of the cursor, from 1.
    int column = 1;   ///< Of the cursor, in bytes from 1.
    std::string filename;
    int maxItems = 64;
};

struct CompletionItem {
    std::string label;
    std::string kind; ///< "module", "function" or "variable".
    std::string detail;
    std::string insertText;
};

/// The globals, or the keys of a global table, that continue the word before the cursor, sorted by label.
/// Reads the state as a script would, so it may raise a Lua error.
std::vector<CompletionItem> findCompletions(lua_State* lua, const CompletionRequest& request);

} // namespace zelk
