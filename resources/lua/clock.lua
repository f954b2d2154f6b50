-- clock and metro
--
-- A clock is a coroutine that yields what it waits for; the host calls clock.resume when that has come.

local zelk = zelk

local SLEEP, SYNC = 0, 1
local SOURCES = { internal = 0, midi = 1 }

local last_id = 0

clock = { threads = {}, transport = {}, internal = {} }

function clock.run(body, ...)
    local thread = coroutine.create(body)
    last_id = last_id + 1
    local id = last_id
    clock.threads[id] = thread
    clock.resume(id, ...)
    return id
end

function clock.cancel(id)
    zelk.clock_cancel(id)
    clock.threads[id] = nil
end

function clock.sleep(...)
    return coroutine.yield(SLEEP, ...)
end

function clock.sync(...)
    return coroutine.yield(SYNC, ...)
end

function clock.resume(id, ...)
    local thread = clock.threads[id]
    if not thread then return end

    local ok, mode, time, offset = coroutine.resume(thread, ...)
    if coroutine.status(thread) == "dead" then
        if not ok then error(mode) end
        clock.cancel(id)
    elseif ok and mode == SLEEP then
        zelk.clock_schedule_sleep(id, time)
    elseif ok and mode == SYNC then
        zelk.clock_schedule_sync(id, time, offset)
    elseif ok and mode ~= nil then
        error("invalid clock scheduler mode")
    end
end

function clock.clear()
    for id in pairs(clock.threads) do clock.cancel(id) end
    clock.transport.start = nil
    clock.transport.stop = nil
end

function clock.set_source(source)
    local number = type(source) == "number" and source or SOURCES[source]
    if not number then error("unknown clock source: " .. tostring(source)) end
    zelk.clock_set_source(number)
end

function clock.get_beat_sec()
    return 60.0 / clock.get_tempo()
end

clock.get_beats = zelk.clock_get_time_beats
clock.get_tempo = zelk.clock_get_tempo
clock.internal.set_tempo = zelk.clock_internal_set_tempo
clock.internal.start = zelk.clock_internal_start
clock.internal.stop = zelk.clock_internal_stop

metro = {
    start = zelk.metro_start,
    stop = zelk.metro_stop,
    clear = zelk.metro_clear,
    event = { tick = function() end },
}
