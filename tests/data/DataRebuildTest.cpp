// The rebuild of a dataset through a backup and a restore in a worker thread,
// on an embedded dataset: done, or the dataset exactly as it was whatever
// step fails, with the failure's message shown on the caller's thread.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "data/TDataInfomation.h"
#include "data/TDataRebuild.h"
#include "platform/AtomicFile.h"
#include "platform/FrameworkSettings.h"
#include "platform/Paths.h"
#include "tests/data/DataModuleFixture.h"

using namespace rendo;
using platform::joinPath;
using rendo::test::querySql;

namespace {

// Each test starts with a connected system database and a filled dataset, and keeps the dataset
// file's bytes so that a failed rebuild can be checked against them.
class DataRebuild : public test::DataModuleTest {
protected:
    void SetUp() override {
        // An ASSERT inside SetUp stops the test before the dataset is filled, so later checks
        // never run against an unconnected module.
        ASSERT_TRUE(m_dm->fnAccDefConnected());
        test::fillIndividualDataset(datasetDb());
        m_original = platform::readFileBytes(datasetDb()).value_or("");
    }
    // True when any of the rebuild's three working files is still on disk: two beside the dataset
    // and one in the temporary folder. A rebuild must remove all three whether it succeeds or
    // fails.
    bool leftovers() const {
        for (const char* name : {"hmacc.fd_", "hmacc.fr_"}) {
            if (platform::fileExists(joinPath(datasetFolder(), name))) {
                return true;
            }
        }
        return platform::fileExists(
            joinPath(platform::frameworkSettings().TemporaryDir, "hmacc.fb_"));
    }

    TDataInfomation m_info{0};
    std::string m_original;
};

// Pump runs on the caller's thread while it waits, and WorkerStep runs inside the worker, so
// together they show which thread did what.
TEST_F(DataRebuild, ADatasetIsRebuiltWhileTheCallersThreadKeepsRunning) {
    TDataRebuild work(*m_dm, m_info);
    int pumps = 0;
    const auto caller = std::this_thread::get_id();
    bool workerElsewhere = false;
    // A count above zero shows the caller's thread kept running its own work while the rebuild was
    // in progress.
    work.Pump = [&] { ++pumps; };
    // This is called with each step's name and overwrites the flag each time, so the step reported
    // last decides the result.
    work.WorkerStep = [&](const std::string&) {
        workerElsewhere = std::this_thread::get_id() != caller;
    };
    ASSERT_TRUE(work.Run(TDataListRec(), datasetFolder()));
    EXPECT_TRUE(workerElsewhere);
    EXPECT_GT(pumps, 0);
    // Exactly one message is shown on success, and no others.
    EXPECT_EQ(messages(), (std::vector<std::string>{"データの再構築は適正に行われました。"}));
    // The row written by the fill in SetUp must survive the rebuild.
    EXPECT_EQ(querySql(datasetDb(), "SELECT SHOUGOU FROM ACCDEF1"), "山田商店");
    EXPECT_FALSE(leftovers());
    // Run leaves the dataset connection closed when it finishes.
    EXPECT_FALSE(m_dm->IBDatabaseDAT().connected());
}

TEST_F(DataRebuild, AFailureAtAnyStepLeavesTheDatasetAsItWas) {
    struct Case {
        const char* name;
        // This is matched against the name WorkerStep receives, so the damage happens at exactly
        // that step.
        const char* step;
        // What the failure leaves behind before the worker gives up.
        std::function<void()> damage;
        // When false, the damaged file alone must make the rebuild fail, with no exception from
        // the hook.
        bool throws;
        const char* message;  // the message among those shown
    } const cases[] = {
        {"a backup cut short", "backup",
         [] {
             const std::string backup =
                 joinPath(platform::frameworkSettings().TemporaryDir, "hmacc.fb_");
             // Halving the backup's size truncates it, leaving a backup that the rebuild must
             // reject.
             std::filesystem::resize_file(backup, std::filesystem::file_size(backup) / 2);
         },
         false, nullptr},
        {"engine work killed after the restore", "restore",
         [database = datasetDb()] {
             // The dataset is replaced by 4096 zero bytes before the throw, so the original must
             // be put back from the rebuild's own copy.
             platform::writeFileAtomically(database, std::string(4096, '\0'));
         },
         true, "データ再構築の処理に失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the messages from the previous case means this case's checks see only its own
        // messages.
        m_messages.clear();
        // Every attachment writes its header page: the file as this case finds it.
        m_original = platform::readFileBytes(datasetDb()).value_or("");
        TDataRebuild work(*m_dm, m_info);
        work.WorkerStep = [&](const std::string& step) {
            if (step == c.step) {
                c.damage();
                if (c.throws) {
                    throw std::runtime_error("injected failure");
                }
            }
        };
        EXPECT_FALSE(work.Run(TDataListRec(), datasetFolder()));
        EXPECT_TRUE(work.Restored());
        // readFileBytes returns an optional, which compares equal only when the file was read and
        // its bytes match exactly.
        EXPECT_TRUE(platform::readFileBytes(datasetDb()) == m_original) << "byte for byte";
        EXPECT_FALSE(leftovers());
        const auto texts = messages();
        EXPECT_FALSE(texts.empty()) << "the failure was told";
        if (c.message) {
            // The expected message only has to appear among those shown; other messages may come
            // with it.
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end());
        }
        EXPECT_EQ(querySql(datasetDb(), "SELECT SHOUGOU FROM ACCDEF1"), "山田商店");
    }
}

}  // namespace
