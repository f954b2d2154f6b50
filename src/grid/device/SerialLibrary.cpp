/*
 * Opens the library and looks up its calls by name, and hands over the table only if every one of
 * them was found.
 */
#include "grid/device/SerialLibrary.h"

#include <dlfcn.h>

namespace vorn::monome {

std::unique_ptr<SerialLibrary> SerialLibrary::load(const std::string& name) {
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;

    auto library = std::make_unique<SerialLibrary>();
    // The last copy of this pointer closes the library, also when an incomplete table is dropped
    // below. The calls must not be used after that.
    library->module = {handle, dlclose};

    bool complete = true;
    const auto resolve = [&]<typename Call>(Call& call, const char* symbol) {
        // Call is deduced from the member, so the signature declared there must match the
        // library's own.
        call = reinterpret_cast<Call>(dlsym(handle, symbol));
        complete = complete && call != nullptr;
    };
    resolve(library->open, "monome_open");
    resolve(library->close, "monome_close");
    resolve(library->getSerial, "monome_get_serial");
    resolve(library->getFriendlyName, "monome_get_friendly_name");
    resolve(library->getProto, "monome_get_proto");
    resolve(library->getRows, "monome_get_rows");
    resolve(library->getCols, "monome_get_cols");
    resolve(library->registerHandler, "monome_register_handler");
    resolve(library->unregisterHandler, "monome_unregister_handler");
    resolve(library->getFd, "monome_get_fd");
    resolve(library->eventHandleNext, "monome_event_handle_next");
    resolve(library->ledSet, "monome_led_set");
    resolve(library->ledLevelSet, "monome_led_level_set");
    resolve(library->ledAll, "monome_led_all");
    resolve(library->ledLevelAll, "monome_led_level_all");
    resolve(library->ledLevelMap, "monome_led_level_map");
    return complete ? std::move(library) : nullptr;
}

} // namespace vorn::monome
