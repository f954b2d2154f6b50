#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// Line icons are drawn in a box of 24 units with a pen of 2, and kept as the outline of their strokes in the unit
/// square. One that cannot be made is logged, and is empty.
namespace vorn_editor_detail {

juce::Path loadSvgPathByOriginalFilename(const juce::String& fileName);
juce::Path parseSvgPath(const char* pathData, const char* iconName);
juce::Path featherStrokePath(const juce::Path& lines);

/// Stretches a path to the unit square.
juce::Path normalizeIconPath(juce::Path path);

} // namespace vorn_editor_detail

namespace vorn::ui {

struct Icons {
    Icons();

    juce::Path sun, moon, smile, maximize, minimize, runtimeWeb, runtimeWebOff, grid;
    juce::Path play, stop, fastForward, rewind, record, close;
};

} // namespace vorn::ui
