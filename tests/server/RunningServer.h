#pragma once

#include "server/RuntimeServer.h"

namespace vorn::test {

/// A server with loops in memory, listening on the given port or else on any free one.
class RunningServer : public zelk::RuntimeServer {
public:
    explicit RunningServer(int port = 0) : RuntimeServer({}) { start("127.0.0.1", port); }
};

} // namespace vorn::test
