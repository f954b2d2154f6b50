--- Scales, chords, note names and tuning. Notes are MIDI numbers: 60 is C3, and 69 is A at 440 Hz.

local musicutil = {}

local OCTAVE = 12
local HIGHEST_NOTE = 127
local TUNING_NOTE, TUNING_HZ = 69, 440
local LOWEST_OCTAVE = -2

musicutil.NOTE_NAMES = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }

local function entry(name, intervals, ...)
    return { name = name, intervals = intervals, alt_names = { ... } }
end

--- Intervals are semitones above the root, up to and including its octave.
musicutil.SCALES = {
    entry("Major", { 0, 2, 4, 5, 7, 9, 11, 12 }, "Ionian"),
    entry("Natural Minor", { 0, 2, 3, 5, 7, 8, 10, 12 }, "Minor", "Aeolian"),
    entry("Harmonic Minor", { 0, 2, 3, 5, 7, 8, 11, 12 }),
    entry("Melodic Minor", { 0, 2, 3, 5, 7, 9, 11, 12 }),
    entry("Dorian", { 0, 2, 3, 5, 7, 9, 10, 12 }),
    entry("Phrygian", { 0, 1, 3, 5, 7, 8, 10, 12 }),
    entry("Lydian", { 0, 2, 4, 6, 7, 9, 11, 12 }),
    entry("Mixolydian", { 0, 2, 4, 5, 7, 9, 10, 12 }),
    entry("Locrian", { 0, 1, 3, 5, 6, 8, 10, 12 }),

    entry("Major Pentatonic", { 0, 2, 4, 7, 9, 12 }, "Pentatonic"),
    entry("Minor Pentatonic", { 0, 3, 5, 7, 10, 12 }),
    entry("Blues", { 0, 3, 5, 6, 7, 10, 12 }, "Blues Scale", "Minor Blues"),
    entry("Major Blues", { 0, 2, 3, 4, 7, 9, 12 }),
    entry("Major Bebop", { 0, 2, 4, 5, 7, 8, 9, 11, 12 }),
    entry("Dominant Bebop", { 0, 2, 4, 5, 7, 9, 10, 11, 12 }, "Mixolydian Bebop", "Bebop"),
    entry("Dorian Bebop", { 0, 2, 3, 4, 5, 7, 9, 10, 12 }, "Minor Bebop"),
    entry("Altered", { 0, 1, 3, 4, 6, 8, 10, 12 }, "Altered Scale", "Super Locrian"),
    entry("Lydian Dominant", { 0, 2, 4, 6, 7, 9, 10, 12 }, "Overtone", "Acoustic"),
    entry("Harmonic Major", { 0, 2, 4, 5, 7, 8, 11, 12 }),

    entry("Whole Tone", { 0, 2, 4, 6, 8, 10, 12 }),
    entry("Diminished Whole Half", { 0, 2, 3, 5, 6, 8, 9, 11, 12 }, "Diminished"),
    entry("Diminished Half Whole", { 0, 1, 3, 4, 6, 7, 9, 10, 12 }),
    entry("Augmented", { 0, 3, 4, 7, 8, 11, 12 }),
    entry("Prometheus", { 0, 2, 4, 6, 9, 10, 12 }),
    entry("Enigmatic", { 0, 1, 4, 6, 8, 10, 11, 12 }),

    entry("Phrygian Dominant", { 0, 1, 4, 5, 7, 8, 10, 12 }, "Hijaz", "Freygish"),
    entry("Double Harmonic", { 0, 1, 4, 5, 7, 8, 11, 12 }, "Bhairav", "Byzantine"),
    entry("Hungarian Minor", { 0, 2, 3, 6, 7, 8, 11, 12 }),
    entry("Hungarian Major", { 0, 3, 4, 6, 7, 9, 10, 12 }),
    entry("Romanian Minor", { 0, 2, 3, 6, 7, 9, 10, 12 }, "Ukrainian Dorian"),
    entry("Neapolitan Major", { 0, 1, 3, 5, 7, 9, 11, 12 }),
    entry("Neapolitan Minor", { 0, 1, 3, 5, 7, 8, 11, 12 }),
    entry("Persian", { 0, 1, 4, 5, 6, 8, 11, 12 }),
    entry("Purvi", { 0, 1, 4, 6, 7, 8, 11, 12 }),
    entry("Todi", { 0, 1, 3, 6, 7, 8, 11, 12 }),
    entry("Egyptian", { 0, 2, 5, 7, 10, 12 }, "Suspended Pentatonic"),
    entry("Hirajoshi", { 0, 2, 3, 7, 8, 12 }),
    entry("In Sen", { 0, 1, 5, 7, 10, 12 }),
    entry("Iwato", { 0, 1, 5, 6, 10, 12 }),
    entry("Yo", { 0, 2, 5, 7, 9, 12 }),
    entry("Okinawa", { 0, 4, 5, 7, 11, 12 }, "Ryukyu"),
    entry("Pelog", { 0, 1, 3, 7, 8, 12 }, "Balinese"),

    entry("Chromatic", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }),
}

