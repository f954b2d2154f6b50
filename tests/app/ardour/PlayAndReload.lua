local ardour = ...

-- The sine is at -18 dB, and the input level and the dry level both start at -6 dB.
local EXPECTED_DB = -30

local function expect_sound_through(track, plugin)
    assert(plugin:plugin(0):maker() == "VANTOR" and plugin:enabled())
    ardour.wait_until("the input is heard", function() return math.abs(ardour.level_db(track) - EXPECTED_DB) < 0.5 end)
end

expect_sound_through(ardour.new_session())
expect_sound_through(ardour.reload_session())
