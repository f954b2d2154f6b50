#pragma once

#include "editor/VORNEditor.h"
#include "support/ProcessorRig.h"
#include "support/SerialOscStandIn.h"
#include "support/web/WebSocketClient.h"

/// One round of each thing that goes on around a Stage while another thread plays it. Each waits until it has seen its
/// own effect, and throws if it does not.
namespace vorn::test::disturb {

/// Message thread: the editor's own timers tick until it has shown a loop come and go. It is painted in between.
void watchTheWindow(ProcessorRig& rig, VORNEditor& editor);

/// A note and a pattern of it; then, on the assign page, a loop created and deleted in the audio callback.
void playTheGrid(ProcessorRig& rig, SerialOscStandIn& grid);

/// Lua through the server: loops made, copied, changed under a clock, recorded, cleared and deleted.
void runAScript(WebSocketClient& page);

/// Moves a host parameter, and the active loop with it.
void automate(ProcessorRig& rig);

void saveTheProject(ProcessorRig& rig, juce::MemoryBlock& project);
void writeAnArchive(ProcessorRig& rig, const juce::File& archive);

/// Copies the take as it is being recorded; creates a loop, imports a file into it, plays it, clears it; deletes both.
void editLoops(ProcessorRig& rig);

} // namespace vorn::test::disturb