musicutil.CHORDS = {
    entry("Major", { 0, 4, 7 }, "Maj"),
    entry("Major 6", { 0, 4, 7, 9 }, "Maj6"),
    entry("Major 69", { 0, 4, 7, 9, 14 }, "Maj69"),
    entry("Major 7", { 0, 4, 7, 11 }, "Maj7"),
    entry("Major 9", { 0, 4, 7, 11, 14 }, "Maj9"),
    entry("Major 11", { 0, 4, 7, 11, 14, 17 }, "Maj11"),
    entry("Major 13", { 0, 4, 7, 11, 14, 17, 21 }, "Maj13"),
    entry("Add 9", { 0, 4, 7, 14 }),
    entry("Dominant 7", { 0, 4, 7, 10 }, "Dom7", "7"),
    entry("Ninth", { 0, 4, 7, 10, 14 }, "Dominant 9", "9"),
    entry("Eleventh", { 0, 4, 7, 10, 14, 17 }, "Dominant 11", "11"),
    entry("Thirteenth", { 0, 4, 7, 10, 14, 17, 21 }, "Dominant 13", "13"),

    entry("Minor", { 0, 3, 7 }, "Min"),
    entry("Minor 6", { 0, 3, 7, 9 }, "Min6"),
    entry("Minor 69", { 0, 3, 7, 9, 14 }, "Min69"),
    entry("Minor 7", { 0, 3, 7, 10 }, "Min7"),
    entry("Minor 9", { 0, 3, 7, 10, 14 }, "Min9"),
    entry("Minor 11", { 0, 3, 7, 10, 14, 17 }, "Min11"),
    entry("Minor 13", { 0, 3, 7, 10, 14, 17, 21 }, "Min13"),
    entry("Minor Major 7", { 0, 3, 7, 11 }, "MinMaj7"),

    entry("Diminished", { 0, 3, 6 }, "Dim"),
    entry("Diminished 7", { 0, 3, 6, 9 }, "Dim7"),
    entry("Half Diminished 7", { 0, 3, 6, 10 }, "Min7b5"),
    entry("Augmented", { 0, 4, 8 }, "Aug"),
    entry("Augmented 7", { 0, 4, 8, 10 }, "Aug7"),
    entry("Augmented Major 7", { 0, 4, 8, 11 }, "Maj7#5"),
    entry("Sus2", { 0, 2, 7 }),
    entry("Sus4", { 0, 5, 7 }),
    entry("Seventh sus4", { 0, 5, 7, 10 }, "7sus4"),
}

local function spelling(name)
    return (name:lower():gsub("[%s_-]", ""))
end

--- The entry with that index or name (the first by default), whatever its case and spacing.
local function find(entries, key)
    if type(key) ~= "string" then return entries[key or 1] end

    local wanted = spelling(key)
    for _, candidate in ipairs(entries) do
        if spelling(candidate.name) == wanted then return candidate end
        for _, name in ipairs(candidate.alt_names or {}) do
            if spelling(name) == wanted then return candidate end
        end
    end
end

local function is_note(value)
    return type(value) == "number" and value >= 0 and value <= HIGHEST_NOTE
end

--- The note of a degree of a scale, counted from 1 and on through the octaves.
local function degree_note(root, scale, degree)
    local size = #scale.intervals - 1
    return root + (degree - 1) // size * scale.intervals[size + 1] + scale.intervals[(degree - 1) % size + 1]
end

--- `note_at(1)` to `note_at(count)`, as far as they are MIDI notes.
local function collect(count, note_at)
    local notes = {}
    for i = 1, count do
        local note = note_at(i)
        if note > HIGHEST_NOTE then break end
        notes[i] = note
    end
    return notes
end

--- The generators return nil for a root that is no MIDI note and for a scale or chord that they do not know.
function musicutil.generate_scale_of_length(root, scale_type, length)
    local scale = find(musicutil.SCALES, scale_type)
    if not (scale and is_note(root)) then return nil end
    return collect(length or 8, function(degree) return degree_note(root, scale, degree) end)
end

