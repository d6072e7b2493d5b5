#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rendo::db {

// The text of a Firebird root's firebird.conf as the programs read and derive
// it: the few settings they read, the port on which a client reaches a data
// server (the program that runs a server and the messages that send a person
// to one must name the same port), and the settings replaced when a root of
// this program's own is made from an installed one (the data server's
// instance root, the embedded engine's confined root).
class FirebirdConf {
public:
    // Firebird's own port, used by a client whose root sets none.
    static constexpr int kFirebirdPort = 3050;

    // The value of `name` in the text of a firebird.conf ("Name = value",
    // names in any case; lines beginning with '#' are comments); nullopt when
    // it is not set.
    static std::optional<std::string> value(const std::string& conf, std::string_view name);
    // The configuration text without the lines that set any of `names`
    // (commented lines and other settings stay as they are).
    static std::string without(std::string_view conf,
                               std::initializer_list<std::string_view> names);

    // A TCP port (1 to 65535) written as text.
    static std::optional<int> port(std::string_view text);
    // The port written after a server's name in the environment file
    // ("host/3059"), if any.
    static std::optional<int> portOfHostName(std::string_view hostName);
    // RemoteServicePort of a root's firebird.conf, if set.
    static std::optional<int> portOfRoot(const std::string& firebirdRoot);
    // The port a client of this process uses for the server named `hostName`:
    // the one written after the name, else the client root's
    // RemoteServicePort, else Firebird's own.
    static int clientPort(std::string_view hostName);

    // The folders as the engine compares database paths with them: links
    // resolved (a folder that does not exist yet resolved as far as it
    // exists), each once. Relative and empty entries are dropped. Throws
    // std::runtime_error for a folder whose resolved path holds ';' or a line
    // break, which the engine's list cannot carry.
    static std::vector<std::string> accessFolders(const std::vector<std::string>& folders);
    // The setting that lets the engine attach and create databases only
    // inside `accessFolders` (accessFolders' result); with none, nowhere.
    static std::string databaseAccessLine(const std::vector<std::string>& accessFolders);
};

}  // namespace rendo::db
