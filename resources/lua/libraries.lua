-- core libraries
--
-- Loads them into their globals, beside the little that scripts written for them expect to find.

local directory = os.getenv("ZELK_CORE_LUA_PATH")
if directory and directory ~= "" then
    package.path = directory .. "/?.lua;" .. package.path
end

params = params or { set = function() end }

_norns = _norns or {
    get_time = function()
        local seconds = os.clock()
        return math.floor(seconds), math.floor(seconds % 1 * 1000000)
    end,
    screen_text_extents = function(text)
        return #tostring(text)
    end,
}

local function library(name)
    local ok, module = pcall(require, name)
    if not ok then error("failed to load core lib " .. name .. ": " .. tostring(module), 0) end
    return module
end

util = library("util")
musicutil = library("musicutil")
sequins = library("sequins")
lattice = library("lattice")
MusicUtil, S, Lattice = musicutil, sequins, lattice
