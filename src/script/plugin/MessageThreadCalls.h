#pragma once

#include <functional>
#include <shared_mutex>

namespace zelk {

/// The way from a script's thread to the message thread, where every host call is carried out.
///
/// Closing it ends that way for good: from then on no call touches the message loop or runs a body again. So a script
/// that cannot be stopped may go on running after the processor and the message loop have gone, and harm neither.
class MessageThreadCalls {
public:
    /// Runs `body` on the message thread and waits for it; on the calling thread where there is no message loop.
    ///
    /// Once closed, or once the loop is quitting, it gives up without any help from the message thread, which may be
    /// waiting for the caller just then. Either `body` has run when this returns, or it never will. Any thread.
    void invoke(const std::function<void()>& body);

    /// Refuses every later call and releases one that waits. Waits for a body that runs on another thread, and for the
    /// moment that a call takes to look at the message loop. Any thread but one inside `invoke`.
    void close();

private:
    /// Runs `step` unless closed, and says whether it did; `close` waits for it.
    bool whileOpen(const std::function<void()>& step);

    std::shared_mutex closing;
    bool closed = false; ///< Guarded by `closing`.
};

} // namespace zelk
