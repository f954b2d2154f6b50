#include "app/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <sys/eventfd.h>

#include <csignal>

namespace vorn {
namespace {

// Never closed: a handler may be about to write to it on any thread.
const int signalsReceived = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

/// A signal that the parent process asked us to ignore, as nohup does, stays ignored.
void handle(int signal, void (*handler)(int)) {
    if (std::signal(signal, handler) == SIG_IGN)
        std::signal(signal, SIG_IGN);
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal) {
    juce::LinuxEventLoop::registerFdCallback(signalsReceived, [onSignal = std::move(onSignal)](int descriptor) {
        if (eventfd_t count = 0; eventfd_read(descriptor, &count) == 0)
            onSignal();
    });
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        handle(signal, [](int) { eventfd_write(signalsReceived, 1); });
    // Ctrl+C also ends a program that the log is piped into, and the save begins with a log line. SIG_IGN would be
    // inherited by the programs that scripts start.
    handle(SIGPIPE, [](int) {});
}

QuitSignals::~QuitSignals() {
    juce::LinuxEventLoop::unregisterFdCallback(signalsReceived);
}

} // namespace vorn
