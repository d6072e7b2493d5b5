#pragma once

#include <functional>

namespace rendo {

// Runs long work (writing the intermediate file, reading it back for the
// preview) on a worker thread while the user-interface thread keeps its event
// loop turning, so that the progress window keeps painting and animating.
// The export reads a whole ledger in one call and writes each item as it is
// computed; cutting it into slices on the event loop would mean turning the
// reader and the calculator inside out, so the work keeps its shape and runs
// beside the loop instead.
//
// While it runs the worker alone uses the database connections: the main
// window is disabled under the progress window and nothing on the event loop
// touches the data module. Messages that the work shows (a database failure
// reported by the data module) open on the user-interface thread, the worker
// waiting for the answer. An error of the work reaches the caller of Run.
class TBackgroundWork {
public:
    static void Run(const std::function<void()>& work);
};

}  // namespace rendo
