#pragma once

#include "processor/Gate.h"
#include "processor/loops/LoopSet.h"

namespace vorn {

/// Gives a newcomer something to play with: imports the built-in flute into `loop`, unless the settings directory
/// records that this has been done. A failure is logged, and tried again at the next start.
void importFirstRunSample(LoopSet& loops, Gate& gate, VoiceHandle loop);

} // namespace vorn
