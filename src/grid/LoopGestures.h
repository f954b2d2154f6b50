#pragma once

#include "grid/GridState.h"
#include "grid/HeldKeys.h"

namespace vorn {
class ControlMailbox;
class Engine;
} // namespace vorn

namespace vorn::monome {

/// The volume/pan page and the rate page. A released key sets its values. While a second key is down, it also starts
/// LFOs that swing between the two keys' values; a later key on its own stops them. Audio thread.
class LoopGestures {
public:
    LoopGestures(Engine& engineToPlay, ControlMailbox& controls) : engine(engineToPlay), mailbox(controls) {}

    void handleMonomeVolumePanEvent(const HeldKeys::Release& release, MonomeTileState& tile, VoiceHandle loop,
                                    double nowSeconds);
    void handleMonomeRateEvent(const HeldKeys::Release& release, MonomeTileState& tile, VoiceHandle loop,
                               double nowSeconds);

    /// Switches off the LFOs that this tile started.
    void stopLfos(const MonomeTileState& tile, VoiceHandle loop);

private:
    Engine& engine;
    ControlMailbox& mailbox;
};

} // namespace vorn::monome
