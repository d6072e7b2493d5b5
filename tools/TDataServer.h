#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// The data server of a client/server office: the machine's Firebird server
// program run with this installation's private Firebird root, listening on
// the address given here (loopback unless the administrator chooses another),
// its databases and its file routines confined to the data folders given
// here.
//
// Each running server has a state folder of its own: its configuration (the
// private root's files with the chosen port), its PID, its log and its lock
// folder. The private root itself is only read, so that an installed program
// folder can stay read-only.
class TDataServer {
public:
    struct TSettings {
        std::string firebirdRoot;                 // the private root beside the programs
        std::string serverProgram;                // the Firebird server binary
        std::string stateDir;                     // PID, log, lock folder, configuration
        int port = 0;                             // TCP port
        std::string listenAddress = "127.0.0.1";  // IPv4 address; 0.0.0.0 for every one
        std::vector<std::string> dataRoots;       // the only folders the engine and the file
                                                  // routines may touch
    };

    enum class TState { Running, Stopped };

    // Where a server of this state folder listens and which folders it
    // serves, as its configuration in the state folder says (what the engine
    // was started with, folders with their links resolved), not as the
    // options of the command that asks.
    struct TServed {
        std::string listenAddress;
        int port = 0;
        std::vector<std::string> dataRoots;
    };

    explicit TDataServer(TSettings settings);

    // Starts the server in its own session and waits until it listens. A
    // server already running from the same state folder is left as it is
    // (true). Throws std::runtime_error with the reason when it cannot start.
    bool Start() const;
    // Runs the server in this process, in the foreground (for a service
    // manager, which keeps it and ends it with SIGTERM): prepares the state
    // folder as Start does, records this process's PID and replaces the
    // process with the server. Returns only by throwing std::runtime_error.
    [[noreturn]] void Run() const;
    // Ends the server of this state folder (SIGTERM, then SIGKILL after ten
    // seconds); true when one was running.
    bool Stop() const;
    TState State() const;
    std::optional<int> RunningPid() const;
    std::string LogFile() const;
    // nullopt when the state folder holds no configuration.
    std::optional<TServed> Served() const;

    // Whether the database account of this server still has the password
    // that every installation ships (the one in the private root's
    // account.ini): so until SetPassword has changed it in this server's own
    // security database. Such a server listens on loopback only.
    bool UsesShippedPassword() const;
    // Gives the database account a new password in this server's own
    // security database and records it in the server's account file
    // (firebird/account.ini of the state folder), which UsesShippedPassword
    // reads. The server must be stopped (the engine holds its security
    // database), and the caller must own the state folder, so that none of
    // its files ends up belonging to someone the server is not. The password
    // is what the clients' settings can hold: lower-case letters and digits,
    // 10 to 31 of them, not the shipped one. Throws std::runtime_error with
    // the reason.
    void SetPassword(const std::string& password) const;

    // Whether an IPv4 address is one of this computer's loopback addresses
    // (127.0.0.0/8).
    static bool IsLoopback(const std::string& address);

    // The port written in a host name of the environment file ("host/3059"),
    // if any.
    static std::optional<int> PortOfHostName(std::string_view hostName);
    // RemoteServicePort of a Firebird root's firebird.conf, if set.
    static std::optional<int> PortOfRoot(const std::string& firebirdRoot);
    // Whether something accepts connections on the port of the address
    // (0.0.0.0 is asked on loopback).
    static bool PortOpen(int port, const std::string& address = "127.0.0.1");

private:
    std::string pidFile() const;
    // Whether the live process `pid` is the Firebird server of this state
    // folder, not a process that got the number of a server gone.
    bool isOwnServer(int pid) const;
    bool holdsLockHere(int pid) const;
    std::string instanceRoot() const;
    // The server's own security database, copied from the private root when
    // missing (its account file, which belongs to the copy, goes with it).
    std::string ownSecurityDatabase() const;
    // Confined: the engine reaches the data folders only; else nothing but
    // the security database's alias (while the account is changed).
    void writeInstanceRoot(bool confined) const;
    // The data folders, links resolved, as the engine compares them.
    std::vector<std::string> confinedRoots() const;
    // Checks the settings, makes the state folder and its configuration.
    void prepare() const;
    // The data folders checked, the state folder and its configuration made.
    void prepareFolders() const;
    // The server's environment, set in the process that becomes the server.
    void setServerEnvironment() const;

    TSettings m_settings;
};

}  // namespace rendo
