#pragma once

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
    void setStandardOutput(std::string path) { m_stdout = std::move(path); }
    void setStandardError(std::string path) { m_stderr = std::move(path); }

    // Throws std::runtime_error when the program cannot be started.
    TChildRun run() const;

private:
    std::string m_program;
    std::vector<std::string> m_arguments;
    std::map<std::string, std::optional<std::string>> m_environment;
    std::string m_stdout = "/dev/null";
    std::string m_stderr = "/dev/null";
};

}  // namespace rendo
