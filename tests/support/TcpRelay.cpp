#include "tests/support/TcpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace rendo::test {

namespace {

// Requests a client sends on a connection before the server is taken away
// while it is in use: past the attach (connect, authentication, wire
// encryption and the attach itself are four), into the work it does there.
constexpr int kRequestsInUse = 6;

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Copies what one side sent to the other; false when that side is done.
bool pass(int from, int to) {
    char buffer[16384];
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    for (ssize_t sent = 0; sent < n;) {
        // A peer that has gone away must end the relay, not the test process
        // (a plain write to a closed socket raises SIGPIPE).
        const ssize_t w = ::send(to, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
        if (w <= 0) {
            return false;
        }
        sent += w;
    }
    return true;
}

}  // namespace

TcpRelay::TcpRelay(int serverPort) : m_serverPort(serverPort) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the relay cannot listen on loopback");
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TcpRelay::~TcpRelay() {
    m_stopping = true;
    m_acceptor.join();
    cutConnections();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
    for (const int socket : m_sockets) {
        ::close(socket);
    }
    ::close(m_listener);
}

void TcpRelay::cutConnections() {
    std::lock_guard lock(m_mutex);
    for (const int socket : m_sockets) {
        ::shutdown(socket, SHUT_RDWR);
    }
}

void TcpRelay::acceptLoop() {
    bool lost = false;
    while (!m_stopping) {
        // Waits for a connection without taking it, so that a server lost by
        // then refuses it, as a server that is gone does.
        pollfd pending{m_listener, POLLIN, 0};
        const int ready = ::poll(&pending, 1, 100);
        const bool arriving = ready > 0 && (pending.revents & POLLIN);
        if (!lost && m_lostFrom > 0 && (m_loseNow || (arriving && m_accepted + 1 >= m_lostFrom))) {
            lost = true;
            cutConnections();
        }
        if (ready <= 0 || !(pending.revents & POLLIN)) {
            if (ready < 0 && errno != EINTR) {
                return;
            }
            continue;
        }
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        if (lost) {
            // Reset at once, as a port without a server answers. The port
            // stays the relay's, so that no other program takes its number
            // while a client still tries it.
            const linger reset{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(client);
            continue;
        }
        ++m_accepted;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(m_serverPort);
        if (server < 0 ||
            ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0) {
                ::close(server);
            }
            continue;
        }
        std::lock_guard lock(m_mutex);
        m_sockets.push_back(client);
        m_sockets.push_back(server);
        m_threads.emplace_back(
            [this, client, server, number = m_accepted.load()] { relay(client, server, number); });
    }
}

void TcpRelay::relay(int client, int server, int number) {
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    int requests = 0;
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            break;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            // The connection before the one named is in use: the server goes
            // now, in the middle of that work, whatever the machine's load.
            if (number + 1 == m_lostFrom && ++requests == kRequestsInUse) {
                m_loseNow = true;
                cutConnections();
            }
            if (!pass(client, server)) {
                break;
            }
        }
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !pass(server, client)) {
            break;
        }
    }
    // Both ends learn at once that the line is gone; the sockets are closed
    // when the relay ends, so that a number is never reused under a cut.
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
}

}  // namespace rendo::test
