#pragma once

#include "grid/device/GridTransport.h"

#include <mutex>
#include <tuple>
#include <vector>

namespace vorn::test {

using Keys = std::vector<std::tuple<unsigned, unsigned, bool>>;

/// Collects the keys that a transport or a host delivers, on any thread.
class KeyLog {
public:
    monome::KeyHandler handler() {
        return [this](unsigned x, unsigned y, bool pressed) {
            const std::scoped_lock lock(mutex);
            delivered.emplace_back(x, y, pressed);
        };
    }

    Keys keys() const {
        const std::scoped_lock lock(mutex);
        return delivered;
    }

private:
    mutable std::mutex mutex;
    Keys delivered;
};

} // namespace vorn::test
