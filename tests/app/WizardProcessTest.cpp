// The wizard as a process of its own (offscreen, the real entry with a
// scripted person at the logon), ended from outside once the operator is
// logged on: a signal closes it through its way out, which removes the logon
// record.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/Paths.h"
#include "tests/app/ExportRun.h"
#include "tests/app/TestInstallation.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

namespace rendo {
namespace {

using test::ExportRun;
using test::ProgramResult;
using test::TempDir;
using test::TestInstallation;

// The wizard's result when it did not make the file (its exit code).
constexpr int kNotCompleted = 2;

std::string logonRecords(const TestInstallation& installation) {
    return test::querySql(installation.systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST");
}

TEST(WizardProcess, ASignalAfterTheLogonClosesTheWizardAndRemovesItsLogonRecord) {
    const TestInstallation& installation = TestInstallation::Shared();
    ASSERT_EQ(logonRecords(installation), "0");
    struct Case {
        int signal;
        int exitCode;
        const char* records;
    } const cases[] = {
        // The control: a process killed outright leaves its record, which
        // this test sees.
        {SIGKILL, -1, "1"},
        {SIGTERM, kNotCompleted, "0"},
        {SIGINT, kNotCompleted, "0"},
        {SIGHUP, kNotCompleted, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        const TempDir dir;
        ExportRun wizard(dir, installation, "wizard_driver");
        wizard.setEnvironment("QT_QPA_PLATFORM", "offscreen");
        wizard.setEnvironment("RENDO_DRIVER_SCENARIO", "wait");
        const std::string marker = dir.file("logged-on");
        wizard.setEnvironment("RENDO_DRIVER_MARKER", marker);
        bool loggedOn = false;
        const ProgramResult result = wizard({}, "", [&](pid_t pid) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!loggedOn && std::chrono::steady_clock::now() < until) {
                loggedOn = platform::fileExists(marker);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::kill(pid, loggedOn ? c.signal : SIGKILL);
        });
        ASSERT_TRUE(loggedOn) << result.err;
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(logonRecords(installation), c.records);
        test::runSql(installation.systemDatabase, "DELETE FROM LOGONUSERLIST;");
    }
}

}  // namespace
}  // namespace rendo
