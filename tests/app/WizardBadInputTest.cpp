// The wizard's road with bad input, in this process and offscreen: a file
// that cannot be written (a missing folder, a read-only folder, a full disk),
// a dataset taken away between choosing and finishing, and a damaged dataset.
// Whatever happens, no half-written file is left and the dataset is let go.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>

#include "app/TWizardInterrupts.h"
#include "controls/TMessageBox2.h"
#include "controls/TxWizard.h"
#include "data/AppTermination.h"
#include "data/DbErrorReport.h"
#include "data/TDataRebuild.h"
#include "dialogs/TDataSentakuBox.h"
#include "dialogs/TDataSentakuGridModel.h"
#include "dialogs/TDataSyosaiInfoBox.h"
#include "platform/Cp932.h"
#include "platform/IniFile.h"
#include "tests/app/WizardRoad.h"
#include "tests/support/FirebirdFixtures.h"

using namespace rendo;
using platform::MsgResult;
using test::datasetFolder;
using test::TScriptedSelection;
using test::WizardRoad;
using test::WizardServer;

namespace {

// The names in a folder, sorted (none for a folder that does not exist).
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// True when this process cannot create a file in `folder`.
bool cannotCreateIn(const std::string& folder) {
    const std::string probe = platform::joinPath(folder, "probe");
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }
    return true;
}

// A file system with no byte left: a tmpfs of one page, filled up.
class TFullDisk {
public:
    explicit TFullDisk(const std::string& folder) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4k,mode=0755") !=
            0) {
            m_reason =
                std::string("mounting a small tmpfs needs CAP_SYS_ADMIN: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
        const std::string filler = platform::joinPath(folder, "filler");
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string page(4096, 'x');
        while (fd >= 0 && ::write(fd, page.data(), page.size()) > 0) {
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~TFullDisk() {
        if (m_mounted) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;
    // Empty when the disk is there and full.
    const std::string& Unavailable() const { return m_reason; }

private:
    std::string m_folder;
    std::string m_reason;
    bool m_mounted = false;
};

// A folder nobody may write into: its permissions say so and, since root
// passes over permissions, for root it is also a read-only mount of itself.
class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const std::string& folder) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0555);
        if (::geteuid() == 0) {
            if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                m_reason = std::string("a read-only bind mount needs CAP_SYS_ADMIN: ") +
                           std::strerror(errno);
                return;
            }
            m_mounted = true;
            if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                        nullptr) != 0) {
                m_reason = std::string("remounting read-only failed: ") + std::strerror(errno);
                return;
            }
        }
        if (!cannotCreateIn(folder)) {
            m_reason = "this process still writes into " + folder;
        }
    }
    ~TReadOnlyFolder() {
        if (m_mounted) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
        ::chmod(m_folder.c_str(), 0755);
    }
    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;
    // Empty when nothing can be written into the folder.
    const std::string& Unavailable() const { return m_reason; }

private:
    std::string m_folder;
    std::string m_reason;
    bool m_mounted = false;
};

class WizardBadInput : public WizardRoad {
protected:
    // The failure as the wizard ends it: what could not be done and the
    // system's reason, then the failure message; result 2 (checked by the
    // caller).
    void expectFailureMessages(const std::string& failure) {
        const std::vector<std::string> texts = m_messages.texts();
        ASSERT_EQ(texts.size(), 2u) << (texts.empty() ? "" : texts.front());
        EXPECT_EQ(m_messages.shown()[0].type, platform::MsgType::Error);
        EXPECT_EQ(texts[0], failure);
        EXPECT_EQ(texts[1], "中間ファイルの作成に失敗しました。\n");
        EXPECT_EQ(m_messages.shown()[1].type, platform::MsgType::Error);
    }
};

