#pragma once

#include <cstdlib>

namespace vorn {

/// Whether a "VORN_DEBUG_..." environment variable is set to something that does not begin with 0.
inline bool isDebugSwitchOn(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

} // namespace vorn
