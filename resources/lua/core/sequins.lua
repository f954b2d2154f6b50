--- Sequences that give their next value each time they are called, and can be nested.
--
--     notes = sequins{ 0, 3, sequins{ 7, 10 } }
--     notes()   -- 0, 3, 7, 0, 3, 10, ...

local sequins = {}
local Sequence = {}

-- Nested sequences may all be waiting or used up, so the search for a value has to end somewhere. After this many
-- skips at any depth, each sequence gives up once it has tried all its items.
local MAX_SKIPS = 1024

function sequins.is_sequins(value)
    return getmetatable(value) == Sequence
end

local is_sequins = sequins.is_sequins

--- Wherever a number is wanted, a sequence may stand for it.
local function value_of(setting)
    if is_sequins(setting) then return setting() end
    return setting
end

local function items_of(source)
    if is_sequins(source) then return items_of(source.data) end
    if type(source) == "table" then return table.move(source, 1, #source, 1, {}) end
    if type(source) ~= "string" then error("sequins expects a table or a string", 3) end

    local characters = {}
    for character in source:gmatch(utf8.charpattern) do characters[#characters + 1] = character end
    return characters
end

local function rewind(self)
    self.ix = 1
    self.progress = {
        selected = 1,    -- the index to go to instead of taking a step
        turns = 0,       -- how often it was asked for a run of values
        runs = 0,        -- how often it gave one
        remaining = 0,   -- what is left of the current run
        holding = false, -- the sequence at ix is in the middle of a run
    }
    return self
end

function sequins.new(source)
    local data = items_of(source)
    return setmetatable(rewind({ data = data, length = #data, flow = { step = 1 }, transforms = {} }), Sequence)
end

local function wrap_index(self, index)
    return (index - 1) % math.max(self.length, 1) + 1
end

local function begin_run(self)
    local flow, progress = self.flow, self.progress
    if self.length == 0 then return false end

    if flow.every then
        progress.period = progress.period or value_of(flow.every)
        progress.turns = progress.turns + 1
        if progress.turns < progress.period then return false end
        progress.turns, progress.period = 0, nil
    end
    if flow.times and progress.runs >= value_of(flow.times) then return false end

    progress.runs = progress.runs + 1
    progress.remaining = flow.all and self.length or value_of(flow.count) or 1
    return progress.remaining > 0
end

local function move_on(self)
    local progress = self.progress
    self.ix = wrap_index(self, value_of(progress.selected) or self.ix + value_of(self.flow.step))
    progress.selected = nil
end

local function transformed(self, value)
    for _, transform in ipairs(self.transforms) do
        local arguments = {}
        for i = 1, transform.arguments.n do arguments[i] = value_of(transform.arguments[i]) end
        value = transform.apply(value, table.unpack(arguments, 1, transform.arguments.n))
    end
    return value
end

--- Returns whether there is a value, the value, and whether the enclosing sequence must come back for more.
local function draw(self, search)
    local progress = self.progress
    if progress.remaining <= 0 and not begin_run(self) then return false end

    for tries = 1, math.maxinteger do
        if not progress.holding then move_on(self) end

        local found, value, holding = true, self.data[self.ix], false
        if is_sequins(value) then found, value, holding = draw(value, search) end
        progress.holding = holding

        if not holding and (found or self.flow.all) then progress.remaining = progress.remaining - 1 end
        if found then return true, transformed(self, value), progress.remaining > 0 end

        search.skips = search.skips + 1
        if progress.remaining <= 0 or search.skips >= MAX_SKIPS and tries >= self.length then break end
    end
    return false
end

--- The next value, or nil when there is none this time.
function sequins:next()
    local _, value = draw(self, { skips = 0 })
    return value
end

--- The item it stands on, without moving.
function sequins:peek()
    local item = self.data[self.ix]
    if is_sequins(item) then return item:peek() end
    return item
end

--- Moves by `n` items at each call.
function sequins:step(n)
    self.flow.step = n
    return self
end

--- Makes the item at `index` the next.
function sequins:select(index)
    self.progress.selected, self.progress.holding = index, false
    return self
end

--- Takes only every `n`th of its turns.
function sequins:every(n)
    self.flow.every, self.progress.period = n, nil
    return self
end

--- Takes `n` turns, then no more until it is reset.
function sequins:times(n)
    self.flow.times = n
    return self
end

--- Gives `n` values in a row when its turn comes.
function sequins:count(n)
    self.flow.count, self.flow.all = n, nil
    return self
end

--- Gives all its values in a row when its turn comes.
function sequins:all()
    self.flow.count, self.flow.all = nil, true
    return self
end

--- Passes each value through `apply(value, ...)`. Without a function, gives the plain values again.
function sequins:map(apply, ...)
    self.transforms = { apply and { apply = apply, arguments = table.pack(...) } }
    return self
end

--- Goes back to the start, with every sequence that it uses.
function sequins:reset()
    local function reset_each(values)
        for _, value in pairs(values) do
            if is_sequins(value) then value:reset() end
        end
    end
    reset_each(self.data)
    reset_each(self.flow)
    for _, transform in ipairs(self.transforms) do reset_each(transform.arguments) end
    return rewind(self)
end

--- Replaces the items and keeps the place. A nested sequence that is replaced by another keeps its place too.
function sequins:settable(source)
    local data = items_of(source)
    for i, item in ipairs(data) do
        local old = self.data[i]
        if is_sequins(item) and is_sequins(old) then data[i] = old:settable(item) end
    end
    if is_sequins(source) then self.flow, self.transforms = source.flow, source.transforms end

    self.data, self.length = data, #data
    self.ix = wrap_index(self, self.ix)
    self.progress.holding = self.progress.holding and is_sequins(data[self.ix])
    return self
end

local function copy_each(values)
    local copies = {}
    for key, value in pairs(values) do
        copies[key] = is_sequins(value) and value:copy() or value
    end
    return copies
end

--- An independent sequence that carries on from the same place.
function sequins:copy()
    local copy = { ix = self.ix, length = self.length, transforms = {} }
    copy.data, copy.flow, copy.progress = copy_each(self.data), copy_each(self.flow), copy_each(self.progress)
    for i, transform in ipairs(self.transforms) do
        copy.transforms[i] = { apply = transform.apply, arguments = copy_each(transform.arguments) }
    end
    return setmetatable(copy, Sequence)
end

--- A plain sequence of the next `n` values (as many as it has items, by default).
function sequins:bake(n)
    local values = {}
    for _ = 1, n or self.length do
        local value = self()
        values[#values + 1] = value
    end
    return sequins.new(values)
end

Sequence.__call = sequins.next

function Sequence:__len()
    return self.length
end

function Sequence:__index(key)
    if type(key) == "number" then return self.data[key] end
    return sequins[key]
end

function Sequence:__newindex(key, value)
    if type(key) ~= "number" then return rawset(self, key, value) end
    self.data[key] = value
    self.length = #self.data
end

function Sequence:__tostring()
    local texts = {}
    for i, item in ipairs(self.data) do texts[i] = tostring(item) end
    return "s{" .. table.concat(texts, ", ") .. "}"
end

--- An operator gives a new sequence, and leaves its operands where they were.
local function operator(apply)
    local function swapped(value, operand) return apply(operand, value) end

    return function(left, right)
        local sequence, operand, applied = left, right, apply
        if not is_sequins(left) then sequence, operand, applied = right, left, swapped end
        local result = sequence:copy()
        table.insert(result.transforms, { apply = applied, arguments = copy_each(table.pack(operand)) })
        return result
    end
end

Sequence.__add = operator(function(a, b) return a + b end)
Sequence.__sub = operator(function(a, b) return a - b end)
Sequence.__mul = operator(function(a, b) return a * b end)
Sequence.__div = operator(function(a, b) return a / b end)
Sequence.__idiv = operator(function(a, b) return a // b end)
Sequence.__mod = operator(function(a, b) return a % b end)
Sequence.__pow = operator(function(a, b) return a ^ b end)
Sequence.__unm = operator(function(a) return -a end)

return setmetatable(sequins, { __call = function(_, source) return sequins.new(source) end })
