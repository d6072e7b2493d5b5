/*
 * Starts a program without a shell through posix_spawnp, with the program name as its first
 * argument, an environment built from the parent's with the overrides applied, and its standard
 * streams opened on the configured files. It then blocks until the program ends, reaping it with
 * wait4, and reports its exit code, wall time, CPU time and peak resident memory.
 */
#include "tools/TChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace rendo {

namespace {

// Whole seconds plus microseconds as a fraction: 2 s and 500000 µs give 2.5.
double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

TChildProcess::TChildProcess(std::string program, std::vector<std::string> arguments)
    : m_program(std::move(program)), m_arguments(std::move(arguments)) {}

void TChildProcess::setEnvironment(const std::string& name, const std::string& value) {
    m_environment[name] = value;
}

void TChildProcess::removeEnvironment(const std::string& name) {
    m_environment[name] = std::nullopt;
}

TChildRun TChildProcess::run() const {
    std::vector<std::string> argumentTexts{m_program};
    argumentTexts.insert(argumentTexts.end(), m_arguments.begin(), m_arguments.end());
    std::vector<std::string> environmentTexts;
    // Every parent entry whose name is overridden is dropped, whether it was set or removed. An
    // entry without '=' is compared by its whole text, since find returns npos.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!m_environment.contains(text.substr(0, text.find('=')))) {
            environmentTexts.push_back(text);
        }
    }
    // Only set values are added back, so a removed name is left out entirely.
    for (const auto& [name, value] : m_environment) {
        if (value) {
            environmentTexts.push_back(name + "=" + *value);
        }
    }
    // The pointers point into the string vectors, which must stay unchanged until the spawn
    // returns. The list is null-terminated, as exec requires.
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts) {
            list.push_back(text.data());
        }
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, m_stdin.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_stdout.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_stderr.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // Timing starts before the spawn, so the wall time includes startup.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed =
        posix_spawnp(&pid, m_program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("cannot start " + m_program + ": " + std::strerror(failed));
    }
    if (m_whileRunning) {
        m_whileRunning(pid);
    }
    int status = 0;
    rusage usage{};
    // wait4 is retried after a signal interrupts it; it also fills in the child's resource usage.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("lost " + m_program + ": " + std::strerror(errno));
        }
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;

    TChildRun result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.wallSeconds = wall.count();
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.peakRssKiB = usage.ru_maxrss;
    return result;
}

}  // namespace rendo
