#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "data/TDM.h"
#include "platform/MessageDialog.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

namespace rendo::test {

// Copies of a system database and of a dataset database made from schema/
// once per test program (building them from the DDL takes longer than a copy).
void copySystemDatabase(const std::string& path);
void copyDatasetDatabase(const std::string& path);

// The basic settings row of a typical individual's dataset (一般, fiscal
// year 2023, data version 10.2.3) with the accounts the framework resolves.
void fillIndividualDataset(const std::string& database);

// The framework's settings of a stand-alone installation in dir (its data,
// log and temporary folders, the database account of the private Firebird
// root, operator 12 of group 10000 logged on); makes the log and temporary
// folders. Nothing is copied or connected.
void useStandAloneInstallation(const TempDir& dir);

// A stand-alone installation in a temporary folder: the system data folder
// <tmp>/data with hmaccdef.fdb, one dataset folder <tmp>/data/0001 with
// hmacc.fdb, a log folder, the database account of the private Firebird root,
// operator 12 of group 10000 logged on, scripted message boxes and a data
// module. Nothing is connected yet.
class DataModuleTest : public ::testing::Test {
protected:
    DataModuleTest();
    ~DataModuleTest() override;

    std::string systemDb() const;
    std::string datasetFolder() const { return m_datasetFolder; }
    std::string datasetDb() const;
    // The message texts shown so far.
    std::vector<std::string> messages() const { return m_messages.texts(); }
    // The support log's last report (ErrFbAccess.txt), "" when none.
    std::string lastLog() const;
    // Connects the system database and the dataset as the wizard does.
    void connectBoth();
    // Connects the system database and leaves the logon record of the
    // settings' operator on that attachment, as the logon procedure does:
    // the server's file routines answer only such an attachment.
    void logOn();

    TempDir m_dir;
    std::string m_datasetFolder;
    platform::ScriptedMessages m_messages;
    std::unique_ptr<TDM> m_dm;
};

// The same installation on the project's Firebird server on loopback (the
// ctest fixture "firebird_server"): the data folder lies in a folder of the
// test's own in the server's data folder and both databases are reached
// through the server (ConnectMode 1); CurrentDataPath names the dataset
// folder. Fails (never skips) outside the fixture.
class DataModuleServerTest : public DataModuleTest {
protected:
    explicit DataModuleServerTest(std::string prefix) : m_prefix(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

    // A file of the installation as the server names it.
    std::string remote(const std::string& path) const { return m_folder->remote(path); }

    TestServer m_server;
    std::string m_root;  // the test's folder in the server's data folder

private:
    std::string m_prefix;
    std::optional<TestServerFolder> m_folder;
};

}  // namespace rendo::test
