-- Put the cursor on a line and press Ctrl+Enter.
print("hello from VORN at " .. o.bpm() .. " bpm")

-- Make a loop, play something into it, and let it go round.
loop = o.create{ beats = 8 }
o.record(loop, true)
o.record(loop, false); o.play(loop, true)

-- Backwards, an octave down, into the reverb.
o.set(loop, { rate = -0.5, rv_send = 0.4 })

-- Select several lines to run them together.
cuts = sequins{ 0, 0.5, 0.25, 0.75 }
chop = clock.run(function()
  while true do
    clock.sync(1)
    o.jumpn(loop, cuts())
  end
end)

clock.cancel(chop)
