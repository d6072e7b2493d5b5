#pragma once

#include <array>
#include <csignal>

namespace rendo {

// While it lives, an interrupt (SIGINT, SIGTERM, SIGHUP) only asks the run to
// stop at its next step: the current dataset is finished or abandoned, its
// file written whole or not at all, and the way out closes the dataset and
// removes the logon record as usual. SA_RESETHAND gives the second interrupt
// its default action, so a run stuck on a server that no longer answers can
// still be ended by hand. SA_RESTART keeps the database client's and the file
// writer's system calls from failing with EINTR.
//
// Installed after the logon: the database engine sets up handlers of its own
// on its first attachment (they would end its attachments before the way out
// could use them, and its shutdown thread ran against the main thread writing
// the error log: a crash), and the last one installed is the one that
// answers. Until then the program holds the signals back from the start of
// main (HoldStopSignals): they stay pending, in every thread the engine
// starts meanwhile too, and the guard lets them in once its handler is in
// place; when it goes, they are held back again for the way out.
class TInterruptGuard {
public:
    TInterruptGuard();
    ~TInterruptGuard();

    // Blocks SIGINT, SIGTERM and SIGHUP in the calling thread (and so in the
    // threads it starts afterwards); returns the mask it replaced.
    static sigset_t HoldStopSignals();
    static void RestoreSignalMask(const sigset_t& mask);
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;

    // An interrupt arrived, or the data module asked the program to end.
    static bool Interrupted();

    // Becomes readable when an interrupt arrives (one byte for each): an
    // event loop waits on it instead of asking Interrupted() between steps.
    // Non-blocking; -1 when no pipe could be made.
    int WakeUpDescriptor() const { return m_wakeUp[0]; }

private:
    static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> m_previous{};
    sigset_t m_previousMask{};
    std::array<int, 2> m_wakeUp{-1, -1};
};

}  // namespace rendo
