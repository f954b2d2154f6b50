#pragma once

#include <functional>

namespace vorn {

/// Turns SIGINT, SIGTERM and SIGHUP into a call on the message thread. They stay harmless to the end of the process,
/// so that a second one cannot cut a save short. One at a time; message thread.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
};

} // namespace vorn
