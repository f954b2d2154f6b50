#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::test {

/// A blocking stream socket. Every operation throws if it fails, or if the peer stays silent for too long.
class Socket {
public:
    static Socket connectTo(int port, const std::string& address = "127.0.0.1");

    /// Takes the descriptor over.
    Socket(int openDescriptor, std::chrono::milliseconds patience);
    Socket(Socket&& other) noexcept;
    ~Socket();

    void write(std::string_view bytes);

    std::string read(std::size_t byteCount);

    /// What comes before the delimiter, which is consumed as well.
    std::string readUntil(std::string_view delimiter);

    /// Everything until the peer ends the connection.
    std::string readToEnd();

    /// Goes away without a word, as a program that is killed does.
    void vanish();

private:
    bool receiveMore();
    void requireMore();

    int descriptor;
    std::string received;
    std::size_t consumed = 0;
};

/// Whether anything accepts a TCP connection there.
bool isListening(int port, const std::string& address = "127.0.0.1");

} // namespace vorn::test
