#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace rendo::test {

// A relay on loopback between the database client and the test server, so
// that a test can cut every open connection, as a broken network would,
// while the server itself stays reachable for new connections.
class TcpRelay {
public:
    explicit TcpRelay(int serverPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int port() const { return m_port; }
    // Cuts every connection relayed so far; later ones are relayed again.
    void cutConnections();
    // The connections taken so far (each attach of a client is one).
    int connections() const { return m_accepted; }
    // The server goes away (its program ended, its computer switched off)
    // while the client works on connection number `connection` - 1 (past its
    // attach, a few requests into its work), or when it opens connection
    // number `connection` (counted as connections() counts), whichever comes
    // first: every connection relayed so far is cut, and every later one is
    // reset. For good: a relay serves one server's life.
    void loseServerAtConnection(int connection) { m_lostFrom = connection; }
    // The same at once.
    void loseServer() {
        m_lostFrom = m_accepted + 1;
        cutConnections();
    }

private:
    void acceptLoop();
    void relay(int client, int server, int number);

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_lostFrom{0};
    std::atomic<bool> m_loseNow{false};
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}  // namespace rendo::test
