#include "app/DisplayLoss.h"

// Kept apart from JUCE's headers, whose names its macros would break.
#include <X11/Xlib.h>

#include <cstdlib>

namespace vorn {

void onDisplayLost(void (*lastAction)()) {
    static void (*action)() = nullptr;
    action = lastAction;
    XSetIOErrorHandler([](Display*) -> int {
        action();
        // Xlib's own exit() would destroy static objects under the threads that still run.
        std::_Exit(EXIT_FAILURE);
    });
}

} // namespace vorn
