/*
 * Tests a loopback port by opening a TCP connection and closing it without sending a byte; a
 * socket that cannot be created counts as no answer.
 */
#include "net/LocalPort.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sorenta {

bool LocalPortAnswers(int port)
{
    // Checked before the cast to 16 bits, which would turn 65616 into 80.
    if (port <= 0 || port > 65535)
        return false;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On the loopback a connection is accepted or refused at once.
    const bool answers = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return answers;
}

}  // namespace sorenta