// What is wrong with the file is said on leaving the file page, in Japanese,
// naming the folder and the system's reason, and the wizard stays there: a
// missing folder, a folder that cannot be written (a file is created there
// and removed for the test), and another client's file at the remembered
// path, which is replaced only when the user says so.
TEST_F(WizardBadInput, TheFilePageSaysWhatIsWrongBeforeTheWork) {
    const std::string readOnlyFolder = m_dir.file("read-only");
    const TReadOnlyFolder readOnly(readOnlyFolder);
    const std::string theirs = m_dir.write(
        "rendo.xml",
        platform::utf8ToCp932("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
                              "<REPORT><SYSTEM/><BASIC><KOMONSAKINAME>佐藤花子"
                              "</KOMONSAKINAME><JIGYOUNENDOFROM>20240101</JIGYOUNENDOFROM>"
                              "<JIGYOUNENDOTO>20241231</JIGYOUNENDOTO></BASIC><DATA/>"
                              "</REPORT>\n"));
    const std::string theirBytes = test::bytesOf(theirs);
    const std::string question =
        "指定されたファイルには、別の顧問先の中間ファイルがあります。\n\n"
        "  ファイルにある中間ファイル: 佐藤花子（2024/01/01～2024/12/31）\n"
        "  これから作成する中間ファイル: 山田太郎（2024/01/01～2024/12/31）\n\n" +
        theirs + "\n\nこのファイルを置き換えてもよろしいですか？";
    struct Case {
        std::string file;
        std::string message;  // the beginning of the one message shown
        std::string also;     // a part of it
    };
    std::vector<Case> cases = {
        {m_dir.file("no-such-folder/st14.xml"),
         "中間ファイルを保存するフォルダが見つかりません。\n" + m_dir.file("no-such-folder") +
             "\nフォルダを確かめるか、別のフォルダを指定してください。\n",
         ""},
        {theirs, question, ""},
    };
    if (readOnly.Unavailable().empty()) {
        cases.push_back({platform::joinPath(readOnlyFolder, "st14.xml"),
                         "中間ファイルを保存するフォルダにファイルを作成できません。\n" +
                             readOnlyFolder + "\n理由: ",
                         "\n書き込みのできるフォルダを指定してください。\n"});
    } else {
        ADD_FAILURE() << "the read-only folder case did not run: " << readOnly.Unavailable();
    }
    logOnWhenAsked("12", "tanto");
    TScriptedSelection::choices = {datasetFolder(1)};
    std::vector<std::vector<platform::MessageRequest>> shown;
    std::vector<QString> pages;
    bool fieldFocused = true;
    QString afterYes;
    whenWizardShown([&](TForm1* form) {
        auto* next = button(form, "Button2");
        next->click();
        button(form, "btnDataSentaku")->click();
        next->click();
        ASSERT_EQ(form->Wizard1()->ActivePage(), "page4");
        auto* field = form->findChild<QLineEdit*>("Edit4a");
        for (const Case& c : cases) {
            m_messages.clear();
            m_messages.answer(MsgResult::No);
            field->setText(QString::fromStdString(c.file));
            next->click();
            shown.push_back(m_messages.shown());
            pages.push_back(form->Wizard1()->ActivePage());
            fieldFocused = fieldFocused && form->focusWidget() == field;
        }
        // Yes replaces their file.
        field->setText(QString::fromStdString(theirs));
        m_messages.answer(MsgResult::Yes);
        next->click();
        afterYes = form->Wizard1()->ActivePage();
        m_messages.answer(MsgResult::Yes);
        button(form, "btnCancel")->click();
    });
    EXPECT_EQ(run(), TForm1::kCancelled);
    ASSERT_EQ(shown.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(pages[i], "page4");
        ASSERT_EQ(shown[i].size(), 1u);
        EXPECT_EQ(shown[i][0].text.substr(0, cases[i].message.size()), cases[i].message);
        EXPECT_NE(shown[i][0].text.find(cases[i].also), std::string::npos) << shown[i][0].text;
    }
    EXPECT_EQ(shown[1][0].buttons, platform::MsgButtons::YesNo);
    EXPECT_TRUE(fieldFocused) << "the field has the focus to be put right";
    EXPECT_EQ(afterYes, "page5");
    EXPECT_EQ(test::bytesOf(theirs), theirBytes) << "their file stays until the work is done";
    EXPECT_FALSE(platform::dirExists(m_dir.file("no-such-folder")));
    EXPECT_TRUE(namesIn(readOnlyFolder).empty()) << "the test file is removed";

    // The question as the real message box shows it.
    TMessageBox2::Install();
    test::onNextModal([&](QWidget* modal) {
        test::saveScreenshot(modal, QStringLiteral("wizard-another-clients-file-question"));
        modal->close();
    });
    platform::showMessage(question, platform::MsgType::Confirmation, platform::MsgButtons::YesNo);
    platform::setMessagePresenter({});
}

