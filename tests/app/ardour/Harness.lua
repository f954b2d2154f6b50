-- Run by ardour7-lua: Harness.lua <scenario file> <session folder> <sample rate>
-- The scenario gets the table below as `...`, and fails by raising an error.

local scenario_file, session_folder, sample_rate = arg[1], arg[2], tonumber(arg[3])
local PATIENCE_SECONDS = 30

local ardour = {}

function ardour.wait_until(what, condition)
    local deadline = os.time() + PATIENCE_SECONDS
    while not condition() do
        assert(os.time() < deadline, "timed out waiting until " .. what)
        ARDOUR.LuaAPI.usleep(20000)
    end
end

local function choose_backend()
    local backend = AudioEngine:set_backend("None (Dummy)", "", "")
    backend:set_device_name("Sine Wave")
    backend:set_sample_rate(sample_rate)
end

--- Starts a session with one stereo track, which monitors a sine wave through the plug-in. Returns track and plug-in.
function ardour.new_session()
    choose_backend()
    assert(create_session(session_folder, "test", sample_rate), "no session")

    local track = Session:new_audio_track(2, 2, nil, 1, "Looper", ARDOUR.PresentationInfo.max_order,
        ARDOUR.TrackMode.Normal, true):front()
    track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

    local plugin = ARDOUR.LuaAPI.new_plugin(Session, "VORN", ARDOUR.PluginType.VST3, "")
    assert(not plugin:isnil(), "Ardour cannot load the plug-in")
    assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "the track refuses the plug-in")
    return track, plugin:to_insert()
end

function ardour.save_session()
    assert(Session:save_state("", false, false, false, false, false) == 0, "the session was not saved")
end

--- Opens the saved session. Returns its track and plug-in.
function ardour.open_session()
    choose_backend()
    assert(load_session(session_folder, "test"), "the session does not load")
    assert(Session:sample_rate() == sample_rate, "the session runs at another rate")

    local track = Session:route_by_name("Looper")
    local plugin = track:nth_plugin(0):to_insert()
    assert(not plugin:isnil(), "the reloaded track has no plug-in")
    return track, plugin
end

--- Saves the session, closes it and opens it again. Returns the new track and plug-in.
function ardour.reload_session()
    ardour.save_session()
    close_session()
    return ardour.open_session()
end

--- The track's level after the plug-in, in dB.
function ardour.level_db(track)
    return track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)
end

assert(loadfile(scenario_file))(ardour)
close_session()
print("scenario passed")
