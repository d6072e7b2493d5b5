#include "app/TInterruptGuard.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

#include "data/AppTermination.h"

namespace rendo {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
// The write end of the living guard's pipe; -1 when there is none.
volatile std::sig_atomic_t g_wakeUp = -1;

void onInterrupt(int) {
    g_interrupted = 1;
    const int descriptor = g_wakeUp;
    if (descriptor >= 0) {
        const int saved = errno;
        const char byte = 1;
        // A full pipe already says that an interrupt is waiting.
        [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
        errno = saved;
    }
}

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

sigset_t TInterruptGuard::HoldStopSignals() {
    const sigset_t set = stopSignals();
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &set, &previous);
    return previous;
}

void TInterruptGuard::RestoreSignalMask(const sigset_t& mask) {
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

TInterruptGuard::TInterruptGuard() {
    g_interrupted = 0;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_wakeUp = {pipe[0], pipe[1]};
        g_wakeUp = pipe[1];
    }
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &m_previous[i]);
    }
    // A signal held back since the start arrives now, at this handler.
    const sigset_t set = stopSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, &m_previousMask);
}

TInterruptGuard::~TInterruptGuard() {
    // Held back again (where they were before) before the engine's handlers
    // come back, so that none of them runs on the way out.
    ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
    for (size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    }
    g_wakeUp = -1;
    for (const int descriptor : m_wakeUp) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
}

bool TInterruptGuard::Interrupted() {
    return g_interrupted != 0 || terminationRequested();
}

}  // namespace rendo
