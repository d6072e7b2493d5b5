#include "tests/app/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace rendo::test {

ProgramResult ChildProcess::run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        if (!m_environment.contains(line.substr(0, line.find('=')))) {
            environment.push_back(line);
        }
    }
    for (const auto& [name, value] : m_environment) {
        if (value) {
            environment.push_back(name + "=" + *value);
        }
    }
    std::vector<std::string> argumentTexts{m_program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts) {
            list.push_back(text.data());
        }
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environment);

    // The streams go to files, so that a program that writes much never
    // blocks on a pipe nobody reads yet.
    const TempDir streams;
    const std::string outFile = streams.file("stdout");
    const std::string errFile = streams.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, m_program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + m_program + ": " + std::strerror(spawned));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ProgramResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = platform::readFileBytes(outFile).value_or("");
    result.err = platform::readFileBytes(errFile).value_or("");
    return result;
}

}  // namespace rendo::test
