/*
 * Builds the JSON objects that the server sends and reads the string keys of those that it gets.
 * The make functions return objects rather than text, so the caller picks how they are serialised:
 * a plain dump throws on bytes that are not UTF-8, while the lenient one replaces them. The
 * readers rest on findString, whose null requireString turns into an exception.
 */
#include "server/Protocol.h"

#include <chrono>
#include <stdexcept>

namespace zelk {

using nlohmann::json;

json makeError(const std::string& message, const std::string& requestId) {
    json error = {{"type", "error"}, {"ok", false}, {"message", message}};
    if (!requestId.empty())
        error["requestId"] = requestId;
    return error;
}

json makeResult(const std::string& requestId, const json& values) {
    json result = {{"type", "result"}, {"ok", true}, {"requestId", requestId}};
    // Null, {} and [] all count as empty, so each of them leaves the key out.
    if (!values.empty())
        result["values"] = values;
    return result;
}

json makeStatus(const std::string& requestId, const std::string& state) {
    return {{"type", "status"}, {"requestId", requestId}, {"state", state}};
}

json makeConsole(const std::string& stream, const std::string& text) {
    using namespace std::chrono;
    const auto unixTimeMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return {{"type", "console"}, {"source", "lua"}, {"stream", stream}, {"text", text}, {"ts", unixTimeMs}};
}

std::string serialiseLeniently(const json& message) {
    constexpr int kCompact = -1;
    return message.dump(kCompact, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

const std::string* findString(const json& message, const char* key) {
    const auto found = message.find(key);
    // On anything but an object, find gives end(), and get_ptr gives null for a value of another
    // type, so neither case throws. The result points into `message` and must not outlive it.
    return found == message.end() ? nullptr : found->get_ptr<const std::string*>();
}

std::string requireString(const json& message, const char* key) {
    if (const std::string* value = findString(message, key))
        return *value;
    throw std::runtime_error(std::string("missing or invalid string key: ") + key);
}

bool isCommand(const json& message, const char* type) {
    // value() throws on anything but an object, so is_object has to be tested first.
    return message.is_object() && message.value("type", "") == type;
}

} // namespace zelk
