#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rendo {

// What one run of a program cost, as the parent sees it.
struct TChildRun {
    int exitCode = -1;       // -1: ended by a signal
    double wallSeconds = 0;  // from the start to the reaped end
    double cpuSeconds = 0;   // user and system time of the program itself
    long peakRssKiB = 0;     // the most memory the program held resident
};

// One run of a program, for measuring it or checking what it did: started
// without a shell, with the parent's environment changed by the values set
// or removed here (secrets travel in the environment,
// never on the command line), its output sent to files.
class TChildProcess {
public:
    TChildProcess(std::string program, std::vector<std::string> arguments);

    void setEnvironment(const std::string& name, const std::string& value);
    void removeEnvironment(const std::string& name);
    // "/dev/null" unless set.
    void setStandardInput(std::string path) { m_stdin = std::move(path); }
    void setStandardOutput(std::string path) { m_stdout = std::move(path); }
    void setStandardError(std::string path) { m_stderr = std::move(path); }

    // Called with the program's process id once it has started, before the
    // run waits for its end (to signal it while it works).
    void setWhileRunning(std::function<void(pid_t)> whileRunning) {
        m_whileRunning = std::move(whileRunning);
    }

    // Throws std::runtime_error when the program cannot be started.
    TChildRun run() const;

private:
    std::string m_program;
    std::vector<std::string> m_arguments;
    std::map<std::string, std::optional<std::string>> m_environment;
    std::string m_stdin = "/dev/null";
    std::string m_stdout = "/dev/null";
    std::string m_stderr = "/dev/null";
    std::function<void(pid_t)> m_whileRunning;
};

}  // namespace rendo
