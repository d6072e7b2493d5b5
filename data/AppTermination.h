#pragma once

#include <functional>

namespace rendo {

// The orderly end of the application after a failure it cannot recover from
// (a database server that can no longer be trusted). The request is recorded
// process-wide; the handler decides what ending means: the wizard leaves its
// event loop, the command-line export stops and exits with "not completed".
using TerminationHandler = std::function<void()>;

// Records the request and calls the handler once, on the first request.
void requestTermination();
bool terminationRequested();

// Installs a handler and returns the one it replaces.
TerminationHandler setTerminationHandler(TerminationHandler handler);

// Clears the request (tests; the state otherwise lasts until the process ends).
void resetTermination();

}  // namespace rendo
