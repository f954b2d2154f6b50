#pragma once

#include "support/web/Socket.h"

#include <map>
#include <string>

namespace vorn::test {

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;
    std::string body;
};

/// Reads the status line and the headers, and leaves what follows them unread.
HttpReply readHttpHead(Socket& socket);

/// Makes one request of 127.0.0.1. The target is sent exactly as given.
HttpReply httpRequest(int port, const std::string& target, const std::string& method = "GET");

} // namespace vorn::test
