/*
 * Keeps one process-wide termination flag and handler in a function-local static. The first
 * request sets the flag and runs the handler; later requests do nothing until resetTermination
 * clears the flag.
 */
#include "data/AppTermination.h"

#include <utility>

namespace rendo {

namespace {

struct TerminationState {
    bool requested = false;
    TerminationHandler handler;
};

TerminationState& state() {
    static TerminationState s;
    return s;
}

}  // namespace

void requestTermination() {
    TerminationState& s = state();
    if (s.requested) {
        return;
    }
    // The flag is set before the handler runs, so a request made from inside the handler returns
    // at once.
    s.requested = true;
    if (s.handler) {
        s.handler();
    }
}

bool terminationRequested() {
    return state().requested;
}

TerminationHandler setTerminationHandler(TerminationHandler handler) {
    TerminationHandler previous = std::move(state().handler);
    state().handler = std::move(handler);
    return previous;
}

void resetTermination() {
    state().requested = false;
}

}  // namespace rendo
