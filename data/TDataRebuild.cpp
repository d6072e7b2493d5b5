#include "data/TDataRebuild.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "data/ReportedCall.h"
#include "data/TDM.h"
#include "data/TDataFolderCheck.h"
#include "data/TDataInfomation.h"
#include "data/TDataSentakuListCtl.h"
#include "data/TDataStateBox.h"
#include "data/TOwnTransaction.h"
#include "db/Query.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

constexpr const char* kCopyFailed = "データ再構築の前処理（会計データのコピー）に失敗しました。";
constexpr const char* kRebuilt = "データの再構築は適正に行われました。";
constexpr const char* kRebuildFailed = "データ再構築の処理に失敗しました。";
constexpr const char* kCopyBackFailed =
    "再構築前のデータを元に戻せませんでした。\n再構築前のデータは次のファイルに残っています。\n";
constexpr auto kPollInterval = std::chrono::milliseconds(30);

// Messages of the worker, shown on the caller's thread. While it lives it is
// the program's message presenter and state-window presenter: on the
// caller's thread they pass straight through, from any other thread they
// wait in the queue until Service shows them.
class TMessageRelay {
public:
    TMessageRelay() : m_owner(std::this_thread::get_id()) {
        m_previous = platform::setMessagePresenter(
            [this](const platform::MessageRequest& request) { return present(request); });
        m_previousBox = setDataStateBoxPresenter(
            [this](const TDataStateBoxRequest& request) { presentBox(request); });
    }
    ~TMessageRelay() {
        setDataStateBoxPresenter(std::move(m_previousBox));
        platform::setMessagePresenter(std::move(m_previous));
    }
    TMessageRelay(const TMessageRelay&) = delete;
    TMessageRelay& operator=(const TMessageRelay&) = delete;

    // Shows what the worker has asked for (caller's thread).
    void Service() {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(m_mutex);
                if (m_jobs.empty()) {
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

private:
    template <class Result>
    Result relay(std::function<Result()> show) {
        if (std::this_thread::get_id() == m_owner) {
            return show();
        }
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(show));
        std::future<Result> answer = task->get_future();
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back([task] { (*task)(); });
        }
        return answer.get();
    }
    platform::MsgResult present(const platform::MessageRequest& request) {
        return relay<platform::MsgResult>([this, request] {
            return m_previous ? m_previous(request) : platform::presentOnStandardError(request);
        });
    }
    void presentBox(const TDataStateBoxRequest& request) {
        relay<int>([this, request] {
            // The default state window goes through the message presenter.
            auto previous = setDataStateBoxPresenter(m_previousBox);
            ShowDataStateBox(request);
            setDataStateBoxPresenter(std::move(previous));
            return 0;
        });
    }

    std::thread::id m_owner;
    platform::MessagePresenter m_previous;
    TDataStateBoxPresenter m_previousBox;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
};

std::atomic<int> g_running = 0;

// Counts a running rebuild for TDataRebuild::Running.
class TRunningRebuild {
public:
    TRunningRebuild() { ++g_running; }
    ~TRunningRebuild() { --g_running; }
    TRunningRebuild(const TRunningRebuild&) = delete;
    TRunningRebuild& operator=(const TRunningRebuild&) = delete;
};

}  // namespace

bool TDataRebuild::Running() {
    return g_running > 0;
}

bool TDataRebuild::setLock(const TDataListRec& row, int lock) {
    // The lock goes to the dataset's own row: its table and data place, its
    // group and record number (a child by its ROWNO), and nothing else of
    // the row is written.
    TDataSentakuListCtl list(m_dm, frameworkSettings().ConnectMode);
    list.SetDataPlace(frameworkSettings().ServerDataPlace);
    TDataListRec locked = row;
    locked.DATALOCK = lock;
    return ReportedCall("TDataSyosaiInfoBox.DataRebuild", {}, nullptr, TFailureEnd::Rollback, false,
                        [&] { return list.UpdateDataListColumns(locked, {"DATALOCK"}, false); });
}

