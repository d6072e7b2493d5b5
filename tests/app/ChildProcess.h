#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rendo::test {

// What a finished program left behind.
struct ProgramResult {
    int exitCode = -1;  // -1: ended by a signal
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs a program of the build as a separate process, the way a script would:
// without a shell, standard input empty unless given, the test's environment with the
// values set or removed here, and its two output streams captured whole.
class ChildProcess {
public:
    explicit ChildProcess(std::string program) : m_program(std::move(program)) {}

    void setEnvironment(const std::string& name, const std::string& value) {
        m_environment[name] = value;
    }
    void removeEnvironment(const std::string& name) { m_environment[name] = std::nullopt; }
    // What the program reads on its standard input (empty unless set).
    void setStandardInput(std::string text) { m_input = std::move(text); }
    // Standard error goes to this device (a pseudo-terminal's other end)
    // instead of being captured; empty: captured again.
    void sendStandardErrorTo(std::string device) { m_errorDevice = std::move(device); }

    // Waits for the program's end. Throws std::runtime_error when it cannot be
    // started.
    // `whileRunning` gets the process id once the program has started.
    ProgramResult run(const std::vector<std::string>& arguments,
                      const std::function<void(pid_t)>& whileRunning = {}) const;

private:
    std::string m_program;
    std::string m_input;
    std::string m_errorDevice;
    std::map<std::string, std::optional<std::string>> m_environment;
};

}  // namespace rendo::test
