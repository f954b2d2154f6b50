#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zelk {

class LuaHost;

/// Takes one serialised reply to the sender of the message being handled.
using ReplySink = std::function<void(std::string text)>;

/// Does what one client message asks. Whatever goes wrong ends in one "error" reply. Worker thread.
void processMessage(LuaHost& luaHost, std::string_view payload, const ReplySink& sendReply);

} // namespace zelk
