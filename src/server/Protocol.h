#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The JSON messages that pass between a page and the server. docs/protocol.md lists them.
namespace zelk {

/// An "error" message. It has a "requestId" only if one is given.
nlohmann::json makeError(const std::string& message, const std::string& requestId = {});

/// A "result" message. It has "values" only if there are any.
nlohmann::json makeResult(const std::string& requestId, const nlohmann::json& values = nlohmann::json::object());

nlohmann::json makeStatus(const std::string& requestId, const std::string& state);

/// A "console" message, stamped with the wall-clock time.
nlohmann::json makeConsole(const std::string& stream, const std::string& text);

/// Compact text in which bytes that are not UTF-8 have become U+FFFD, for messages that carry a script's output.
std::string serialiseLeniently(const nlohmann::json& message);

/// The string under that key, or null if it is absent, is something else, or the message is no object.
const std::string* findString(const nlohmann::json& message, const char* key);

/// The string under that key. Throws std::runtime_error, naming the key, if there is none.
std::string requireString(const nlohmann::json& message, const char* key);

bool isCommand(const nlohmann::json& message, const char* type);

} // namespace zelk