TEST_F(WizardBadInput, AFullDisk) {
    const std::string folder = m_dir.file("full");
    const TFullDisk disk(folder);
    if (!disk.Unavailable().empty()) {
        GTEST_SKIP() << disk.Unavailable();
    }
    ASSERT_EQ(namesIn(folder), std::vector<std::string>{"filler"});
    EXPECT_EQ(finishInto(datasetFolder(1), platform::joinPath(folder, "st14.xml")),
              TForm1::kNotCompleted);
    expectFailureMessages("中間ファイルを作成できませんでした。\n" +
                          platform::joinPath(folder, "st14.xml") +
                          "\n理由: No space left on device\n");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"filler"}) << "no file, no temporary file";
}

// An installation of the test's own, for the tests that spoil a dataset for good.
class WizardOwnInstallation : public WizardBadInput {
protected:
    WizardOwnInstallation()
        : m_own(test::TestInstallation::Build(m_root.path())),
          m_ownCommon("RENDO_COMMON_APPDATA", m_own.commonAppData),
          m_ownRegistry("RENDO_REGISTRY", m_own.registryFile) {}
    std::string folder(int rec) const {
        char name[16];
        std::snprintf(name, sizeof name, "data/%04d", rec);
        return platform::joinPath(m_own.dataDir, name);
    }
    std::string infoStatus(int rec) const {
        return platform::IniFile(platform::joinPath(folder(rec), "hmacc.ini"))
            .readString("DATASTS", "STATUS");
    }

    test::TempDir m_root;
    test::TestInstallation m_own;
    test::ScopedEnv m_ownCommon;
    test::ScopedEnv m_ownRegistry;
};

// A dataset taken away between choosing and finishing.
class WizardDatasetTakenAway : public WizardOwnInstallation {};

// Nothing written beside `file`: neither it nor a temporary file.
void expectNoFileBeside(const std::string& file) {
    EXPECT_FALSE(platform::fileExists(file)) << file;
    for (const std::string& name : namesIn(platform::extractFileDir(file))) {
        EXPECT_NE(name.rfind(".rendo-", 0), 0u) << "a temporary file left: " << name;
    }
}

// The messages of finishing on a connection that was cut: the database's
// error first, the failure message after it, every one an error.
void expectCutConnectionFailure(const platform::ScriptedMessages& messages) {
    const std::vector<std::string> texts = messages.texts();
    const auto failed =
        std::find(texts.begin(), texts.end(), "中間ファイルの作成に失敗しました。\n");
    ASSERT_NE(failed, texts.end());
    ASSERT_NE(failed, texts.begin()) << "the reason comes first";
    EXPECT_NE(texts.front().find("connection shutdown"), std::string::npos) << texts.front();
    for (const platform::MessageRequest& shown : messages.shown()) {
        EXPECT_EQ(shown.type, platform::MsgType::Error) << shown.text;
    }
}

// A statement that cuts every other connection to a database.
constexpr const char* kCutOthers =
    "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION";

// Another operator (an administrator's tool) cuts the wizard's connection to
// the dataset while the summary is read: the database's errors, the failure
// message, result 2, no file; the dataset is let go all the same, its in-use
// mark taken away.
TEST_F(WizardDatasetTakenAway, ItsConnectionCutBeforeFinishing) {
    const std::string file = m_dir.file("st14.xml");
    std::string inUse;
    const int result = finishInto(folder(1), file, [&] {
        inUse = infoStatus(1);
        test::runSql(m_own.DatasetDatabase(1), kCutOthers);
    });
    EXPECT_EQ(result, TForm1::kNotCompleted);
    expectCutConnectionFailure(m_messages);
    EXPECT_EQ(inUse, "2");
    EXPECT_EQ(infoStatus(1), "1") << "let go: no longer in use";
    expectNoFileBeside(file);
}

// Through the server: the wizard's connection cut there (as when the server
// goes away) fails the same way, and nothing is written.
TEST_F(WizardServer, ItsConnectionCutOnTheServerBeforeFinishing) {
    const std::string file = m_dir.file("st14.xml");
    const int result = finishInto(datasetOnServer(1), file, [] {
        test::runSql(s_installation->DatasetDatabase(1), kCutOthers);
    });
    EXPECT_EQ(result, TForm1::kNotCompleted);
    expectCutConnectionFailure(m_messages);
    expectNoFileBeside(file);
}

