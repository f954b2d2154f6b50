local ardour = ...

local function expect_sound_through(track, plugin)
    assert(plugin:plugin(0):maker() == "VANTOR" and plugin:enabled())
    ardour.wait_until("the input is heard", function() return ardour.level_db(track) > -30 end)
end

expect_sound_through(ardour.new_session(48000))
expect_sound_through(ardour.reload_session())
