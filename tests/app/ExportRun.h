#pragma once

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "tests/app/ChildProcess.h"
#include "tests/app/TestInstallation.h"
#include "tests/support/TempDir.h"

namespace rendo::test {

// For a run's `whileRunning`: returns once the program has ended by itself,
// or ends it with SIGKILL after `seconds`, so that a program that hangs fails
// its test (ended by a signal) instead of holding up the whole run.
inline void endAfter(pid_t pid, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t state = text.rfind(')');
        if (state == std::string::npos || state + 2 >= text.size() || text[state + 2] == 'Z') {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
}

// Runs the program (or another program of the build that runs its entry)
// against an installation the way a script of an accounting office would, in
// a world of its own: home, settings and runtime folders of the test, the
// installation's data folder and registry file.
class ExportRun {
public:
    ExportRun(const TempDir& dir, const TestInstallation& installation,
              const std::string& program = "soranis-rendo")
        : m_program(platform::joinPath(
              platform::extractFileDir(platform::KnownFolders::programFile()), program)) {
        for (const char* folder : {"home", "config", "xdg-data", "run", "tmp"}) {
            std::filesystem::create_directories(dir.file(folder));
        }
        // A runtime folder is its owner's alone (Qt checks).
        std::filesystem::permissions(dir.file("run"), std::filesystem::perms::owner_all);
        m_program.setEnvironment("HOME", dir.file("home"));
        m_program.setEnvironment("XDG_CONFIG_HOME", dir.file("config"));
        m_program.setEnvironment("XDG_DATA_HOME", dir.file("xdg-data"));
        m_program.setEnvironment("XDG_RUNTIME_DIR", dir.file("run"));
        m_program.setEnvironment("TMPDIR", dir.file("tmp"));
        m_program.setEnvironment("RENDO_COMMON_APPDATA", installation.commonAppData);
        m_program.setEnvironment("RENDO_REGISTRY", installation.registryFile);
        m_program.removeEnvironment("RENDO_OPERATOR");
    }

    // `whileRunning` gets the process id once the program has started.
    ProgramResult operator()(const std::vector<std::string>& arguments, const std::string& password,
                             const std::function<void(pid_t)>& whileRunning = {}) {
        m_program.setEnvironment("RENDO_PASSWORD", password);
        return m_program.run(arguments, whileRunning);
    }
    // As a script whose password variable is not set (standard input is empty).
    ProgramResult withoutPassword(const std::vector<std::string>& arguments) {
        m_program.removeEnvironment("RENDO_PASSWORD");
        return m_program.run(arguments);
    }
    void setEnvironment(const std::string& name, const std::string& value) {
        m_program.setEnvironment(name, value);
    }
    void sendStandardErrorTo(const std::string& device) { m_program.sendStandardErrorTo(device); }

private:
    ChildProcess m_program;
};

}  // namespace rendo::test
