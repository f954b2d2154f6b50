--- Small helpers for numbers, text and files.

local system = require("zelk.system")

local util = {}

function util.clamp(n, min, max)
    return math.min(math.max(n, min), max)
end

local function linear_fraction(low, high, value) return (value - low) / (high - low) end
local function exponential_fraction(low, high, value) return math.log(value / low, high / low) end
local function linear_value(low, high, fraction) return low + (high - low) * fraction end
local function exponential_value(low, high, fraction) return low * (high / low) ^ fraction end

--- Makes a function that maps a value from one range to another, and holds it at the ends.
local function range_mapper(fraction_of, value_at)
    return function(from_low, from_high, to_low, to_high, value)
        local direction = from_high < from_low and -1 or 1
        if (value - from_low) * direction <= 0 then return to_low end
        if (value - from_high) * direction >= 0 then return to_high end
        return value_at(to_low, to_high, fraction_of(from_low, from_high, value))
    end
end

util.linlin = range_mapper(linear_fraction, linear_value)
util.linexp = range_mapper(linear_fraction, exponential_value)
util.explin = range_mapper(exponential_fraction, linear_value)
util.expexp = range_mapper(exponential_fraction, exponential_value)

--- The nearest multiple of `quantum` (1 by default; 0 leaves the number alone).
function util.round(number, quantum)
    quantum = quantum or 1
    return quantum == 0 and number or math.floor(number / quantum + 0.5) * quantum
end

--- The next multiple of `quantum` that is not below the number.
function util.round_up(number, quantum)
    quantum = quantum or 1
    return quantum == 0 and number or math.ceil(number / quantum) * quantum
end

--- Wraps an integer into a range that includes both its ends.
function util.wrap(n, min, max)
    if max < min then min, max = max, min end
    return min + (n - min) % (max - min + 1)
end

--- Wraps past the top of the range, and stops at its bottom.
function util.wrap_max(n, min, max)
    return util.wrap(math.max(n, math.min(min, max)), min, max)
end

util.degs_to_rads = math.rad
util.rads_to_degs = math.deg

--- 3723 becomes "1:02:03".
function util.s_to_hms(seconds)
    local whole = math.floor(math.abs(seconds))
    return ("%s%d:%02d:%02d"):format(seconds <= -1 and "-" or "", whole // 3600, whole // 60 % 60, whole % 60)
end

--- The first letter of every word.
function util.acronym(text)
    local letters = {}
    for word in text:gmatch("[%w'\128-\255]+") do
        letters[#letters + 1] = word:match(utf8.charpattern)
    end
    return table.concat(letters)
end

function util.string_starts(text, prefix)
    return text:sub(1, #prefix) == prefix
end

--- Shortens a text that is wider than `width`, ending it with "...".
function util.trim_string_to_width(text, width)
    local function fits(candidate) return _norns.screen_text_extents(candidate) <= width end
    if fits(text) then return text end

    local kept = ""
    for character in text:gmatch(utf8.charpattern) do
        if not fits(kept .. character .. "...") then break end
        kept = kept .. character
    end
    return kept .. "..."
end

--- Seconds since 1970, with their fraction.
util.time = system.time

util.file_exists = system.exists

--- In bytes; 0 if there is no such file.
util.file_size = system.file_size

--- Makes a directory and those above it. Returns true, or nil and the reason.
util.make_dir = system.make_directories

--- The names in a directory, sorted: directories first, each ending in "/", and hidden ones left out.
function util.scandir(directory)
    local names = {}
    for _, name in ipairs(system.list_directory(directory)) do
        if not util.string_starts(name, ".") then names[#names + 1] = name end
    end
    table.sort(names, function(a, b)
        local a_is_directory, b_is_directory = a:sub(-1) == "/", b:sub(-1) == "/"
        if a_is_directory ~= b_is_directory then return a_is_directory end
        return a < b
    end)
    return names
end

--- Runs a shell command and returns what it wrote: trimmed and on one line, unless `raw`.
function util.os_capture(command, raw)
    local pipe <close> = assert(io.popen(command))
    local output = assert(pipe:read("a"))
    if raw then return output end
    local trimmed = output:match("%S.*%S") or output:match("%S") or ""
    return (trimmed:gsub("[\r\n]+", " "))
end

return util
