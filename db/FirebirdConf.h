#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rendo::db {

// The few lines of a Firebird root's firebird.conf that the programs read, and
// the port on which a client reaches a data server: the program that runs a
// server and the messages that send a person to one must name the same port.
class FirebirdConf {
public:
    // Firebird's own port, used by a client whose root sets none.
    static constexpr int kFirebirdPort = 3050;

    // The value of `name` in the text of a firebird.conf ("Name = value";
    // lines beginning with '#' are comments); nullopt when it is not set.
    static std::optional<std::string> value(const std::string& conf, std::string_view name);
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
};

}  // namespace rendo::db
