// The data server of a client/server office, started, stopped and asked
// about from the command line (and by the service manager):
//
//   rendo-server start|run|stop|status|set-password [--data-dir DIR] [--port N]
//                [--listen ADDRESS] [--state DIR] [--data-root DIR]...
//                [--server PROGRAM]
#include <termios.h>
#include <unistd.h>
#include <cstdio>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TAppInfo.h"
#include "app/TAppInfoReader.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tools/TDataServer.h"

namespace {

using rendo::TDataServer;
namespace platform = rendo::platform;

// Ends main when no running pid is found, so a status check can tell "stopped" apart from 1
// (failure) and 2 (bad usage).
constexpr int kNotRunning = 3;  // as an init script's status says "stopped"

// Written to standard output with exit 0 for --help; usage() writes it to standard error after a
// one-line problem.
const char* const kUsage =
    "usage: rendo-server start|run|stop|status|set-password [options]\n"
    "\n"
    "Runs the data server of a client/server office: the Firebird server with\n"
    "this program's own Firebird root, on 127.0.0.1 unless told otherwise, its\n"
    "file routines confined to the data folders.\n"
    "\n"
    "  start             start the server in the background and wait until it listens\n"
    "  run               run the server in the foreground (for a service manager)\n"
    "  stop, status      end the server of the state folder, or say whether it runs\n"
    "  set-password      give the database account a new password on this server\n"
    "                    (read from standard input; the server must be stopped).\n"
    "                    A server listens beyond 127.0.0.1 only after this.\n"
    "\n"
    "  --data-dir DIR    the installation's data folder (default: the one the\n"
    "                    program uses, e.g. ~/.local/share/holmenzaimu)\n"
    "  --port N          TCP port (default: the port of [SERVER] HOSTNAME in the\n"
    "                    environment file, \"host/port\", else the root's port)\n"
    "  --listen ADDRESS  IPv4 address to listen on (default 127.0.0.1; 0.0.0.0 for\n"
    "                    every address of this computer, after set-password)\n"
    "  --state DIR       PID, log, lock folder and configuration of this server\n"
    "                    (default: $XDG_STATE_HOME/soranis-rendo/server-PORT)\n"
    "  --data-root DIRS  folders the file routines may act in (repeatable, or\n"
    "                    colon-separated; default: the data folder)\n"
    "  --server PROGRAM  the Firebird server program (default /usr/sbin/firebird)\n"
    "\n"
    "Exit code: 0 done (status: running), 1 failed, 2 bad usage, 3 status: stopped.\n";

// An empty dataDir or stateDir and a port of 0 mean "not given"; main fills them with defaults
// after the arguments are parsed.
struct TOptions {
    std::string command, dataDir, stateDir, serverProgram = "/usr/sbin/firebird";
    std::string listenAddress = "127.0.0.1";
    int port = 0;
    std::vector<std::string> dataRoots;
};

// Returns 2 so each caller can end main with "return usage(...)".
int usage(const std::string& problem) {
    std::fprintf(stderr, "rendo-server: %s\n\n%s", problem.c_str(), kUsage);
    return 2;
}

// Relative paths are joined to the current directory, e.g. "data" run from /srv becomes /srv/data;
// an empty path stays empty so it still means "use the default".
std::string absolute(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return path;
    }
    char* cwd = ::getcwd(nullptr, 0);
    const std::string here = cwd ? cwd : "";
    std::free(cwd);
    return platform::joinPath(here, path);
}

// One line of standard input without its line end; typed twice, unseen,
// when it is a terminal. The password never travels on the command line,
// where every local user could read it.
std::string readNewPassword() {
    // Without a terminal the single line is taken as it is, with no second entry to confirm; a
    // trailing carriage return is dropped so "secret\r\n" gives "secret".
    if (!::isatty(STDIN_FILENO)) {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return line;
    }
    // On a terminal only ECHO is cleared, so line mode stays on and getline still returns whole
    // lines; TCSAFLUSH also discards anything typed ahead.
    termios saved{};
    ::tcgetattr(STDIN_FILENO, &saved);
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    std::string first, second;
    std::fputs("新しいパスワード / new password: ", stderr);
    std::getline(std::cin, first);
    std::fputs("\nもう一度 / again: ", stderr);
    std::getline(std::cin, second);
    // The Enter keys were not echoed, so this newline ends the prompt line.
    std::fputs("\n", stderr);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The terminal is already restored here; the exception reaches main's handler and ends with
    // exit 1.
    if (first != second) {
        throw std::runtime_error("パスワードが一致しません。\nthe two passwords differ");
    }
    return first;
}