bool TDataRebuild::runWorker(const std::string& backupFile, const std::string& databaseFile,
                             bool& unexpected) {
    const auto& settings = frameworkSettings();
    const std::string host = settings.Sys.DbHostName;
    const bool tcp = settings.ConnectMode == 1 && !host.empty() && host != "127.0.0.1";
    const int protocol = tcp ? TDM::kProtocolTcp : TDM::kProtocolLocal;

    // The service's progress lines would reach the window from the worker.
    auto serviceOutput = std::move(m_dm.ServiceOutputHook);
    m_dm.ServiceOutputHook = nullptr;
    TMessageRelay relay;
    std::atomic<bool> finished = false;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            done = m_dm.BackupFDB(protocol, host, true, backupFile, databaseFile);
            if (done && WorkerStep) {
                WorkerStep("backup");
            }
            if (done) {
                done = m_dm.RestoreFDB(protocol, host, 1, backupFile, databaseFile);
            }
            if (done && WorkerStep) {
                WorkerStep("restore");
            }
        } catch (...) {
            failure = std::current_exception();
            done = false;
        }
        finished = true;
    });
    while (!finished) {
        relay.Service();
        if (Pump) {
            Pump();
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    worker.join();
    relay.Service();
    m_dm.ServiceOutputHook = std::move(serviceOutput);
    unexpected = failure != nullptr;
    return done;
}

bool TDataRebuild::Run(const TDataListRec& row, std::string_view folder) {
    const TRunningRebuild running;
    const auto& settings = frameworkSettings();
    const int mode = settings.ConnectMode;
    m_restored = false;
    const std::string databaseFile = platform::joinPath(folder, settings.DataFile);
    const std::string safetyCopy = platform::changeFileExt(databaseFile, ".fd_");
    const std::string workFolder = mode == 1                   ? std::string(folder)
                                   : !settings.TempDir.empty() ? settings.TempDir
                                                               : settings.TemporaryDir;
    const std::string backupFile =
        platform::joinPath(workFolder, platform::changeFileExt(settings.DataBackupFile, ".fb_"));
    // The work folder is made when a rebuild first needs it.
    if (!workFolder.empty() && !platform::dirExists(workFolder)) {
        platform::makeFolder(workFolder);
    }

    // Client/server: the dataset is locked for the operator while it is rebuilt.
    const bool lockHere = mode == 1 && row.DATALOCK == 0 && row.REC > 0;
    if (lockHere) {
        setLock(row, TDataFolderCheck::LoginCode(settings.Sys.OperatorCode));
    }
    if (m_dm.IBDatabaseDAT().connected()) {
        m_dm.fnAccDatClose(folder, false, false);
    }

    bool rebuilt = false;
    bool keepSafetyCopy = false;
    if (!m_dm.OpFileCopy(databaseFile, safetyCopy, mode)) {
        platform::showMessage(kCopyFailed, platform::MsgType::Error);
    } else {
        bool unexpected = false;
        rebuilt = runWorker(backupFile, databaseFile, unexpected);
        // The restore leaves the rebuilt dataset attached to this module.
        if (m_dm.IBDatabaseDAT().connected()) {
            m_dm.fnAccDatClose(folder, false, false);
        }
        if (rebuilt) {
            if (mode == 0) {
                try {
                    m_info.SetStatus(folder, TDataInfomation::kClosed);
                } catch (const std::exception&) {
                    // The rebuilt dataset is sound; its file says so when next opened.
                }
            }
            platform::showMessage(kRebuilt, platform::MsgType::Information);
        } else {
            if (unexpected) {
                platform::showMessage(kRebuildFailed, platform::MsgType::Error);
            }
            m_restored = m_dm.OpFileCopy(safetyCopy, databaseFile, mode);
            if (!m_restored) {
                // The copy is the only whole dataset left: it stays for the user.
                keepSafetyCopy = true;
                platform::showMessage(kCopyBackFailed + safetyCopy, platform::MsgType::Error);
            }
        }
    }
    if (!keepSafetyCopy && m_dm.OpFileExists(safetyCopy, mode)) {
        m_dm.OpFileDelete(safetyCopy, mode);
    }
    if (m_dm.OpFileExists(backupFile, mode)) {
        m_dm.OpFileDelete(backupFile, mode);
    }
    if (lockHere) {
        setLock(row, 0);
    }
    return rebuilt;
}

}  // namespace rendo
