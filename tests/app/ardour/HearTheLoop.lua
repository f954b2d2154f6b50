local ardour = ...

-- The project's loop is a tone of -20 dB, panned to the centre, and its dry level is off.
local LOOP_DB = -23

local function expect_the_loop_on(track)
    ardour.wait_until("the meter shows the loop", function() return math.abs(ardour.level_db(track) - LOOP_DB) < 1.5 end)
end

expect_the_loop_on(ardour.open_session())
expect_the_loop_on(ardour.reload_session())