// With XDG_STATE_HOME unset or empty, a home of /home/a and port 3050 give
// /home/a/.local/state/soranis-rendo/server-3050, so each port gets its own state folder.
std::string defaultStateDir(int port) {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
        base = state;
    } else {
        base = platform::joinPath(platform::KnownFolders::home(), ".local/state");
    }
    return platform::joinPath(platform::joinPath(base, "soranis-rendo"),
                              "server-" + std::to_string(port));
}

}  // namespace

int main(int argc, char** argv) {
    TOptions options;
    // Options and the command may come in any order; the first bare word is the command and any
    // later bare word is an unknown argument.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A following word that starts with "-" counts as a missing value, so "--listen --port" is
        // rejected; the invalid_argument is caught below and turned into a usage error.
        auto value = [&]() -> std::string {
            if (i + 1 >= arguments.size() || platform::startsWith(arguments[i + 1], "-")) {
                throw std::invalid_argument(a + " needs a value");
            }
            return arguments[++i];
        };
        try {
            if (a == "--help" || a == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (a == "--data-dir") {
                options.dataDir = absolute(value());
            } else if (a == "--state") {
                options.stateDir = absolute(value());
            } else if (a == "--data-root") {
                // A service passes its configured list as one value, which
                // may be empty.
                for (const std::string& folder : platform::split(value(), ':')) {
                    // Empty pieces such as "a::b" or an empty value add nothing; if all are empty,
                    // dataRoots stays empty and the data folder is used.
                    if (!folder.empty()) {
                        options.dataRoots.push_back(absolute(folder));
                    }
                }
            } else if (a == "--listen") {
                options.listenAddress = value();
            } else if (a == "--server") {
                options.serverProgram = value();
            } else if (a == "--port") {
                const std::string text = value();
                const auto port = platform::parseInteger(text);
                // Port 0 is refused here, which keeps 0 free to mean "not given" when the port is
                // resolved later.
                if (!port || *port < 1 || *port > 65535) {
                    return usage("not a port: " + text);
                }
                options.port = static_cast<int>(*port);
            } else if (options.command.empty() && !platform::startsWith(a, "-")) {
                options.command = a;
            } else {
                return usage("unknown argument: " + a);
            }
        } catch (const std::invalid_argument& e) {
            return usage(e.what());
        }
    }
    // Checked after the loop, so --help anywhere before a bad command still prints help and exits
    // 0.
    if (options.command != "start" && options.command != "run" && options.command != "stop" &&
        options.command != "status" && options.command != "set-password") {
        return usage(options.command.empty() ? "no command"
                                             : "unknown command: " + options.command);
    }

    try {
        const std::string programFile = platform::KnownFolders::programFile();
        const std::string programDir = platform::extractFileDir(programFile);
        rendo::TAppInfo info;
        // Any result other than kRead is reported with its message and ends with exit 1, before
        // any folder or port is worked out.
        const int read = rendo::TAppInfoReader::Read(programFile, info);
        if (read != rendo::TAppInfoReader::kRead) {
            std::fprintf(stderr, "rendo-server: %s\n",
                         rendo::TAppInfoReader::MessageFor(read).c_str());
            return 1;
        }
        // The default data folder is the HomeDir folder under the common application data folder
        // of HomeDir.
        if (options.dataDir.empty()) {
            options.dataDir = platform::joinPath(
                platform::KnownFolders::commonAppData(info.HomeDir), info.HomeDir);
        }
        TDataServer::TSettings settings;
        settings.firebirdRoot = platform::joinPath(programDir, "firebird");
        settings.serverProgram = options.serverProgram;
        settings.port = options.port;
        settings.listenAddress = options.listenAddress;
        // The port is chosen in this order: --port, then a port taken from [SERVER] HOSTNAME of
        // the environment file, then the Firebird root's port, then 3050.
        if (settings.port == 0) {
            const std::string environment =
                platform::joinPath(options.dataDir, info.AppName + ".ini");
            if (platform::fileExists(environment)) {
                const std::string host =
                    platform::IniFile(environment).readString("SERVER", "HOSTNAME", "");
                settings.port = TDataServer::PortOfHostName(host).value_or(0);
            }
        }
        if (settings.port == 0) {
            settings.port = TDataServer::PortOfRoot(settings.firebirdRoot).value_or(3050);
        }
        // Taken after the port is settled, because the default state folder is named after the
        // port.
        settings.stateDir =
            options.stateDir.empty() ? defaultStateDir(settings.port) : options.stateDir;
        settings.dataRoots = options.dataRoots.empty() ? std::vector<std::string>{options.dataDir}
                                                       : options.dataRoots;
        const TDataServer server(settings);

        // Describes this command's options, not necessarily the running server; it is the fallback
        // when Served() gives nothing.
        const std::string where = settings.listenAddress + ":" + std::to_string(settings.port);
        // Returns before any start or stop, and the printed text reminds the user to change the
        // same password on every client.
        if (options.command == "set-password") {
            server.SetPassword(readNewPassword());
            std::printf(
                "データベースのアカウントのパスワードを変更しました(状態フォルダ %s)。\n"
                "各クライアントの設定も同じパスワードに変更してください: "
                "プログラムと同じフォルダの\n"
                "AppInfo.ini の [Database] Password= (パッケージでは "
                "/etc/soranis-rendo/AppInfo.ini)、\n"
                "環境ファイル %s.ini の [SERVER] に PASSWORD= があるときはそれも。\n"
                "The database account's password is changed on the server of %s.\n"
                "Change it on every client as well: [Database] Password= in AppInfo.ini beside\n"
                "the program (/etc/soranis-rendo/AppInfo.ini from the package), and PASSWORD= in\n"
                "[SERVER] of the environment file %s.ini where that names one.\n",
                settings.stateDir.c_str(), info.AppName.c_str(), settings.stateDir.c_str(),
                info.AppName.c_str());
            return 0;
        }
        // A running server is described as it was started (the address it
        // listens on and the folders it serves), whatever the options of the
        // command that asks say.
        auto servedAddress = [&] {
            // Falls back to this command's address when no description of a started server is
            // available.
            const std::optional<TDataServer::TServed> served = server.Served();
            return served ? served->listenAddress + ":" + std::to_string(served->port) : where;
        };
        // The data folders come from the running server's description when there is one, else from
        // this command's settings.
        auto running = [&](const char* what, int pid) {
            const std::optional<TDataServer::TServed> served = server.Served();
            std::printf(
                "%s on %s (pid %d), data folders %s, log %s\n", what, servedAddress().c_str(), pid,
                platform::join(served ? served->dataRoots : settings.dataRoots, ":").c_str(),
                server.LogFile().c_str());
        };
        if (options.command == "start") {
            const bool already = server.Start();
            // Prints pid 0 when RunningPid gives nothing.
            running(already ? "already running" : "started", server.RunningPid().value_or(0));
            return 0;
        }
        if (options.command == "run") {
            std::printf("running on %s, data folders %s\n", where.c_str(),
                        platform::join(settings.dataRoots, ":").c_str());
            // Flushed so the line is written before Run takes over the process.
            std::fflush(stdout);
            server.Run();
        }
        if (options.command == "stop") {
            // The address is worked out before Stop is called, so it still describes the server
            // being stopped.
            const std::string address = server.RunningPid() ? servedAddress() : where;
            std::printf("%s\n", server.Stop() ? ("stopped the server on " + address).c_str()
                                              : ("no server was running on " + where).c_str());
            return 0;
        }
        // The status path: exit 0 when a pid is found, otherwise the stopped line and kNotRunning.
        if (const auto pid = server.RunningPid()) {
            running("running", *pid);
            return 0;
        }
        std::printf("stopped (%s, state %s)\n", where.c_str(), settings.stateDir.c_str());
        return kNotRunning;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rendo-server: %s\n", e.what());
        return 1;
    }
}
