--- Rhythms that stay locked to one another: a lattice counts pulses, and its sprockets act at divisions of them.
--
--     grid = lattice:new()
--     grid:new_sprocket{ division = 1/8, action = function(transport) print(transport) end }
--     grid:start()

local util = require("util")

local Lattice, Sprocket = {}, {}
Lattice.__index, Sprocket.__index = Lattice, Sprocket

local BEATS_PER_WHOLE_NOTE = 4
local STRAIGHT_SWING = 50
local FIRST_ORDER, DEFAULT_ORDER, LAST_ORDER = 1, 3, 5
local ROUNDING_PULSES = 1e-6

-- A lattice that is further behind than this catches up over several wake-ups.
local MAX_PULSES_PER_WAKE = 4096

local function positive(value, name)
    if type(value) ~= "number" or not (value > 0) then error(name .. " must be a positive number", 3) end
    return value
end

local function pulses_at(self, beats)
    return math.floor(beats * self.ppqn + ROUNDING_PULSES)
end

-- Pulses are closer together than the clock can promise to wake, so each wake-up sends all that are due.
local function follow_clock(self, pulse_at_once)
    self.thread = coroutine.running()
    local function is_current() return self.thread == coroutine.running() end

    local sent = pulses_at(self, clock.get_beats())
    if pulse_at_once then self:pulse() end
    while is_current() do
        local due = pulses_at(self, clock.sync(1 / self.ppqn))
        -- The beat count goes back when the transport is restarted.
        sent = math.min(sent, due - 1)
        for _ = 1, math.min(due - sent, MAX_PULSES_PER_WAKE) do
            if not is_current() then return end
            sent = sent + 1
            self:pulse()
        end
    end
end

local function clock_id(self)
    for id, thread in pairs(clock.threads) do
        if thread == self.thread then return id end
    end
end

local function enable(self, pulse_at_once)
    -- An error in an action, or clock.clear, ends the clock without telling the lattice.
    local is_following = clock_id(self) and coroutine.status(self.thread) ~= "dead"
    self.enabled = true
    if self.auto and not is_following then clock.run(follow_clock, self, pulse_at_once) end
end

--- Options: `auto` (true: the clock sends the pulses), `ppqn` (96 pulses a beat), `enabled` (false until `start`).
function Lattice:new(options)
    options = options or {}
    local lattice = setmetatable({
        auto = options.auto ~= false,
        ppqn = positive(options.ppqn or 96, "ppqn"),
        enabled = false,
        transport = 0,
        sprockets = {},
    }, Lattice)
    if options.enabled then enable(lattice, false) end
    return lattice
end

--- Carries on from where it stopped, with a pulse at once.
function Lattice:start()
    enable(self, true)
end

function Lattice:stop()
    local id = clock_id(self)
    if id then clock.cancel(id) end
    self.enabled, self.thread = false, nil
end

function Lattice:toggle()
    if self.enabled then self:stop() else self:start() end
end

--- Stops, and goes back to the first pulse.
function Lattice:reset()
    self:stop()
    self.transport = 0
    for _, sprocket in ipairs(self.sprockets) do sprocket.phase, sprocket.steps = 0, 0 end
end

function Lattice:hard_restart()
    self:reset()
    self:start()
end

function Lattice:destroy()
    self:stop()
    self.sprockets = {}
end

--- Counts one pulse for a sprocket, and returns whether a step falls on it.
local function turn(sprocket, ppqn)
    local length = sprocket.division * BEATS_PER_WHOLE_NOTE * ppqn
    local swing = sprocket.steps % 2 == 1 and sprocket.swing / STRAIGHT_SWING - 1 or 0
    local interval = sprocket.steps > 0 and length or 0
    local late = sprocket.phase - interval - (sprocket.delay + swing) * length + ROUNDING_PULSES

    sprocket.phase = sprocket.phase + 1
    if late < 0 then return false end

    -- Steps that a shortened division leaves in the past are skipped.
    sprocket.phase = sprocket.phase - interval - late // length * length
    sprocket.steps = sprocket.steps + 1
    return true
end

--- Advances by one pulse. Call it yourself when `auto` is false.
function Lattice:pulse()
    if not self.enabled then return end

    -- Everything moves before any action runs, so that actions may stop, reset or rearrange the lattice.
    local transport, acting = self.transport, nil
    self.transport = transport + 1
    for _, sprocket in ipairs(self.sprockets) do
        if turn(sprocket, self.ppqn) then
            acting = acting or {}
            acting[#acting + 1] = sprocket
        end
    end
    for i = 1, acting and #acting or 0 do
        if acting[i].enabled then acting[i].action(transport) end
    end
end

--- Options: `action` (called with the lattice's pulse count), `division` (1/4 of a whole note), `enabled` (true),
--- `swing` (50), `delay` (0) and `order` (3; within a pulse, 1 acts first and 5 last).
function Lattice:new_sprocket(options)
    options = options or {}
    local sprocket = setmetatable({
        lattice = self,
        enabled = options.enabled ~= false,
        order = util.clamp(options.order or DEFAULT_ORDER, FIRST_ORDER, LAST_ORDER),
        phase = 0, -- pulses since the last step, as it would have fallen without swing or delay
        steps = 0,
    }, Sprocket)
    sprocket:set_action(options.action or function() end)
    sprocket:set_division(options.division or 1 / 4)
    sprocket:set_swing(options.swing or STRAIGHT_SWING)
    sprocket:set_delay(options.delay or 0)

    local place = #self.sprockets + 1
    while place > 1 and self.sprockets[place - 1].order > sprocket.order do place = place - 1 end
    table.insert(self.sprockets, place, sprocket)
    return sprocket
end

function Sprocket:start()
    self.enabled = true
end

--- A stopped sprocket keeps counting, so it comes back in time.
function Sprocket:stop()
    self.enabled = false
end

function Sprocket:toggle()
    self.enabled = not self.enabled
end

function Sprocket:destroy()
    self:stop()
    for place, sprocket in ipairs(self.lattice.sprockets) do
        if sprocket == self then table.remove(self.lattice.sprockets, place) end
    end
end

function Sprocket:set_action(action)
    if type(action) ~= "function" then error("action must be a function", 2) end
    self.action = action
end

--- The length of a step in whole notes: 1/4 is a beat.
function Sprocket:set_division(division)
    self.division = positive(division, "division")
end

--- The percentage of each pair of steps that the first takes: 50 is straight.
function Sprocket:set_swing(swing)
    self.swing = util.clamp(swing, 0, 100)
end

--- Makes every step late by this fraction of a step.
function Sprocket:set_delay(delay)
    self.delay = util.clamp(delay, 0, 1)
end

return Lattice
