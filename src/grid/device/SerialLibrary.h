#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vorn::monome {

/// The calls that VORN makes into libmonome. They are resolved at run time, so the plug-in loads without it.
struct SerialLibrary {
    struct Device;

    enum class EventType : std::uint32_t { ButtonUp = 0, ButtonDown = 1 };

    struct Event {
        Device* device;
        EventType type;
        unsigned x;
        unsigned y;
    };

    using EventHandler = void (*)(const Event* event, void* userData);

    /// Null when the library is not installed or lacks one of the calls.
    static std::unique_ptr<SerialLibrary> load(const std::string& name);

    std::shared_ptr<void> module;

    Device* (*open)(const char* path, ...);
    void (*close)(Device*);
    const char* (*getSerial)(Device*);
    const char* (*getFriendlyName)(Device*);
    const char* (*getProto)(Device*);
    int (*getRows)(Device*);
    int (*getCols)(Device*);
    int (*registerHandler)(Device*, EventType, EventHandler, void* userData);
    int (*unregisterHandler)(Device*, EventType);
    int (*getFd)(Device*);
    int (*eventHandleNext)(Device*);
    int (*ledSet)(Device*, unsigned x, unsigned y, unsigned on);
    int (*ledLevelSet)(Device*, unsigned x, unsigned y, unsigned level);
    int (*ledAll)(Device*, unsigned on);
    int (*ledLevelAll)(Device*, unsigned level);
    int (*ledLevelMap)(Device*, unsigned xOffset, unsigned yOffset, const std::uint8_t* levels);
};

} // namespace vorn::monome
