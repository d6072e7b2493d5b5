/*
 * Runs one program of the build as a child process and returns what it left behind. The object's
 * environment changes are copied onto a TChildProcess, standard input and output are routed
 * through files in a temporary folder, and standard error goes either there or to the chosen
 * device. After the run, the captured files are read back into a ProgramResult.
 */
#include "tests/app/ChildProcess.h"

#include "platform/AtomicFile.h"
#include "tests/support/TempDir.h"
#include "tools/TChildProcess.h"

namespace rendo::test {

ProgramResult ChildProcess::run(const std::vector<std::string>& arguments,
                                const std::function<void(pid_t)>& whileRunning) const {
    TChildProcess process(m_program, arguments);
    process.setWhileRunning(whileRunning);
    for (const auto& [name, value] : m_environment) {
        // A stored value sets the variable, while nullopt (recorded by removeEnvironment) takes it
        // out of the environment the child would otherwise inherit.
        if (value) {
            process.setEnvironment(name, *value);
        } else {
            process.removeEnvironment(name);
        }
    }
    // The streams go to files, so that a program that writes much never
    // blocks on a pipe nobody reads yet.
    const TempDir streams;
    if (!m_input.empty()) {
        process.setStandardInput(streams.write("stdin", m_input));
    }
    process.setStandardOutput(streams.file("stdout"));
    process.setStandardError(m_errorDevice.empty() ? streams.file("stderr") : m_errorDevice);
    ProgramResult result;
    result.exitCode = process.run().exitCode;
    result.out = platform::readFileBytes(streams.file("stdout")).value_or("");
    // When standard error went to a device, no stderr file was created, so the failed read gives
    // an empty err through value_or.
    result.err = platform::readFileBytes(streams.file("stderr")).value_or("");
    return result;
}

}  // namespace rendo::test
