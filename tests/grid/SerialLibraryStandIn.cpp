// A stand-in for libmonome. Its "grid" is a terminal that takes LED calls as lines of text and gives keys as three
// bytes: pressed, x, y. A file beside the device, <device>.grid, holds "<cols> <rows> <serial> <quirk>".

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

struct Device;

// The type is also the index into the handlers: 0 for a release, 1 for a press.
struct Event {
    Device* device;
    int type;
    unsigned x;
    unsigned y;
};

struct Device {
    int fd = -1;
    int cols = 0;
    int rows = 0;
    std::string serial;
    std::string quirk;
    void (*handlers[2])(const Event*, void*) = {};
    void* userData[2] = {};
};

// Writes one line with the call and its values, such as "set 3 2 1", and returns 0, or -1 if the
// write fails.
template <typename... Values>
static int report(const Device* device, std::string line, Values... values) {
    (line.append(" ").append(std::to_string(values)), ...);
    line += '\n';
    return write(device->fd, line.data(), line.size()) < 0 ? -1 : 0;
}

// Gives the functions unmangled names that stay visible even if the build hides symbols by
// default.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT Device* monome_open(const char* path, ...) {
    Device device;
    // All four fields must be there, or the device does not open; that is why a missing serial is
    // written as "-".
    if (!(std::ifstream(std::string(path) + ".grid") >> device.cols >> device.rows >> device.serial >> device.quirk))
        return nullptr;
    // Without O_NONBLOCK, reading would hang while no key is waiting. O_NOCTTY keeps the terminal
    // from becoming the controlling one of the process.
    device.fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    return new Device(device);
}

EXPORT void monome_close(Device* device) {
    close(device->fd);
    delete device;
}

// The text belongs to the device and is valid until monome_close.
EXPORT const char* monome_get_serial(Device* device) {
    return device->serial == "-" ? nullptr : device->serial.c_str();
}

EXPORT const char* monome_get_friendly_name(Device*) {
    return "stand-in";
}

EXPORT const char* monome_get_proto(Device*) {
    return nullptr;
}

EXPORT int monome_get_rows(Device* device) {
    return device->rows;
}

EXPORT int monome_get_cols(Device* device) {
    return device->cols;
}

EXPORT int monome_get_fd(Device* device) {
    return device->fd;
}

// A "deaf" device reports failure here, which lets a caller's error path be tried.
EXPORT int monome_register_handler(Device* device, int type, void (*handler)(const Event*, void*), void* userData) {
    device->handlers[type] = handler;
    device->userData[type] = userData;
    return device->quirk == "deaf" ? -1 : 0;
}

EXPORT int monome_unregister_handler(Device* device, int type) {
    return monome_register_handler(device, type, nullptr, nullptr);
}

// Handles at most one key and returns 1, or 0 if three bytes are not ready. The bytes 1, 3, 2 call
// the press handler with x 3 and y 2.
EXPORT int monome_event_handle_next(Device* device) {
    unsigned char bytes[3];
    if (read(device->fd, bytes, sizeof bytes) != sizeof bytes)
        return 0;
    const Event event{device, bytes[0], bytes[1], bytes[2]};
    device->handlers[event.type](&event, device->userData[event.type]);
    return 1;
}

EXPORT int monome_led_set(Device* device, unsigned x, unsigned y, unsigned on) {
    return report(device, "set", x, y, on);
}

EXPORT int monome_led_level_set(Device* device, unsigned x, unsigned y, unsigned level) {
    return report(device, "level_set", x, y, level);
}

EXPORT int monome_led_all(Device* device, unsigned on) {
    return report(device, "all", on);
}

// With the quirk "no-levels" the call fails and writes nothing, as on a grid that has no
// brightness levels.
EXPORT int monome_led_level_all(Device* device, unsigned level) {
    return device->quirk == "no-levels" ? -1 : report(device, "level_all", level);
}

// Takes 64 levels but writes just the first and the last, the two opposite corners of the quad.
EXPORT int monome_led_level_map(Device* device, unsigned xOffset, unsigned yOffset, const unsigned char* levels) {
    return report(device, "level_map", xOffset, yOffset, levels[0], levels[63]);
}
