#pragma once

#include <functional>

namespace zelk {

/// Runs `body` on the message thread and waits for it; on the calling thread where there is no message loop.
///
/// Once `isShuttingDown` says so or the loop is quitting, it gives up without any help from the message thread, which
/// may be waiting for the caller just then. Either `body` has run when this returns, or it never will.
void invokeOnMessageThread(const std::function<bool()>& isShuttingDown, const std::function<void()>& body);

} // namespace zelk