// The dataset's folder renamed or deleted: the database that the wizard holds
// open is still read through its open file (so the file is complete and
// right), and letting the dataset go reports that its information file has
// nowhere to go.
TEST_F(WizardDatasetTakenAway, ItsFolderRenamedOrDeletedBeforeFinishing) {
    const std::string moved = folder(1) + "-moved";
    struct Case {
        const char* what;
        std::function<void()> takeAway;
    } const cases[] = {
        {"renamed", [&] { std::filesystem::rename(folder(1), moved); }},
        {"deleted", [&] { std::filesystem::remove_all(folder(1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = m_dir.file(std::string(c.what) + ".xml");
        EXPECT_EQ(finishInto(folder(1), file, c.takeAway), TForm1::kCreated);
        EXPECT_TRUE(test::bytesOf(file) == test::bytesOf(RENDO_GOLDEN_DIR "/general.xml"))
            << "compare " << file << " with tests/app/golden/general.xml";
        const std::vector<std::string> texts = m_messages.texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].rfind("中間ファイルが作成されました。\n", 0), 0u) << texts[0];
        EXPECT_EQ(m_messages.shown()[1].type, platform::MsgType::Error);
        EXPECT_NE(texts[1].find(folder(1)), std::string::npos) << texts[1];
        if (std::string(c.what) == "renamed") {
            std::filesystem::rename(moved, folder(1));
        }
    }
}

// Another operator locks the dataset in the data list while the wizard holds
// it: the lock keeps everybody else from choosing it, not the wizard that has
// it open from finishing; the lock stays as it was set.
TEST_F(WizardDatasetTakenAway, ItsLockTakenByAnotherOperatorBeforeFinishing) {
    const std::string file = m_dir.file("st14.xml");
    const int result = finishInto(folder(1), file, [&] {
        test::runSql(m_own.systemDatabase, "UPDATE DATALIST SET DATALOCK=15 WHERE REC=1");
    });
    EXPECT_EQ(result, TForm1::kCreated);
    ASSERT_EQ(m_messages.texts().size(), 1u);
    EXPECT_EQ(m_messages.texts()[0].rfind("中間ファイルが作成されました。\n", 0), 0u);
    EXPECT_TRUE(test::bytesOf(file) == test::bytesOf(RENDO_GOLDEN_DIR "/general.xml"));
    EXPECT_EQ(test::querySql(m_own.systemDatabase, "SELECT DATALOCK FROM DATALIST WHERE REC=1"),
              "15");
    EXPECT_EQ(infoStatus(1), "1");
}

// The verification installed as DataCheckHook: a dataset whose database is
// damaged is reported (unless quiet), its own row of the data list (a
// dataset's row, or a consolidated dataset's child row, never the row of the
// same number in another group) and its information file are marked damaged.
// A fetched shared dataset goes back to its share on its own verification:
// damage found in another dataset keeps nothing here, damage found in it
// keeps it here.
TEST_F(WizardOwnInstallation, ADamagedDatasetIsReportedAndMarked) {
    test::ScopedEnv mounts("RENDO_MOUNTINFO", m_own.mountInfoFile);
    const std::string share = platform::joinPath(m_own.dataDir, "share/suzuki2024");
    const std::string child = platform::joinPath(folder(4), "0002");
    std::filesystem::create_directories(child);
    test::runSql(m_own.systemDatabase,
                 "INSERT INTO CHILD_DATALIST (REC, ROWNO, GROUPID, PASNAME, ENTTEXT) "
                 "SELECT REC, 2, GROUPID, '" +
                     child +
                     "', 'child' FROM DATALIST WHERE REC=4;"
                     "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT) "
                     "VALUES (7, 20000, '/elsewhere/7', 'other group');"
                     "INSERT INTO CHILD_DATALIST (REC, ROWNO, GROUPID, PASNAME, ENTTEXT) "
                     "VALUES (4, 2, 20000, '/elsewhere/4/2', 'other group');");
    for (const std::string& spoilt : {folder(7), child}) {
        platform::writeFileAtomically(platform::joinPath(spoilt, "hmacc.fdb"),
                                      std::string(16384, 'x'));
    }
    const auto shareStatus = [&] {
        return platform::IniFile(platform::joinPath(share, "hmacc.ini"))
            .readString("DATASTS", "SHARE_STATUS");
    };
    logOnWhenAsked("12", "tanto");
    int healthy = -1, fetched = -1, sentHealthy = -1, fetchedAgain = -1, found = -1,
        sentDamaged = -1;
    std::string heldWhileDamaged;
    std::vector<int> damaged;
    std::vector<bool> flagged;
    std::vector<std::vector<std::string>> shown;
    whenWizardShown([&](TForm1* form) {
        auto& settings = platform::frameworkSettings();
        healthy = form->VerifyDataset("", folder(1), 0);
        for (const auto& [spoilt, quiet] : {std::pair{folder(7), 0}, std::pair{child, 1}}) {
            m_messages.clear();
            damaged.push_back(form->VerifyDataset("", spoilt, quiet));
            flagged.push_back(form->Damaged());
            shown.push_back(m_messages.texts());
        }
        m_messages.clear();
        settings.AutoShareTransfer = true;
        settings.Sys.CurrentDataPath = folder(20);
        fetched = form->ReceiveSharedData();
        sentHealthy = form->SendSharedData();  // the last verification found damage elsewhere
        settings.Sys.CurrentDataPath = folder(20);
        fetchedAgain = form->ReceiveSharedData();
        platform::writeFileAtomically(platform::joinPath(folder(20), "hmacc.fdb"),
                                      std::string(16384, 'x'));
        found = form->VerifyDataset("", folder(20), 1);
        form->VerifyDataset("", folder(1), 1);  // a healthy one verified after it
        sentDamaged = form->SendSharedData();
        heldWhileDamaged = shareStatus();
        settings.Sys.CurrentDataPath.clear();
        m_messages.answer(MsgResult::Yes);
        button(form, "btnCancel")->click();
    });
    EXPECT_EQ(run(), TForm1::kCancelled);
    EXPECT_EQ(healthy, 1);
    EXPECT_EQ(damaged, (std::vector<int>{0, 0}));
    EXPECT_EQ(flagged, (std::vector<bool>{true, true}));
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(sentHealthy, 1) << "damage in another dataset keeps nothing from its share";
    EXPECT_EQ(fetchedAgain, 1);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(sentDamaged, 0) << "a damaged dataset is not sent back";
    EXPECT_EQ(heldWhileDamaged, "2") << "still received here";
    EXPECT_NE(platform::readFileBytes(platform::joinPath(share, "hmacc.fdb")).value_or("").size(),
              16384u)
        << "the share keeps its good files";
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(
        shown[0],
        std::vector<std::string>{
            "データ検証の結果、このデータは破損している恐れがあります。\n"
            "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。\n"
            "ご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下さい。"});
    EXPECT_TRUE(shown[1].empty()) << "quiet";
    EXPECT_EQ(test::querySql(m_own.systemDatabase,
                             "SELECT LIST(R) FROM (SELECT REC || ':' || GROUPID || ':' || "
                             "COALESCE(DATA_STATUS, 0) AS R FROM DATALIST WHERE REC IN (1, 4, 7) "
                             "ORDER BY REC, GROUPID)"),
              "1:10000:0,4:10000:0,7:10000:1,7:20000:0");
    EXPECT_EQ(
        test::querySql(m_own.systemDatabase,
                       "SELECT LIST(GROUPID || ':' || COALESCE(DATA_STATUS, 0)) FROM "
                       "(SELECT * FROM CHILD_DATALIST WHERE REC=4 AND ROWNO=2 ORDER BY GROUPID)"),
        "10000:1,20000:0");
    for (const std::string& spoilt : {folder(7), child}) {
        EXPECT_EQ(platform::IniFile(platform::joinPath(spoilt, "hmacc.ini"))
                      .readString("DATASTS", "STATUS"),
                  "10")
            << spoilt;
    }
}

// Ends a wizard that is still running after `ms` (a wizard that failed to
// end itself), so that a fault shows as a failure and not as a hang.
class TWizardDeadline {
public:
    explicit TWizardDeadline(int ms) {
        QTimer::singleShot(ms, &m_context, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* form = qobject_cast<TForm1*>(w)) {
                    m_expired = true;
                    form->SetResultCode(TForm1::kCancelled);
                    form->CloseWizard();
                }
            }
        });
    }
    bool Expired() const { return m_expired; }

