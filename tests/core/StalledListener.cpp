/*
 * Sets up a loopback listener on a port the kernel picks, with a backlog of 0. It then opens four
 * non-blocking connections to that port, never accepts them, and so fills the accept queue. m_port
 * is set only after socket, bind and listen all succeed, so ok() reports false if any of them
 * fails. The destructor closes the filler sockets and then the listener.
 */
#include "StalledListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

}  // namespace

StalledListener::StalledListener() {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel choose a free port; getsockname reads back which one it chose.
    sockaddr_in a = loopback(0);
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        listen(m_listener, 0) != 0)
        return;
    socklen_t len = sizeof a;
    getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len);
    const uint16_t port = ntohs(a.sin_port);
    // With a backlog of 0 the queue holds one connection; a few more make
    // sure the kernel drops every later handshake.
    for (int i = 0; i < 4; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // The fillers are non-blocking so that each connect returns at once instead of waiting for
        // a handshake that may never finish.
        fcntl(fd, F_SETFL, O_NONBLOCK);
        sockaddr_in to = loopback(port);
        connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
        m_fillers.push_back(fd);
    }
    // The pause gives the queued handshakes time to settle before the port is published through
    // m_port.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_port = port;
}

StalledListener::~StalledListener() {
    for (int fd : m_fillers)
        close(fd);
    if (m_listener >= 0)
        close(m_listener);
}
