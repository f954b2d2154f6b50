#include "server/Commands.h"

#include "script/LuaHost.h"
#include "server/Protocol.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace zelk {
namespace {

using nlohmann::json;

constexpr const char* kDefaultProtocolVersion = "1";
constexpr const char* kRuntimeVersion = "0.1.0";

/// One message, and what handling it needs.
struct Request {
    const json& message;
    LuaHost& luaHost;
    const ReplySink& sendReply;

    /// Throws if the reply holds text that is not UTF-8.
    void reply(const json& answer) const { sendReply(answer.dump()); }
};

template <typename Integer>
Integer truncateAndClamp(double value) {
    using Limits = std::numeric_limits<Integer>;
    if (value >= static_cast<double>(Limits::max()))
        return Limits::max();
    return static_cast<Integer>(std::max(value, static_cast<double>(Limits::min())));
}

/// Whole numbers keep their low bits, fractions are cut, flags count as 0 or 1, and anything else throws.
template <typename Integer>
Integer readInteger(const json& object, const char* key, Integer fallback) {
    const auto field = object.find(key);
    if (field == object.end())
        return fallback;
    if (field->is_boolean())
        return field->get<bool>();
    if (field->is_number_float())
        return truncateAndClamp<Integer>(field->get<double>());
    return static_cast<Integer>(field->get<std::int64_t>());
}

void answerHello(const Request& request) {
    request.reply({{"type", "hello_ack"},
                   {"protocolVersion", request.message.value("protocolVersion", kDefaultProtocolVersion)},
                   {"runtimeVersion", kRuntimeVersion},
                   {"capabilities", {"run_segment", "run_file", "reset_vm", "completion", "clock", "metro"}}});
}

void answerPing(const Request& request) {
    const std::string requestId = request.message.value("requestId", "");
    const auto timestamp = readInteger<std::int64_t>(request.message, "ts", 0);
    request.reply({{"type", "pong"}, {"requestId", requestId}, {"ts", timestamp}});
}

json describeFailure(const RunResult& result, const std::string& requestId) {
    json error = makeError(result.error, requestId);
    if (!result.traceback.empty())
        error["traceback"] = result.traceback;
    return error;
}

void runCode(const Request& request) {
    const std::string requestId = requireString(request.message, "requestId");
    const std::string code = requireString(request.message, "code");
    const std::string filename = request.message.value("filename", "");
    const std::string chunkName = filename.empty() ? requireString(request.message, "type") : filename;

    request.reply(makeStatus(requestId, "running"));
    const RunResult result = request.luaHost.runString(code, chunkName);
    request.reply(result.ok ? makeResult(requestId) : describeFailure(result, requestId));
    request.reply(makeStatus(requestId, "idle"));
}

void resetLua(const Request& request) {
    const std::string requestId = requireString(request.message, "requestId");

    request.reply(makeStatus(requestId, "resetting"));
    request.luaHost.reset();
    request.reply(makeResult(requestId));
    request.reply(makeStatus(requestId, "idle"));
}

CompletionRequest readCompletionRequest(const json& message) {
    CompletionRequest query;
    query.requestId = requireString(message, "requestId");
    query.code = requireString(message, "code");
    query.filename = message.value("filename", "");
    query.maxItems = readInteger(message, "maxItems", query.maxItems);
    if (const auto cursor = message.find("cursor"); cursor != message.end()) {
        query.line = readInteger(*cursor, "line", query.line);
        query.column = readInteger(*cursor, "column", query.column);
    }
    return query;
}

json describeItem(const CompletionItem& item) {
    json described = {{"label", item.label}, {"kind", item.kind}};
    if (!item.detail.empty())
        described["detail"] = item.detail;
    if (!item.insertText.empty())
        described["insertText"] = item.insertText;
    return described;
}

void completeCode(const Request& request) {
    const CompletionRequest query = readCompletionRequest(request.message);
    json items = json::array();
    for (const CompletionItem& item : request.luaHost.complete(query))
        items.push_back(describeItem(item));
    request.reply({{"type", "completion_response"}, {"requestId", query.requestId}, {"items", std::move(items)}});
}

struct Command {
    std::string_view type;
    void (*handle)(const Request&);
};

constexpr Command kCommands[] = {
    {"hello", answerHello}, {"ping", answerPing},   {"run_segment", runCode},
    {"run_file", runCode},  {"reset_vm", resetLua}, {"completion_request", completeCode},
};

void dispatch(const Request& request) {
    const std::string type = request.message.value("type", "");
    const auto* command = std::ranges::find(kCommands, type, &Command::type);
    if (command == std::end(kCommands))
        throw std::runtime_error("unknown command type");
    command->handle(request);
}

json parse(std::string_view payload) {
    try {
        return json::parse(payload);
    } catch (const json::exception& failure) {
        throw std::runtime_error(std::string("invalid json: ") + failure.what());
    }
}

std::string serialiseError(const std::string& text, const std::string& requestId) {
    try {
        return makeError(text, requestId).dump();
    } catch (const json::exception& failure) {
        // The text quoted bytes that are not UTF-8. The serialiser's complaint about them is plain ASCII.
        return makeError(failure.what(), requestId).dump();
    }
}

} // namespace

void processMessage(LuaHost& luaHost, std::string_view payload, const ReplySink& sendReply) {
    json message;
    try {
        message = parse(payload);
        dispatch({message, luaHost, sendReply});
    } catch (const std::exception& failure) {
        const std::string* requestId = findString(message, "requestId");
        sendReply(serialiseError(failure.what(), requestId ? *requestId : ""));
    }
}

} // namespace zelk