private:
    QObject m_context;
    bool m_expired = false;
};

// The dataset's name as its own database keeps it.
constexpr const char* kDatasetName = "SELECT SHOUGOU || '/' || ENTTEXT FROM ACCDEF1";

std::string logonRecords(const std::string& systemDatabase) {
    return test::querySql(systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST");
}

// The database reporter's fatal state (an internal consistency failure)
// ends the wizard in order: the dataset closed, the logon record removed,
// "not completed" for the parent.
TEST_F(WizardOwnInstallation, AFatalDatabaseErrorEndsTheWizardInOrder) {
    logOnWhenAsked("12", "tanto");
    TScriptedSelection::choices = {folder(1)};
    bool connected = false;
    const TWizardDeadline deadline(5000);
    whenWizardShown([&](TForm1* form) {
        button(form, "Button2")->click();
        button(form, "btnDataSentaku")->click();
        connected = form->DatasetConnected();
        m_messages.clear();
        ReportDbError(DbErrorInfo(335544333, -901, "internal gds software consistency check"),
                      "TDM.fnGetAccInfo", "基本情報の取得に失敗しました。", true);
    });
    const int result = run();
    resetDbErrorState();
    resetTermination();
    EXPECT_FALSE(deadline.Expired()) << "the wizard kept running";
    EXPECT_EQ(result, TForm1::kNotCompleted);
    EXPECT_TRUE(connected);
    ASSERT_FALSE(m_messages.texts().empty());
    EXPECT_NE(
        m_messages.texts()[0].find("[OK]ボタンを押すとアプリケーションの終了処理に入ります。"),
        std::string::npos);
    EXPECT_EQ(logonRecords(m_own.systemDatabase), "0");
    EXPECT_EQ(infoStatus(1), "1") << "the dataset was closed";
}

// An error that leaves an event handler is caught around the event loop:
// the wizard ends as "not completed" and removes its logon record.
TEST_F(WizardOwnInstallation, AnErrorThatLeavesAnEventHandlerEndsTheWizardInOrder) {
    logOnWhenAsked("12", "tanto");
    whenWizardShown([&](TForm1*) { throw std::runtime_error("an error nobody caught"); });
    int result = -1;
    EXPECT_NO_THROW(result = run());
    EXPECT_EQ(result, TForm1::kNotCompleted);
    EXPECT_EQ(logonRecords(m_own.systemDatabase), "0");
}

// A stop signal while a rebuild's worker restores a dataset: the dialogs
// over the wizard close only once the worker has finished, since their
// closing steps use the connections it restores through. The worker is held
// after its backup until the wizard has taken the signal; the dataset comes
// out rebuilt and whole, nothing of the rebuild is left beside it, and the
// wizard ends as "not completed", logged off.
TEST_F(WizardOwnInstallation, AStopSignalDuringARebuildClosesTheDialogsAfterItsWorker) {
    const std::string before = test::querySql(m_own.DatasetDatabase(1), kDatasetName);
    logOnWhenAsked("12", "tanto");
    std::atomic<bool> restored = false;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    bool taken = false;
    bool heldUntilTaken = false;
    std::vector<std::string> closedWhileRunning;
    std::vector<std::string> closedAfter;
    const auto watch = [&](QDialog* dialog, const std::string& name) {
        QObject::connect(dialog, &QDialog::finished, dialog, [&, name] {
            (restored ? closedAfter : closedWhileRunning).push_back(name);
        });
    };
    const TWizardDeadline deadline(60000);
    whenWizardShown([&](TForm1* form) {
        auto* interrupts = form->findChild<TWizardInterrupts*>();
        ASSERT_NE(interrupts, nullptr);
        auto* notifier = interrupts->findChild<QSocketNotifier*>();
        ASSERT_NE(notifier, nullptr);
        test::onNextModal([&, notifier](QWidget* window) {
            auto* box = qobject_cast<TDataSentakuBox*>(window);
            ASSERT_NE(box, nullptr);
            watch(box, "selection");
            const auto& rows = box->Model()->Rows();
            const auto row = std::find_if(rows.begin(), rows.end(),
                                          [](const TDataListRec& r) { return r.REC == 1; });
            ASSERT_NE(row, rows.end());
            box->PerfectGrid1->setCurrentIndex(box->Model()->index(int(row - rows.begin()), 2));
            box->PrepareInfoBox = [&, notifier](TDataSyosaiInfoBox& info) {
                watch(&info, "detail");
                info.PrepareRebuild = [&, notifier](TDataRebuild& work) {
                    work.WorkerStep = [&](const std::string& step) {
                        if (step == "backup") {
                            ::raise(SIGTERM);
                            // Bounded only so that a fault fails instead of hanging.
                            heldUntilTaken = released.wait_for(std::chrono::seconds(30)) ==
                                             std::future_status::ready;
                        } else if (step == "restore") {
                            restored = true;
                        }
                    };
                    // The window's events go on while the worker is held; once
                    // the wizard has taken the signal (its notifier is off) the
                    // worker restores.
                    work.Pump = [&, notifier, pump = work.Pump] {
                        pump();
                        if (!taken && !notifier->isEnabled()) {
                            taken = true;
                            release.set_value();
                        }
                    };
                };
            };
            test::onNextModal([&](QWidget* detail) {
                auto* info = qobject_cast<TDataSyosaiInfoBox*>(detail);
                ASSERT_NE(info, nullptr);
                test::saveScreenshot(info, QStringLiteral("wizard-rebuild-before-signal"));
                m_messages.answer(MsgResult::Yes);
                info->F7->click();
            });
            box->btnDataInfo->click();
        });
        button(form, "Button2")->click();
        button(form, "btnDataSentaku")->click();
    });
    // The program's own selection dialog, not the script.
    const int result = TWizardApplication::Run({}, test::kProgram);
    EXPECT_FALSE(deadline.Expired()) << "the wizard kept running";
    EXPECT_EQ(result, TForm1::kNotCompleted);
    EXPECT_TRUE(taken && heldUntilTaken) << "the signal was not taken while the worker ran";
    EXPECT_TRUE(restored);
    EXPECT_TRUE(closedWhileRunning.empty())
        << "closed while the worker restored: " << closedWhileRunning.front();
    EXPECT_EQ(closedAfter, (std::vector<std::string>{"detail", "selection"}));
    const std::vector<std::string> texts = m_messages.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "データの再構築は適正に行われました。"),
              texts.end());
    EXPECT_EQ(test::querySql(m_own.DatasetDatabase(1), kDatasetName), before);
    const std::vector<std::string> left = namesIn(folder(1));
    for (const char* rest : {"hmacc.fd_", "hmacc.fb_"}) {
        EXPECT_EQ(std::find(left.begin(), left.end(), rest), left.end()) << rest;
    }
    EXPECT_EQ(infoStatus(1), "1");
    EXPECT_EQ(logonRecords(m_own.systemDatabase), "0");
}

