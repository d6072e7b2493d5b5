// The data server tool as an administrator meets it, without starting a
// server: which port it takes and what it says of a server that is not
// running. Starting and stopping are exercised by every client/server test
// run (the ctest fixture "firebird_server" runs the tool).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "tests/app/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tools/TDataServer.h"

namespace rendo {
namespace {

using platform::joinPath;

TEST(DataServerTool, ThePortComesFromTheEnvironmentFileThenTheFirebirdRoot) {
    const test::TempDir dir;
    const std::string tool = joinPath(
        platform::extractFileDir(platform::KnownFolders::programFile()), "rendo-server");
    const std::string rootPort =
        std::to_string(TDataServer::PortOfRoot(joinPath(
                                                   platform::extractFileDir(tool), "firebird"))
                           .value_or(0));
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
        platform::IniFile(joinPath(data, "hmzaimu.ini")).writeString("SERVER", "HOSTNAME", c.hostName);
        test::ChildProcess program(tool);
        program.setEnvironment("XDG_STATE_HOME", dir.file("state"));
        const test::ProgramResult result = program.run({"status", "--data-dir", data});
        EXPECT_EQ(result.exitCode, 3) << "stopped";
        EXPECT_EQ(result.out, "stopped (127.0.0.1:" + c.port + ", state " +
                                  dir.file("state/soranis-rendo/server-" + c.port) + ")\n");
    }
}

TEST(DataServerTool, BadUsageIsRefused) {
    const std::string tool = joinPath(
        platform::extractFileDir(platform::KnownFolders::programFile()), "rendo-server");
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{}, {"restart"}, {"start", "--port", "0"},
                                               {"start", "--data-dir"}}) {
        const test::ProgramResult result = test::ChildProcess(tool).run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage: rendo-server"), std::string::npos);
    }
}

}  // namespace
}  // namespace rendo
