/*
 * Sends a bare HTTP/1.1 request over a fresh Socket and splits the reply into status, headers and
 * body. The body ends where the peer closes the connection, since no Content-Length is consulted.
 */
#include "support/web/Http.h"

namespace vorn::test {

HttpReply readHttpHead(Socket& socket) {
    HttpReply reply;
    socket.readUntil("HTTP/1.1 ");
    // stoi stops at the space, so "404 Not Found" gives 404.
    reply.status = std::stoi(socket.readUntil("\r\n"));
    for (std::string line; !(line = socket.readUntil("\r\n")).empty();) {
        const auto colon = line.find(": ");
        reply.headers[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return reply;
}

HttpReply httpRequest(int port, const std::string& target, const std::string& method) {
    Socket socket = Socket::connectTo(port);
    socket.write(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
    HttpReply reply = readHttpHead(socket);
    reply.body = socket.readToEnd();
    return reply;
}

} // namespace vorn::test