// A quiet receive that is refused (the share is held by another
// installation) says why before the selection opens again.
TEST_F(WizardOwnInstallation, ARefusedReceiveSaysWhy) {
    test::ScopedEnv mounts("RENDO_MOUNTINFO", m_own.mountInfoFile);
    const std::string share = platform::joinPath(m_own.dataDir, "share/suzuki2024");
    platform::IniFile held(platform::joinPath(share, "hmacc.ini"));
    held.update([&] {
        held.writeString("DATASTS", "SHARE_STATUS", "2");
        held.writeString("DATASTS", "SHARE_OPCODE", "100000077");
        held.writeString("DATASTS", "SHARE_OPERATOR", "別の担当");
    });
    logOnWhenAsked("12", "tanto");
    TScriptedSelection::choices = {folder(20), ""};
    std::vector<platform::MessageRequest> shown;
    whenWizardShown([&](TForm1* form) {
        platform::frameworkSettings().AutoShareTransfer = true;
        button(form, "Button2")->click();
        m_messages.clear();
        button(form, "btnDataSentaku")->click();
        shown = m_messages.shown();
        m_messages.answer(MsgResult::Yes);
        button(form, "btnCancel")->click();
    });
    EXPECT_EQ(run(), TForm1::kCancelled);
    EXPECT_TRUE(TScriptedSelection::choices.empty()) << "the selection opened again";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "情報");
    EXPECT_EQ(shown[0].text,
              "共有データは現在使用されています。\n【オペレータ】77 別の担当\n"
              "共有データパス: //rendo-sample/share/suzuki2024");
}

}  // namespace
