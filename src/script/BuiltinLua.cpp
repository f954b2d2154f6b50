/*
 * Brings the embedded Lua sources into a state: one prelude runs, the core modules are registered
 * in `package.preload`, and a second prelude runs on top of them. Registering a module stores a
 * loader under its name, so its source is compiled when the module is first required. Failures on
 * the Lua side leave `loadBuiltinLua` as `std::runtime_error`.
 */
#include "script/BuiltinLua.h"

#include "script/Bindings.h"
#include "script/LuaStack.h"
#include "support/EmbeddedFile.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace zelk {

std::span<const vorn::EmbeddedFile> preludeFiles();
std::span<const vorn::EmbeddedFile> coreLibraryFiles();

namespace {

// One loader serves all the core modules, because `require` passes the requested name as its first
// argument.
int l_requireEmbeddedCoreModule(lua_State* lua) {
    const char* name = luaL_checkstring(lua, 1);
    if (*name == '\0')
        return luaL_error(lua, "embedded core module name is empty");
    const auto* module = findEmbeddedCoreLuaModule(name);
    if (!module)
        return luaL_error(lua, "embedded core module not found: %s", name);
    if (luaL_loadbuffer(lua, module->source.data(), module->source.size(), module->chunkName.c_str()) != LUA_OK)
        return lua_error(lua);
    // Asks for exactly one result, so a chunk that returns nothing yields nil, for which `require`
    // records true.
    lua_call(lua, 0, 1);
    return 1;
}

int l_requireSystemModule(lua_State* lua) {
    lua_newtable(lua);
    luaL_setfuncs(lua, systemFunctions(), 0);
    return 1;
}

// Reports failure by raising Lua errors, so it has to run inside a protected call.
void preloadCoreModules(lua_State* lua) {
    if (embeddedCoreLuaModuleCount() == 0)
        luaL_error(lua, "no embedded core lua modules available");
    if (lua_getglobal(lua, "package") != LUA_TTABLE)
        luaL_error(lua, "lua package table not available");
    if (lua_getfield(lua, -1, "preload") != LUA_TTABLE)
        luaL_error(lua, "lua package.preload table not available");

    const auto preload = [lua](std::string_view name, lua_CFunction loader) {
        push(lua, name);
        lua_pushcfunction(lua, loader);
        lua_settable(lua, -3);
    };
    for (const auto& module : embeddedCoreLuaModules())
        preload(module.name, l_requireEmbeddedCoreModule);
    preload("zelk.system", l_requireSystemModule);
}

void runPrelude(lua_State* lua, std::string_view fileName, const char* failurePrefix) {
    if (luaL_dostring(lua, vorn::findEmbeddedFile(preludeFiles(), fileName)->bytes.data()))
        throw std::runtime_error(failurePrefix + popErrorText(lua));
}

} // namespace

std::span<const EmbeddedCoreLuaModule> embeddedCoreLuaModules() {
    // Built once and kept for the life of the program, so spans and pointers into it stay valid. A
    // file `x.lua` becomes the module `x` with the chunk name `@core/x.lua`, whose `@` makes Lua
    // show it as a file name in messages.
    static const auto kCoreLuaModules = [] {
        std::vector<EmbeddedCoreLuaModule> modules;
        for (const auto& [fileName, bytes] : coreLibraryFiles())
            modules.push_back({fileName.substr(0, fileName.rfind('.')), "@core/" + std::string(fileName), bytes});
        return modules;
    }();
    return kCoreLuaModules;
}

std::size_t embeddedCoreLuaModuleCount() {
    return embeddedCoreLuaModules().size();
}

const EmbeddedCoreLuaModule* findEmbeddedCoreLuaModule(std::string_view name) {
    const auto modules = embeddedCoreLuaModules();
    const auto found = std::ranges::find(modules, name, &EmbeddedCoreLuaModule::name);
    return found == modules.end() ? nullptr : &*found;
}

void loadBuiltinLua(lua_State* lua) {
    runPrelude(lua, "clock.lua", "failed to load builtin clock/metro lua: ");
    if (const auto error = runProtected(lua, [lua] { preloadCoreModules(lua); }))
        throw std::runtime_error(*error);
    runPrelude(lua, "libraries.lua", "failed to load core lua libs: ");
}

} // namespace zelk
