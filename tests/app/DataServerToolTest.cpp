// The data server tool as an administrator meets it: which port it takes,
// what it says of a server that is not running, and the foreground run a
// service manager keeps. Starting and stopping in the background are
// exercised by every client/server test run (the ctest fixture
// "firebird_server" runs the tool).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "db/Database.h"
#include "db/FbError.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/app/ChildProcess.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"
#include "tools/TDataServer.h"

extern char** environ;

namespace rendo {
namespace {

using platform::joinPath;

std::string toolPath() {
    return joinPath(platform::extractFileDir(platform::KnownFolders::programFile()),
                    "rendo-server");
}

// A TCP port that nothing listens on now (the system's choice).
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

TEST(DataServerTool, ThePortComesFromTheEnvironmentFileThenTheFirebirdRoot) {
    const test::TempDir dir;
    const std::string tool =
        joinPath(platform::extractFileDir(platform::KnownFolders::programFile()), "rendo-server");
    const std::string rootPort = std::to_string(
        TDataServer::PortOfRoot(joinPath(platform::extractFileDir(tool), "firebird")).value_or(0));
    struct Case {
        const char* what;
        const char* hostName;  // [SERVER] HOSTNAME of the environment file
        std::string port;
    } const cases[] = {
        {"host and port", "dataserver/3999", "3999"},
        {"host alone: the port of the program's own Firebird root", "dataserver", rootPort},
        {"a port that is not one", "dataserver/99999", rootPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = dir.file("data");
        std::filesystem::create_directories(data);
        platform::IniFile(joinPath(data, "hmzaimu.ini"))
            .writeString("SERVER", "HOSTNAME", c.hostName);
        test::ChildProcess program(tool);
        program.setEnvironment("XDG_STATE_HOME", dir.file("state"));
        const test::ProgramResult result = program.run({"status", "--data-dir", data});
        EXPECT_EQ(result.exitCode, 3) << "stopped";
        EXPECT_EQ(result.out, "stopped (127.0.0.1:" + c.port + ", state " +
                                  dir.file("state/soranis-rendo/server-" + c.port) + ")\n");
    }
}

TEST(DataServerTool, RunKeepsTheServerInTheForegroundAsAServiceManagerWants) {
    const test::TempDir dir;
    const std::string data = dir.file("data");
    const std::string shared = dir.file("shared");
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(shared);
    const std::string state = dir.file("state");
    const std::string port = std::to_string(freePort());
    const std::string tool = toolPath();
    const std::vector<std::string> where{"--state", state, "--data-dir", data, "--port", port};
    // A PID file left from before a reboot, naming a live process that is no
    // server (this test's), does not keep the service from starting.
    std::filesystem::create_directories(state);
    dir.write("state/server.pid", std::to_string(::getpid()) + "\n");

    // The service passes its list of data folders as one value.
    std::vector<std::string> arguments{tool, "run"};
    arguments.insert(arguments.end(), where.begin(), where.end());
    arguments.insert(arguments.end(), {"--data-root", data + ":" + shared});
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, dir.file("run.out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);

    std::vector<std::string> status{"status"};
    status.insert(status.end(), where.begin(), where.end());
    test::ProgramResult result;
    for (int i = 0; i < 150; ++i) {
        result = test::ChildProcess(tool).run(status);
        if (result.exitCode == 0 && TDataServer::PortOpen(std::stoi(port))) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The server is the process the service manager started, not a child of
    // it, so stopping it is the service manager's SIGTERM to that process.
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(
        result.out.find("running on 127.0.0.1:" + port + " (pid " + std::to_string(pid) + ")"),
        std::string::npos)
        << result.out;
    EXPECT_EQ(dir.read("run.out"),
              "running on 127.0.0.1:" + port + ", data folders " + data + ":" + shared + "\n");
    // Its own configuration and security database, in its state folder.
    const std::string conf = dir.read("state/firebird/firebird.conf");
    EXPECT_NE(conf.find("RemoteServicePort = " + port + "\n"), std::string::npos) << conf;
    EXPECT_NE(conf.find("SecurityDatabase = " + joinPath(state, "firebird/security3.fdb")),
              std::string::npos)
        << conf;
    EXPECT_TRUE(platform::fileExists(joinPath(state, "firebird/security3.fdb")));

    // Stopped as a service is: after it has settled (a server a few seconds
    // old once hung on SIGTERM when it led no session of its own).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::kill(pid, SIGTERM);
    bool ended = false;
    for (int i = 0; i < 150 && !ended; ++i) {
        ended = ::waitpid(pid, nullptr, WNOHANG) == pid;
        if (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(ended) << "the server did not end on SIGTERM";
    EXPECT_FALSE(TDataServer::PortOpen(std::stoi(port)));
}

// A PID file left by a server that is gone (a reboot, a killed server) names
// a number that another process may have now. Such a file is stale: status
// says stopped, stop leaves that process alone, and start runs a server.
TEST(DataServerTool, AStalePidFileNamingAnotherProcessIsNotTheServer) {
    const test::TempDir dir;
    std::filesystem::create_directories(dir.file("data"));
    std::filesystem::create_directories(dir.file("state"));
    pid_t unrelated = 0;
    const char* const sleeper[] = {"sleep", "60", nullptr};
    ASSERT_EQ(
        posix_spawnp(&unrelated, "sleep", nullptr, nullptr, const_cast<char**>(sleeper), environ),
        0);
    dir.write("state/server.pid", std::to_string(unrelated) + "\n");
    const std::string port = std::to_string(freePort());
    const std::vector<std::string> where{"--state",        dir.file("state"), "--data-dir",
                                         dir.file("data"), "--port",          port};
    auto tool = [&](const std::string& command) {
        std::vector<std::string> arguments{command};
        arguments.insert(arguments.end(), where.begin(), where.end());
        return test::ChildProcess(toolPath()).run(arguments);
    };

    test::ProgramResult result = tool("status");
    EXPECT_EQ(result.exitCode, 3) << result.out;
    result = tool("stop");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "no server was running on 127.0.0.1:" + port + "\n");
    EXPECT_EQ(::kill(unrelated, 0), 0) << "the process with the old number was left alone";

    dir.write("state/server.pid", std::to_string(unrelated) + "\n");
    result = tool("start");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(platform::startsWith(result.out, "started on 127.0.0.1:" + port)) << result.out;
    EXPECT_TRUE(TDataServer::PortOpen(std::stoi(port)));
    EXPECT_EQ(tool("status").exitCode, 0);
    result = tool("stop");
    EXPECT_EQ(result.out, "stopped the server on 127.0.0.1:" + port + "\n");
    EXPECT_FALSE(TDataServer::PortOpen(std::stoi(port)));
    EXPECT_EQ(::kill(unrelated, 0), 0);

    ::kill(unrelated, SIGKILL);
    ::waitpid(unrelated, nullptr, 0);
}

// An administrator asks about the server without repeating how it was
// started (as the service's settings started it): status, and a second start,
// name the folders the server really serves and the address it listens on,
// never the defaults of the asking command.
TEST(DataServerTool, StatusNamesTheFoldersTheRunningServerServes) {
    const test::TempDir dir;
    for (const char* folder : {"data", "shared", "other"}) {
        std::filesystem::create_directories(dir.file(folder));
    }
    const std::string served = std::filesystem::canonical(dir.file("data")).native() + ":" +
                               std::filesystem::canonical(dir.file("shared")).native();
    const std::string port = std::to_string(freePort());
    auto tool = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--state", dir.file("state"), "--port", port});
        return test::ChildProcess(toolPath()).run(arguments);
    };
    test::ProgramResult result = tool({"start", "--data-root", dir.file("data"), "--data-root",
                                       dir.file("shared"), "--data-dir", dir.file("data")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string listening = "on 127.0.0.1:" + port + " (pid ";
    const std::string folders = "data folders " + served + ", log ";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* says;
    } const cases[] = {
        {"status with another data folder and address",
         {"status", "--data-dir", dir.file("other"), "--listen", "127.0.0.3"},
         "running"},
        {"status with the defaults", {"status"}, "running"},
        {"a second start with other folders",
         {"start", "--data-root", dir.file("other")},
         "already running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        result = tool(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(platform::startsWith(result.out, std::string(c.says) + " " + listening))
            << result.out;
        EXPECT_NE(result.out.find(folders), std::string::npos) << result.out;
    }
    result = tool({"stop", "--listen", "127.0.0.3"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "stopped the server on 127.0.0.1:" + port + "\n");
    EXPECT_FALSE(TDataServer::PortOpen(std::stoi(port)));
}

TEST(DataServerTool, AnAddressToListenOnMustBeAnIPv4Address) {
    const test::TempDir dir;
    std::filesystem::create_directories(dir.file("data"));
    for (const char* address : {"999.1.1.1", "dataserver", "::1"}) {
        SCOPED_TRACE(address);
        const test::ProgramResult result =
            test::ChildProcess(toolPath())
                .run({"start", "--state", dir.file("state"), "--data-dir", dir.file("data"),
                      "--port", std::to_string(freePort()), "--listen", address});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  std::string("rendo-server: not an IPv4 address to listen on: ") + address + "\n");
    }
}

// Every installation ships the same database account. A server that
// listens beyond this computer with it would open every dataset to whoever
// has a copy of the program: it starts there only once set-password has
// given the account a password of this office's own, and tells the
// administrator so.
TEST(DataServerTool, ListeningBeyondLoopbackNeedsAPasswordOfTheOfficesOwn) {
    const test::TempDir dir;
    const std::string data = dir.file("data");
    std::filesystem::create_directories(data);
    const std::string state = dir.file("state");
    const std::string port = std::to_string(freePort());
    const db::DatabaseAccount shipped = test::databaseAccount();
    auto tool = [&](const std::string& command, const std::vector<std::string>& more = {},
                    const std::string& input = {}) {
        std::vector<std::string> arguments{command, "--state", state, "--data-dir",
                                           data,    "--port",  port};
        arguments.insert(arguments.end(), more.begin(), more.end());
        test::ChildProcess program(toolPath());
        program.setStandardInput(input);
        return program.run(arguments);
    };
    const std::vector<std::string> everywhere{"--listen", "0.0.0.0"};

    for (const char* command : {"start", "run"}) {
        SCOPED_TRACE(command);
        const test::ProgramResult refused = tool(command, everywhere);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("出荷時のまま"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("`rendo-server set-password`"), std::string::npos)
            << refused.err;
        EXPECT_FALSE(TDataServer::PortOpen(std::stoi(port)));
    }

    // Passwords the clients' settings cannot hold (they keep it in lower
    // case), and the shipped one, are not taken.
    for (const std::string& password :
         {std::string("short9"), std::string("Capitals2024x"), std::string("with blank 2024"),
          std::string("quote'2024xx"), shipped.password}) {
        SCOPED_TRACE(password);
        const test::ProgramResult result = tool("set-password", {}, password + "\n");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_EQ(tool("start", everywhere).exitCode, 1) << "still the shipped password";

    const std::string password = "officepass2024";
    test::ProgramResult result = tool("set-password", {}, password + "\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("AppInfo.ini"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("[Database] Password="), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(password), std::string::npos) << "never echoed";
    const std::string accountFile = joinPath(state, "firebird/account.ini");
    EXPECT_EQ(platform::IniFile(accountFile).readString("Database", "Password"), password);
    EXPECT_EQ(std::filesystem::status(accountFile).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    result = tool("start", everywhere);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string name = "127.0.0.1/" + port + ":" + joinPath(data, "probe.fdb");
    EXPECT_NO_THROW(db::Database::createDatabase(name, shipped.user, password, 8192));
    try {
        db::Database old;
        old.setName(name);
        old.params() = {"user_name=" + shipped.user, "password=" + shipped.password};
        old.connect();
        ADD_FAILURE() << "the shipped password still opens the server";
    } catch (const db::FbError& e) {
        EXPECT_EQ(e.status(), 335544472) << e.text();
    }
    result = tool("set-password", {}, "anotherpass2025\n");
    EXPECT_EQ(result.exitCode, 1) << "the running server holds its security database";
    EXPECT_NE(result.err.find("stop it first"), std::string::npos) << result.err;
    EXPECT_EQ(tool("stop").exitCode, 0);

    // A fresh copy of the security database has the shipped password again,
    // and the account file that described the old copy goes with it.
    std::filesystem::remove(joinPath(state, "firebird/security3.fdb"));
    EXPECT_EQ(tool("start", everywhere).exitCode, 1);
    ASSERT_EQ(tool("start").exitCode, 0) << "loopback works as it is";
    EXPECT_FALSE(platform::fileExists(accountFile));
    EXPECT_EQ(tool("stop").exitCode, 0);
}

TEST(DataServerTool, BadUsageIsRefused) {
    const std::string tool =
        joinPath(platform::extractFileDir(platform::KnownFolders::programFile()), "rendo-server");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {}, {"restart"}, {"start", "--port", "0"}, {"start", "--data-dir"}}) {
        const test::ProgramResult result = test::ChildProcess(tool).run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage: rendo-server"), std::string::npos);
    }
}

}  // namespace
}  // namespace rendo
