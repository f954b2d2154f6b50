#pragma once

#include "support/TemporaryDirectory.h"

namespace vorn::test {

/// Keeps a test or benchmark process, and its children, away from the user and from one another:
/// - HOME and VORN_SETTINGS_DIR are scratch directories.
/// - Plug-in instances made in this process open no serial device.
/// - There is no display, unless scripts/with-display made one.
/// - Where the system allows it, the process has a loopback network and a /dev/shm of its own: every port is free,
///   neither the user's serialosc nor another test's can be reached, and neither can their JACK servers.
///   VORN_TEST_SHARED_NETWORK=1 leaves both alone.
///
/// Construct it first in `main`, before any thread starts.
class Sandbox {
public:
    Sandbox();

    /// Empties the home and settings directories.
    void clear() const;

private:
    TemporaryDirectory home;
    TemporaryDirectory settings;
};

} // namespace vorn::test
