#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

struct lua_State;

namespace zelk {

/// A library from resources/lua/core that every script finds loaded.
struct EmbeddedCoreLuaModule {
    std::string_view name;
    std::string chunkName;
    std::string_view source;
};

std::span<const EmbeddedCoreLuaModule> embeddedCoreLuaModules();
std::size_t embeddedCoreLuaModuleCount();
/// The module of exactly that name, or null.
const EmbeddedCoreLuaModule* findEmbeddedCoreLuaModule(std::string_view name);

/// Defines `clock` and `metro` on top of `zelk`, then loads the core libraries. Throws `std::runtime_error`.
void loadBuiltinLua(lua_State* lua);

} // namespace zelk
