#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// The data server of a client/server office: the machine's Firebird server
// program run with this installation's private Firebird root, listening on
// loopback only, its file routines confined to the data folders given here.
//
// Each running server has a state folder of its own: its configuration (the
// private root's files with the chosen port), its PID, its log and its lock
// folder. The private root itself is only read, so that an installed program
// folder can stay read-only.
class TDataServer {
public:
    struct TSettings {
        std::string firebirdRoot;            // the private root beside the programs
        std::string serverProgram;           // the Firebird server binary
        std::string stateDir;                // PID, log, lock folder, configuration
        int port = 0;                        // TCP port on 127.0.0.1
        std::vector<std::string> dataRoots;  // the only folders the file routines may touch
    };

    enum class TState { Running, Stopped };

    explicit TDataServer(TSettings settings);

    // Starts the server in its own session and waits until it listens. A
    // server already running from the same state folder is left as it is
    // (true). Throws std::runtime_error with the reason when it cannot start.
    bool Start() const;
    // Ends the server of this state folder (SIGTERM, then SIGKILL after ten
    // seconds); true when one was running.
    bool Stop() const;
    TState State() const;
    std::optional<int> RunningPid() const;
    std::string LogFile() const;

    // The port written in a host name of the environment file ("host/3059"),
    // if any.
    static std::optional<int> PortOfHostName(std::string_view hostName);
    // RemoteServicePort of a Firebird root's firebird.conf, if set.
    static std::optional<int> PortOfRoot(const std::string& firebirdRoot);
    static bool PortOpen(int port);

private:
    std::string pidFile() const;
    std::string instanceRoot() const;
    void writeInstanceRoot() const;

    TSettings m_settings;
};

}  // namespace rendo