function musicutil.generate_scale(root, scale_type, octaves)
    local scale = find(musicutil.SCALES, scale_type)
    return scale and musicutil.generate_scale_of_length(root, scale_type, (octaves or 1) * (#scale.intervals - 1) + 1)
end

--- Each inversion takes the lowest note up an octave.
function musicutil.generate_chord(root, chord_type, inversion)
    local chord = find(musicutil.CHORDS, chord_type)
    if not (chord and is_note(root)) then return nil end

    local intervals = { table.unpack(chord.intervals) }
    for _ = 1, math.min(inversion or 0, HIGHEST_NOTE) do
        intervals[1] = intervals[1] + OCTAVE
        table.sort(intervals)
    end
    return collect(#intervals, function(i) return root + intervals[i] end)
end

--- The triad, or the seventh chord, that the scale's own notes build on one of its degrees.
function musicutil.generate_chord_scale_degree(root, scale_type, degree, seventh)
    local scale = find(musicutil.SCALES, scale_type)
    if not (scale and is_note(root)) then return nil end
    return collect(seventh and 4 or 3, function(i) return degree_note(root, scale, (degree or 1) + 2 * (i - 1)) end)
end

local NUMERALS = { i = 1, ii = 2, iii = 3, iv = 4, v = 5, vi = 6, vii = 7 }
local ACCIDENTALS = { [""] = 0, b = -1, ["#"] = 1 }
local INVERSIONS = { [""] = 0, b = 1, c = 2, d = 3, e = 4, f = 5, g = 6 }

-- What follows a numeral, and the chord that it makes of a capital numeral and of a small one.
local QUALITIES = {
    [""] = { "Major", "Minor" },
    ["6"] = { "Major 6", "Minor 6" },
    ["69"] = { "Major 69", "Minor 69" },
    ["7"] = { "Dominant 7", "Minor 7" },
    ["9"] = { "Ninth", "Minor 9" },
    ["11"] = { "Eleventh", "Minor 11" },
    ["13"] = { "Thirteenth", "Minor 13" },
    ["M7"] = { "Major 7", "Minor Major 7" },
    ["M9"] = { "Major 9" },
    ["M11"] = { "Major 11" },
    ["M13"] = { "Major 13" },
    ["+"] = { "Augmented" },
    ["+7"] = { "Augmented 7" },
    ["+M7"] = { "Augmented Major 7" },
    ["*"] = { "Diminished" },
    ["*7"] = { "Diminished 7" },
    ["ø"] = { "Half Diminished 7" },
    ["ø7"] = { "Half Diminished 7" },
    ["sus2"] = { "Sus2" },
    ["sus4"] = { "Sus4" },
    ["7sus4"] = { "Seventh sus4" },
}

--- The chord that a numeral names in a key: "I", "ii7", "bVII", "vii°" (or "vii*"), "IVM7"; "Ib" and "Ic" invert.
function musicutil.generate_chord_roman(root, scale_type, roman)
    local scale = find(musicutil.SCALES, scale_type)
    local accidental, numeral, suffix, inversion = (roman or "I"):match("^([b#]?)([IViv]+)(.-)([b-g]?)$")
    if not (scale and is_note(root) and numeral) then return nil end

    local degree, quality = NUMERALS[numeral:lower()], QUALITIES[suffix:gsub("°", "*")]
    if not (degree and quality) then return nil end
    local chord_type = numeral == numeral:lower() and quality[2] or quality[1]
    local chord_root = degree_note(root, scale, degree) + ACCIDENTALS[accidental]
    return musicutil.generate_chord(chord_root, chord_type, INVERSIONS[inversion])
end

--- The names of the chords on a note that stay within a key.
function musicutil.chord_types_for_note(note, key_root, key_type)
    local scale = find(musicutil.SCALES, key_type)
    if not (scale and is_note(note) and is_note(key_root)) then return nil end

    local in_key = {}
    for _, interval in ipairs(scale.intervals) do in_key[(key_root + interval) % OCTAVE] = true end

    local names = {}
    for _, chord in ipairs(musicutil.CHORDS) do
        local fits = true
        for _, interval in ipairs(chord.intervals) do fits = fits and in_key[(note + interval) % OCTAVE] end
        if fits then names[#names + 1] = chord.name end
    end
    return names
end

--- The nearest of the notes; of two that are as near, the earlier.
function musicutil.snap_note_to_array(note, notes)
    local nearest = notes[1] or note
    for _, candidate in ipairs(notes) do
        if math.abs(candidate - note) < math.abs(nearest - note) then nearest = candidate end
    end
    return nearest
end

function musicutil.note_num_to_name(note, include_octave)
    local whole = math.floor(note + 0.5)
    return musicutil.NOTE_NAMES[whole % OCTAVE + 1] .. (include_octave and whole // OCTAVE + LOWEST_OCTAVE or "")
end

--- Semitones as a ratio of frequencies, which is also the playback rate that transposes a loop by them.
function musicutil.interval_to_ratio(semitones)
    return 2 ^ (semitones / OCTAVE)
end

function musicutil.ratio_to_interval(ratio)
    return OCTAVE * math.log(ratio, 2)
end

function musicutil.note_num_to_freq(note)
    return TUNING_HZ * musicutil.interval_to_ratio(note - TUNING_NOTE)
end

--- The nearest MIDI note.
function musicutil.freq_to_note_num(hz)
    local note = TUNING_NOTE + musicutil.ratio_to_interval(hz / TUNING_HZ)
    return math.floor(math.min(math.max(0, note), HIGHEST_NOTE) + 0.5)
end

local function for_each(convert)
    return function(values, ...)
        local results = {}
        for i, value in ipairs(values) do results[i] = convert(value, ...) end
        return results
    end
end

musicutil.snap_notes_to_array = for_each(musicutil.snap_note_to_array)
musicutil.note_nums_to_names = for_each(musicutil.note_num_to_name)
musicutil.note_nums_to_freqs = for_each(musicutil.note_num_to_freq)
musicutil.freqs_to_note_nums = for_each(musicutil.freq_to_note_num)
musicutil.intervals_to_ratios = for_each(musicutil.interval_to_ratio)
musicutil.ratios_to_intervals = for_each(musicutil.ratio_to_interval)

return musicutil
