#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/TDataListRec.h"

namespace rendo {

class TDM;
class TDataInfomation;

// Rebuilds a dataset through a backup and a restore. The database file is
// first copied beside itself as "hmacc.fd_"; the backup and the restore run
// in a worker thread while the caller's thread keeps its window alive
// (Pump); any failure puts the ".fd_" copy back, so the dataset is either
// rebuilt or exactly as it was, never half restored.
//
// Messages that the worker's steps show are handed to the caller's thread
// and shown there, one at a time, while the worker waits for the answer.
class TDataRebuild {
public:
    TDataRebuild(TDM& dm, TDataInfomation& info) : m_dm(dm), m_info(info) {}

    // Called on the caller's thread while the worker runs (the window's events).
    std::function<void()> Pump;
    // Called in the worker after each step ("backup", "restore"): a test
    // injects a failure here by throwing.
    std::function<void(const std::string& step)> WorkerStep;

    // Runs the rebuild of the dataset in `folder` (its list row `row`, for the
    // data lock of client/server mode). True when it was rebuilt; the messages
    // of success and failure have been shown.
    bool Run(const TDataListRec& row, std::string_view folder);

    // Whether the last Run had to put the safety copy back.
    bool Restored() const { return m_restored; }
    // Whether a rebuild is running in this process: whoever would close the
    // windows around it (a stop signal) waits until it has finished, since
    // their closing steps use the connections the worker restores through.
    static bool Running();

private:
    bool setLock(const TDataListRec& row, int lock);
    bool runWorker(const std::string& backupFile, const std::string& databaseFile,
                   bool& unexpected);

    TDM& m_dm;
    TDataInfomation& m_info;
    bool m_restored = false;
};

}  // namespace rendo
