// The data selection dialog and its detail information window, driven
// offscreen through the launcher as the wizard opens them, on a stand-alone
// installation in a temporary folder: real system and dataset databases,
// information files, and a share that a mount table file shows as mounted.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

#include <filesystem>

#include "data/TDataInfomation.h"
#include "data/TDataRebuild.h"
#include "db/Database.h"
#include "dialogs/TDataSentakuBox.h"
#include "dialogs/TDataSentakuGridModel.h"
#include "dialogs/TDataStateWindow.h"
#include "dialogs/TDataSyosaiInfoBox.h"
#include "dialogs/TProcessLauncher.h"
#include "platform/AtomicFile.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "tests/data/DataModuleFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WidgetTestSupport.h"

using namespace rendo;
using platform::frameworkSettings;
using platform::joinPath;
using platform::MsgResult;
using rendo::test::querySql;
using rendo::test::runSql;

namespace {

// The wizard's call: individuals' datasets of data version 10.
constexpr const char* kWizardParams =
    "SyoriType=3\rJyokenSet=1\rDataType=2\rCodeType=0\rDataVerMajor=10";
// The exact warning for a selected row whose folder holds no dataset, trailing newline included,
// because messages() is compared with it as a whole.
constexpr const char* kNoDataset = "このフォルダには財務データがありません。\n";

// Builds on DataModuleTest, whose members (m_dm, m_dir, m_messages and the database and folder
// helpers) are used here unqualified. This fixture adds a mounted share, seven DATALIST rows and a
// launcher with the dialog registered.
class DataSentaku : public test::DataModuleTest {
protected:
    // RENDO_MOUNTINFO points at a file in the temporary folder that SetUp fills in. m_share is the
    // dataset folder share/yamada under the mounted share.
    DataSentaku()
        : m_mountEnv("RENDO_MOUNTINFO", m_dir.file("mountinfo")),
          m_share(m_dir.file("share/yamada")) {}

    void SetUp() override {
        // One mount table line maps the temporary share folder to the CIFS source //fs/share. Row
        // 5's PASNAME //fs/share/yamada therefore leads to m_share beneath it.
        platform::writeFileAtomically(
            m_dir.file("mountinfo"),
            "90 1 0:90 / " + m_dir.file("share") + " rw - cifs //fs/share rw\n");
        // A fatal failure here ends SetUp, and gtest then does not run the test body.
        ASSERT_TRUE(m_dm->fnAccDefConnected());
        // Two copies of the same individual dataset: one in datasetFolder() and one in the share.
        // Each gets an information file with STATUS 1 and no operator.
        test::fillIndividualDataset(datasetDb());
        writeInfo(datasetFolder(), 1, 0);
        test::copyDatasetDatabase(joinPath(m_share, "hmacc.fdb"));
        test::fillIndividualDataset(joinPath(m_share, "hmacc.fdb"));
        writeInfo(m_share, 1, 0);
        // Row 1 is DATATYPE 1 and row 2 is version 9, both outside the wizard's filter. Row 3 is
        // the real local dataset and row 4 points at a folder with no dataset. Row 5 is the shared
        // copy flagged NETDRIVE, row 6 has a Japanese code and CODETYPE 4, and row 7 is an empty
        // row holding only a folder.
        runSql(systemDb(), R"SQL(
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, DATATYPE, CODETYPE, NENDO, KISHU, KIMATU, PASNAME, VER_MAJOR, VER_MINOR1, VER_TEXT, DATACODE)
    VALUES (1, 10000, '北海商事', '北海商事', 1, 1, 3, '2023-04-01', '2024-03-31', ')SQL" +
                               folder(2) + R"SQL(', 10, 2, '10.2', 'A001');
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, DATATYPE, CODETYPE, NENDO, KISHU, KIMATU, PASNAME, VER_MAJOR, VER_MINOR1, VER_TEXT, DATACODE)
    VALUES (2, 10000, '古い個人', '古い個人', 2, 1, 9, '2019-01-01', '2019-12-31', ')SQL" +
                               folder(3) + R"SQL(', 9, 5, '9.5', '0090');
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, DATATYPE, CODETYPE, NENDO, KISHU, KIMATU, PASNAME, VER_MAJOR, VER_MINOR1, VER_TEXT, DATACODE)
    VALUES (3, 10000, '山田商店 2023', '山田商店', 2, 1, 5, '2023-01-01', '2023-12-31', ')SQL" +
                               datasetFolder() + R"SQL(', 10, 2, '10.2', '0012');
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, DATATYPE, CODETYPE, NENDO, KISHU, KIMATU, PASNAME, VER_MAJOR, VER_MINOR1, VER_TEXT, DATACODE)
    VALUES (4, 10000, '消えた個人', '消えた個人', 2, 1, 2, '2023-01-01', '2023-12-31', ')SQL" +
                               folder(4) + R"SQL(', 10, 0, '10.0', '0013');
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, DATATYPE, CODETYPE, NENDO, KISHU, KIMATU, PASNAME, VER_MAJOR, VER_MINOR1, VER_TEXT, DATACODE, NETDRIVE)
    VALUES (5, 10000, '共有の山田', '山田商店', 2, 1, 5, '2023-01-01', '2023-12-31', '//fs/share/yamada', 10, 2, '10.2', '0050', 1);
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, DATATYPE, CODETYPE, NENDO, KISHU, KIMATU, PASNAME, VER_MAJOR, VER_MINOR1, VER_TEXT, DATACODE)
    VALUES (6, 10000, '山田農園', '山田農園', 2, 4, 1, '2023-01-01', '2023-12-31', ')SQL" +
                               folder(6) + R"SQL(', 10, 1, '10.1', '山田01');
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, PASNAME) VALUES (7, 10000, '', ')SQL" +
                               folder(7) + R"SQL(');
)SQL");
        // Registers the dialog with this fixture's launcher so that LaunchProcess in launch() can
        // open it.
        TDataSentakuBox::Register(m_launcher, *m_dm);
    }

    // Derives a row's working folder from its record number, padded to four digits for records 1
    // to 99: rec 3 gives SysDataDir/0003 and rec 12 gives SysDataDir/0012.
    std::string folder(int rec) const {
        return joinPath(frameworkSettings().Sys.SysDataDir,
                        (rec < 10 ? "000" : "00") + std::to_string(rec));
    }
    // Writes the information file the dialog reads for a folder's state and details. The tests use
    // status 1 for a free dataset and status 2 with an operator code for one in use. OPCODE and
    // OPERATOR are written only for a non-zero opCode. DATAINFO always describes the 山田商店 2023
    // dataset, whichever folder receives it.
    static void writeInfo(const std::string& folder, int status, int opCode) {
        platform::IniFile ini(joinPath(folder, "hmacc.ini"));
        ini.update([&] {
            ini.writeString("DATASTS", "STATUS", std::to_string(status));
            if (opCode != 0) {
                ini.writeString("DATASTS", "OPCODE", std::to_string(opCode));
                ini.writeString("DATASTS", "OPERATOR", "経理 花子");
            }
            ini.writeString("DATASTS", "SHARE_STATUS", "1");
            ini.writeString("DATAINFO", "DATALISTNAME", "山田商店 2023");
            ini.writeString("DATAINFO", "CODE", "0012");
            ini.writeString("DATAINFO", "DATAKBN", "2");
            ini.writeString("DATAINFO", "CODEKBN", "1");
            ini.writeString("DATAINFO", "SHOUGOU", "山田商店");
            ini.writeString("DATAINFO", "KANA", "ヤマダショウテン");
            ini.writeString("DATAINFO", "NENDO", "5");
            ini.writeString("DATAINFO", "KISHU", "2023/01/01");
            ini.writeString("DATAINFO", "KIMATU", "2023/12/31");
            ini.writeString("DATAINFO", "BUMON", "1");
            ini.writeString("DATAINFO", "BUMONCNT", "2");
            ini.writeString("DATAINFO", "SIWAKE", "1234");
        });
    }
    // Reads STATUS back, giving -1 when the key cannot be read, so a removed file is told apart
    // from any state the tests write.
    static int infoStatus(const std::string& folder) {
        return platform::IniFile(joinPath(folder, "hmacc.ini"))
            .readInteger("DATASTS", "STATUS", -1);
    }

    // Launches the dialog as the wizard does and runs `act` in it.
    int launch(const std::function<void(TDataSentakuBox&)>& act,
               const char* params = kWizardParams) {
        // The handler is armed before LaunchProcess because the dialog runs its modal loop inside
        // that call. act runs while the dialog is shown, and each act here ends by closing it so
        // that LaunchProcess can return 1 for a choice or 2 for a cancel.
        test::onNextModal([&](QWidget* window) {
            auto* box = qobject_cast<TDataSentakuBox*>(window);
            // A failed ASSERT returns from this handler only, so act is skipped when the modal
            // window is not the dialog.
            ASSERT_NE(box, nullptr);
            act(*box);
        });
        return m_launcher.LaunchProcess("HmDataSenkaku", 1, params);
    }
    // The record numbers in the model's current row order, so filtering and sorting are compared
    // as lists of REC.
    static std::vector<int> recs(const TDataSentakuBox& box) {
        std::vector<int> out;
        for (const auto& row : box.Model()->Rows()) {
            out.push_back(row.REC);
        }
        return out;
    }
    // The model row of a record, or -1 when the filter or a refresh left it out.
    static int rowOf(const TDataSentakuBox& box, int rec) {
        const auto& rows = box.Model()->Rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].REC == rec) {
                return int(i);
            }
        }
        return -1;
    }
    // Puts the current index on column 2, the data name column, of the record's row; the ASSERT
    // names the record that is not listed.
    static void focus(TDataSentakuBox& box, int rec) {
        const int row = rowOf(box, rec);
        ASSERT_GE(row, 0) << "row " << rec << " is not listed";
        box.PerfectGrid1->setCurrentIndex(box.Model()->index(row, 2));
    }
    // 0 stands for no current row, since no listed row has record 0.
    static int focusedRec(const TDataSentakuBox& box) {
        const int row = box.CurrentRow();
        return row < 0 ? 0 : box.Model()->Rows()[std::size_t(row)].REC;
    }

    test::ScopedEnv m_mountEnv;
    // Declared after m_mountEnv, and both are initialised in declaration order in the constructor.
    std::string m_share;
    TProcessLauncher m_launcher;
};

TEST_F(DataSentaku, TheWizardsCallListsIndividualsOfVersionTenAndSelectsOnlyARealDataset) {
    // Empties the current dataset, so the dialog has no earlier choice and the final check shows
    // that Return on row 3 set the path.
    frameworkSettings().Sys.CurrentDataPath.clear();
    const int result = launch([&](TDataSentakuBox& box) {
        EXPECT_EQ(box.windowTitle(), "データ選択");
        EXPECT_EQ(box.size(), QSize(992, 564));
        EXPECT_FALSE(box.pnlDataMan->isVisible());
        EXPECT_TRUE(box.cboxKyoyuDataAuto->isVisible());
        EXPECT_FALSE(box.btnSearch->isEnabled());
        EXPECT_FALSE(box.btnSearchCancel->isEnabled());
        // Every function key is checked, and a failing key is named by its object name.
        for (QPushButton* key : box.FKeys) {
            EXPECT_FALSE(key->isEnabled()) << key->objectName().toStdString();
        }
        // 法人 and version 9 hidden; empty areas are no individuals either.
        EXPECT_EQ(recs(box), (std::vector<int>{3, 4, 5, 6}));
        const auto* model = box.Model();
        EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "データ名  ");
        EXPECT_EQ(model->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), "共有");
        // Column 8, the shared flag, is 32 pixels wide. Column 7, which the server dialog titles
        // 鍵, is hidden in the stand-alone dialog.
        EXPECT_EQ(box.PerfectGrid1->columnWidth(8), 32);
        EXPECT_TRUE(box.PerfectGrid1->isColumnHidden(7));
        // Row 0 in the default order is record 3: its NENDO 5 shows as "5 期", its period as a date
        // range, and its folder as ~/data/0001.
        EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString(), "5 期");
        EXPECT_EQ(model->data(model->index(0, 4), Qt::DisplayRole).toString(),
                  "2023/01/01 ～ 2023/12/31");
        EXPECT_EQ(model->data(model->index(0, 5), Qt::DisplayRole).toString(),
                  QStringLiteral("~/data/0001"));
        test::saveScreenshot(&box, QStringLiteral("data-sentaku"));

        // A shared row not received, with the transfer by hand: F12 is off.
        focus(box, 5);
        // Receiving (Down) is offered and sending back (Up) is not, since nothing has been
        // received yet.
        EXPECT_FALSE(box.F12->isEnabled());
        EXPECT_TRUE(box.btnKyoyuDataDown->isEnabled());
        EXPECT_FALSE(box.btnKyoyuDataUp->isEnabled());
        // A row whose folder holds no dataset: the warning, and the dialog stays.
        focus(box, 4);
        // F12 on row 4 keeps the dialog open and shows kNoDataset exactly once.
        box.F12->click();
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(messages(), (std::vector<std::string>{kNoDataset}));
        focus(box, 3);
        // Return on the grid chooses the row as F12 would, closing the dialog with result 1.
        QTest::keyClick(box.PerfectGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    // Row 3 is not shared, so the data path and the list path are the same folder; with a shared
    // row and the automatic transfer the two differ.
    EXPECT_EQ(frameworkSettings().Sys.CurrentDataPath, datasetFolder());
    EXPECT_EQ(frameworkSettings().Sys.SelectedListPath, datasetFolder());
}

TEST_F(DataSentaku, ADatasetInUseIsRefusedWithTheStateWindowsHint) {
    // STATUS 2 with operator code 100000015, which is login 15 under the 100000000 + login rule,
    // so the dataset is in use by another operator.
    writeInfo(datasetFolder(), 2, 100000015);
    frameworkSettings().Sys.CurrentDataPath.clear();
    const int result = launch([&](TDataSentakuBox& box) {
        focus(box, 3);
        box.F12->click();
        EXPECT_TRUE(box.isVisible());
        box.ESC->click();
    });
    EXPECT_EQ(result, 2);
    // The refusal goes through the message presenter exactly once, with the state caption, the
    // folder, login 15 rather than the full code, and the hint to clear the state through the
    // information button.
    ASSERT_EQ(m_messages.shown().size(), 1u);
    const auto& box = m_messages.shown()[0];
    EXPECT_EQ(box.caption, "選択データの状態");
    EXPECT_NE(box.text.find("【データフォルダ】" + datasetFolder()), std::string::npos);
    EXPECT_NE(box.text.find("【オペレータ】15"), std::string::npos);
    EXPECT_NE(
        box.text.find("このデータは使用中のため処理が行えません。\n"
                      "前回、異常終了した場合は情報ボタンを押してデータの状態をクリアして下さい。"),
        std::string::npos);
    // Nothing was chosen, so the path emptied at the start stays empty.
    EXPECT_EQ(frameworkSettings().Sys.CurrentDataPath, "");
}

// The program's own face of the same refusal: the labelled lines in a list,
// the reason in red below it, one OK button, centred on the screen.
TEST_F(DataSentaku, TheStateWindowListsTheFolderAndOperatorAndShowsTheReasonInRed) {
    writeInfo(datasetFolder(), 2, 100000015);
    // (no earlier dataset, whose check on cancel would show the window again)
    frameworkSettings().Sys.CurrentDataPath.clear();
    // Installs the real state window as presenter for this test only. The destructor puts the
    // previous presenter back even when an assertion ends the test early, so later tests see their
    // usual presenter.
    struct TRestore {
        TDataStateBoxPresenter previous = TDataStateWindow::Install();
        ~TRestore() { setDataStateBoxPresenter(std::move(previous)); }
    } const restore;
    // Filled inside the state window's handler and checked after launch returns, once both modal
    // loops have ended.
    QString caption, reason;
    QStringList lines, buttons;
    QColor colour;
    bool centred = false;
    launch([&](TDataSentakuBox& box) {
        focus(box, 3);
        // Armed inside the dialog's handler, so it catches the next modal window, the state window
        // that F12 opens, and not the dialog itself.
        test::onNextModal([&](QWidget* window) {
            caption = window->windowTitle();
            auto* list = window->findChild<QListWidget*>(QStringLiteral("lstLines"));
            auto* text = window->findChild<QLabel*>(QStringLiteral("lblText"));
            ASSERT_NE(list, nullptr);
            ASSERT_NE(text, nullptr);
            for (int i = 0; i < list->count(); ++i) {
                lines << list->item(i)->text();
            }
            reason = text->text();
            colour = text->palette().color(QPalette::WindowText);
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
                buttons << b->text();
            }
            // Counts as centred when both coordinates of the frame's centre lie within 2 pixels of
            // the available screen area's centre, to allow for rounding.
            const QRect screen = window->screen()->availableGeometry();
            centred = std::abs(window->frameGeometry().center().x() - screen.center().x()) <= 2 &&
                      std::abs(window->frameGeometry().center().y() - screen.center().y()) <= 2;
            // The list shows every line without scrolling when it is at least count times the
            // first row's height: six lines need six row heights.
            EXPECT_GE(list->height(), list->count() * list->sizeHintForRow(0))
                << "every line in sight";
            test::saveScreenshot(window, QStringLiteral("data-sentaku-state"));
            // The button check above allows only one button, so the first button found is OK, and
            // clicking it closes the window.
            if (auto* ok = window->findChild<QAbstractButton*>()) {
                ok->click();
            }
        });
        box.F12->click();
        EXPECT_TRUE(box.isVisible());
        box.ESC->click();
    });
    EXPECT_TRUE(m_messages.shown().empty()) << "the window, not the message dialog";
    EXPECT_EQ(caption, "選択データの状態");
    // Labels and values alternate: the folder, the operator as login 15, and the operator name
    // from OPERATOR in the information file.
    EXPECT_EQ(lines, (QStringList{"【データフォルダ】", QString::fromStdString(datasetFolder()),
                                  "【オペレータ】", "15", "【オペレータ名】", "経理 花子"}));
    EXPECT_EQ(reason,
              "このデータは使用中のため処理が行えません。\n"
              "前回、異常終了した場合は情報ボタンを押してデータの状態をクリアして下さい。");
    EXPECT_EQ(colour, QColor(Qt::red));
    EXPECT_EQ(buttons, QStringList{"OK"});
    EXPECT_TRUE(centred);
}

TEST_F(DataSentaku, CancelKeepsTheEarlierDatasetOnlyWhileItStillHoldsOne) {
    const std::string earlier = datasetFolder();
    // With an earlier dataset current and a stale list path, the cancel keeps the data path but
    // empties the list path.
    frameworkSettings().Sys.CurrentDataPath = earlier;
    frameworkSettings().Sys.SelectedListPath = "stale";
    EXPECT_EQ(launch([&](TDataSentakuBox& box) {
                  // With a current dataset, the cursor starts on the row whose folder matches it.
                  EXPECT_EQ(focusedRec(box), 3) << "the cursor starts on the current dataset";
                  box.ESC->click();
              }),
              2);
    EXPECT_EQ(frameworkSettings().Sys.CurrentDataPath, earlier);
    EXPECT_EQ(frameworkSettings().Sys.SelectedListPath, "");
    EXPECT_TRUE(messages().empty());

    // Removing the database leaves the earlier folder without a dataset. The cancel then warns
    // with kNoDataset but leaves the data path unchanged.
    std::filesystem::remove(datasetDb());
    // reject() cancels as ESC does, without going through the button.
    EXPECT_EQ(launch([&](TDataSentakuBox& box) { box.reject(); }), 2);
    EXPECT_EQ(messages(), (std::vector<std::string>{kNoDataset}));
    EXPECT_EQ(frameworkSettings().Sys.CurrentDataPath, earlier) << "left as it was";
}

TEST_F(DataSentaku, HeaderClicksSortAndTheSortIsKeptPerOperator) {
    launch([&](TDataSentakuBox& box) {
        QHeaderView* header = box.PerfectGrid1->horizontalHeader();
        // Emits the header's click signal directly. The first click on section 1 sorts ascending,
        // which is the order already shown, and the second click reverses it.
        header->sectionClicked(1);
        EXPECT_EQ(recs(box), (std::vector<int>{3, 4, 5, 6}));
        header->sectionClicked(1);
        EXPECT_EQ(recs(box), (std::vector<int>{6, 5, 4, 3})) << "コード descending";
        box.ESC->click();
    });
    // On close the sort is saved per operator in KENSAKUJYOKEN: section 1 descending is stored as
    // column 6 with type 1, under operator code 100000012 and list type 0.
    EXPECT_EQ(querySql(systemDb(),
                       "SELECT SORTCOL || '/' || SORTTYPE FROM KENSAKUJYOKEN "
                       "WHERE OPCODE=100000012 AND LISTTYPE=0"),
              "6/1");
    // The next launch opens in the stored order, so the saved sort is read back when the dialog
    // starts.
    launch([&](TDataSentakuBox& box) {
        EXPECT_EQ(recs(box), (std::vector<int>{6, 5, 4, 3})) << "the stored order";
        // Section 3 sorts by NENDO: record 6 (1), record 4 (2), then records 3 and 5, both 5, with
        // 3 before 5.
        box.PerfectGrid1->horizontalHeader()->sectionClicked(3);
        EXPECT_EQ(recs(box), (std::vector<int>{6, 4, 3, 5})) << "会計年度 ascending";
        box.ESC->click();
    });
}

// The list as a keyboard user works it: Tab leaves it for the buttons, Home
// and End go to the first and last dataset, the sort shows its arrow and
// keeps the chosen dataset chosen, the focus comes back to the list after
// 更新 (so that a code typed and Enter act on it), and a shared row that
// cannot be chosen says why on the hint line.
TEST_F(DataSentaku, TheListIsWorkedByTheKeyboard) {
    frameworkSettings().Sys.CurrentDataPath.clear();
    const int result = launch([&](TDataSentakuBox& box) {
        // Focus arrives asynchronously from the window system, so the test waits until the grid
        // owns it before sending keys.
        box.activateWindow();
        ASSERT_TRUE(test::waitFor([&] { return box.PerfectGrid1->hasFocus(); }));
        const auto* model = box.Model();
        // Column 0 shows record 3 as the five digits 00003, and the column is wide enough for all
        // five.
        EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "00003");
        EXPECT_GE(box.PerfectGrid1->columnWidth(0),
                  box.PerfectGrid1->fontMetrics().horizontalAdvance(QStringLiteral("00003")))
            << "five digits in sight";

        // End and Home go to the last row (record 6) and the first row (record 3) in the default
        // order.
        QTest::keyClick(box.PerfectGrid1, Qt::Key_End);
        EXPECT_EQ(focusedRec(box), 6);
        QTest::keyClick(box.PerfectGrid1, Qt::Key_Home);
        EXPECT_EQ(focusedRec(box), 3);
        QTest::keyClick(box.PerfectGrid1, Qt::Key_Tab);
        EXPECT_FALSE(box.PerfectGrid1->hasFocus()) << "Tab left the list";
        EXPECT_EQ(focusedRec(box), 3) << "and did not move the cursor";
        box.PerfectGrid1->setFocus();

        // The sort: its arrow on the column, the chosen dataset kept.
        focus(box, 5);
        QHeaderView* header = box.PerfectGrid1->horizontalHeader();
        // Record 5 moves to the last row in ascending order, and the cursor moves with it. The
        // current record is kept across a sort, not the row index.
        header->sectionClicked(3);
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), 3);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
        EXPECT_EQ(focusedRec(box), 5) << "re-sorting keeps the dataset chosen";
        header->sectionClicked(3);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        EXPECT_EQ(focusedRec(box), 5);
        EXPECT_TRUE(box.PerfectGrid1->hasFocus());

        // A shared dataset not received, with the transfer by hand: why not.
        EXPECT_FALSE(box.F12->isEnabled());
        // Row 5 is still current, and the hint line names 共有取得 as the reason it cannot be chosen;
        // the whole hint is printed if the check fails.
        EXPECT_NE(box.HintArea->toPlainText().indexOf(QStringLiteral("共有取得")), -1)
            << box.HintArea->toPlainText().toStdString();
        test::saveScreenshot(&box, QStringLiteral("data-sentaku-keyboard"));
        focus(box, 3);
        // The hint line and the grid's tooltip carry the same text.
        EXPECT_EQ(box.HintArea->toPlainText(), box.PerfectGrid1->toolTip());

        // 更新 (its question and progress window take the focus), then a code
        // typed and Enter choose a dataset.
        m_messages.answer(MsgResult::Yes);
        // Yes is queued before the click because the refresh first asks whether to go on.
        box.btnListUpdate->click();
        // The dialog's own focus (the window manager gives the window back
        // when the progress window goes).
        EXPECT_EQ(box.focusWidget(), box.PerfectGrid1) << "the focus is back on the list";
        // (the refresh empties the rows whose folders hold no dataset, which
        // this list then leaves out)
        box.PerfectGrid1->setCurrentIndex(box.Model()->index(box.Model()->rowCount() - 1, 2));
        // From the last row, typing 0012 finds record 3, whose DATACODE is 0012. The search box
        // hides itself when done, and waitFor polls for that.
        QTest::keyClicks(box.PerfectGrid1, "0012");
        ASSERT_TRUE(test::waitFor([&] { return !box.txtIncSerch->isVisible(); }));
        EXPECT_EQ(focusedRec(box), 3);
        QTest::keyClick(box.PerfectGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(frameworkSettings().Sys.CurrentDataPath, datasetFolder());
}

TEST_F(DataSentaku, TypingTheStartOfACodeFocusesTheNextRowWithIt) {
    // Records 3 and 6 now share code 0012, so where the search starts decides which one is found.
    runSql(systemDb(), "UPDATE DATALIST SET DATACODE='0012' WHERE REC=6");
    launch([&](TDataSentakuBox& box) {
        focus(box, 4);
        // Each search shows the txtIncSerch box at once and hides it later. The helper returns
        // whether the box hid in time, and callers ASSERT on it.
        auto searchFor = [&](const std::function<void()>& type) {
            type();
            EXPECT_TRUE(box.txtIncSerch->isVisible());
            return test::waitFor([&] { return !box.txtIncSerch->isVisible(); });
        };
        // From record 4 the search starts at the next row: 5 has 0050 and 6 has 0012, so record 6
        // is found before the list wraps.
        ASSERT_TRUE(searchFor([&] { QTest::keyClicks(box.PerfectGrid1, "0012"); }));
        EXPECT_EQ(focusedRec(box), 6) << "after the focused row first";
        // From record 6 nothing follows, so the search for 001 wraps to the top and finds record 3
        // first.
        ASSERT_TRUE(searchFor([&] { QTest::keyClicks(box.PerfectGrid1, "001"); }));
        EXPECT_EQ(focusedRec(box), 3) << "then from the top";
        test::saveScreenshot(&box, QStringLiteral("data-sentaku-search"));

        runSql(systemDb(), "UPDATE DATALIST SET DATACODE='山田01' WHERE REC=6");
        // The reload picks up record 6's new code 山田01 from the database.
        box.PerfectGrid1->horizontalHeader()->sectionClicked(0);  // reload
        focus(box, 3);
        ASSERT_TRUE(searchFor([&] {
            // A committed input-method string, as a Japanese IME delivers it, rather than key
            // presses.
            QInputMethodEvent japanese;
            japanese.setCommitString(QStringLiteral("山田"));
            QApplication::sendEvent(box.PerfectGrid1, &japanese);
        }));
        EXPECT_EQ(focusedRec(box), 6) << "typed in Japanese";
        ASSERT_TRUE(searchFor([&] {
            QInputMethodEvent outside;
            outside.setCommitString(QStringLiteral("😀"));
            QApplication::sendEvent(box.PerfectGrid1, &outside);
        }));
        EXPECT_EQ(focusedRec(box), 6) << "a text no code page 932 code holds finds nothing";
        // Ten digits are typed, and the box keeps only the first eight.
        QTest::keyClicks(box.PerfectGrid1, "0123456789");
        EXPECT_EQ(box.txtIncSerch->text(), "01234567") << "eight characters at most";
        box.ESC->click();
    });
    // None of the searches raised a message.
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataSentaku, ASharedDatasetIsSelectableWithTheAutomaticTransfer) {
    // With the automatic transfer on, the checkbox starts checked, F12 works on the shared row,
    // and the manual receive is disabled.
    frameworkSettings().AutoShareTransfer = true;
    const int result = launch([&](TDataSentakuBox& box) {
        EXPECT_TRUE(box.cboxKyoyuDataAuto->isChecked());
        focus(box, 5);
        EXPECT_TRUE(box.F12->isEnabled());
        EXPECT_FALSE(box.btnKyoyuDataDown->isEnabled()) << "no transfer by hand";
        box.F12->click();
    });
    EXPECT_EQ(result, 1);
    // The data path becomes row 5's local working folder, folder(5), and the list path becomes the
    // share path from PASNAME.
    EXPECT_EQ(frameworkSettings().Sys.CurrentDataPath, folder(5)) << "its local working folder";
    EXPECT_EQ(frameworkSettings().Sys.SelectedListPath, "//fs/share/yamada");
}

TEST_F(DataSentaku, ASharedDatasetIsReceivedAndSentBackByHand) {
    launch([&](TDataSentakuBox& box) {
        focus(box, 5);
        // The receive asks for confirmation first. Yes copies the share's database into folder(5)
        // and sets KYOYULOCK to 1 on the row.
        m_messages.answer(MsgResult::Yes);
        box.btnKyoyuDataDown->click();
        EXPECT_EQ(box.Model()->Rows()[std::size_t(box.CurrentRow())].KYOYULOCK, 1);
        EXPECT_TRUE(platform::fileExists(joinPath(folder(5), "hmacc.fdb")));
        EXPECT_TRUE(box.F12->isEnabled());
        EXPECT_TRUE(box.btnKyoyuDataUp->isEnabled());
        EXPECT_FALSE(box.btnKyoyuDataDown->isEnabled());
        test::saveScreenshot(&box, QStringLiteral("data-sentaku-received"));

        // Sending back clears KYOYULOCK, in the model and, as checked after closing, in DATALIST.
        m_messages.answer(MsgResult::Yes);
        box.btnKyoyuDataUp->click();
        EXPECT_EQ(box.Model()->Rows()[std::size_t(box.CurrentRow())].KYOYULOCK, 0);
        box.ESC->click();
    });
    EXPECT_EQ(querySql(systemDb(), "SELECT KYOYULOCK FROM DATALIST WHERE REC=5"), "0");
    const auto texts = messages();
    // The two confirmations appear in the order of the actions, the receive before the send.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "共有データの取得を行います。よろしいですか？");
    EXPECT_EQ(texts[1], "共有データの保管を行います。よろしいですか？");
}

TEST_F(DataSentaku, ARefusedReceiveLeavesTheLocalWorksMarks) {
    // Work on the local copy that was not sent back: kept by answering No,
    // it stays protected, and the next receive asks again.
    const std::string localDb = joinPath(folder(5), "hmacc.fdb");
    // Gives the local copy a changed SHOUGOU and SHARE_STATUS 2, against 1 in the share's file, to
    // stand for work that has not been sent back.
    test::copyDatasetDatabase(localDb);
    test::fillIndividualDataset(localDb);
    runSql(localDb, "UPDATE ACCDEF1 SET SHOUGOU='手元の変更';");
    writeInfo(folder(5), 1, 0);
    platform::IniFile local(joinPath(folder(5), "hmacc.ini"));
    local.update([&] { local.writeString("DATASTS", "SHARE_STATUS", "2"); });
    launch(
        [&](TDataSentakuBox& box) {
            focus(box, 5);
            // Two receives, each answered Yes to the confirmation and No to the question about
            // unsent changes. The question comes both times, and No leaves the local database and
            // its SHARE_STATUS as they were.
            for (int pass = 0; pass < 2; ++pass) {
                m_messages.answer(MsgResult::Yes);
                m_messages.answer(MsgResult::No);
                box.btnKyoyuDataDown->click();
            }
            box.ESC->click();
        },
        "SyoriType=3");
    int asked = 0;
    for (const std::string& text : messages()) {
        asked += text.find("共有保管されていない変更が残っています") != std::string::npos;
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(querySql(localDb, "SELECT SHOUGOU FROM ACCDEF1"), "手元の変更");
    EXPECT_EQ(platform::IniFile(joinPath(folder(5), "hmacc.ini"))
                  .readInteger("DATASTS", "SHARE_STATUS", -1),
              2);
    // The share's information file keeps SHARE_STATUS 1.
    EXPECT_EQ(platform::IniFile(joinPath(m_share, "hmacc.ini"))
                  .readInteger("DATASTS", "SHARE_STATUS", -1),
              1);
}

TEST_F(DataSentaku, AnEmptyAreaTakesADatasetOfAShare) {
    // Only SyoriType is given, without the wizard's type and version filter, so empty row 7 is
    // listed and can take a share's dataset.
    const char* params = "SyoriType=3";
    bool openUnderTheChooser = false;
    const int result = launch(
        [&](TDataSentakuBox& box) {
            // Two clicks on section 1 give descending code order; this sort is the one found
            // stored after closing.
            box.PerfectGrid1->horizontalHeader()->sectionClicked(1);
            box.PerfectGrid1->horizontalHeader()->sectionClicked(1);  // コード descending
            focus(box, 7);
            ASSERT_TRUE(box.btnKyoyuDataDown->isEnabled());
            // The share chooser lists the one share dataset, row 5's path in column 3, and OK
            // takes it for row 7.
            test::onNextModal([&](QWidget* window) {
                EXPECT_EQ(window->windowTitle(), "共有データの選択");
                // Hiding the dialog would end its modal loop: it stays open.
                openUnderTheChooser = box.isVisible();
                auto* grid = window->findChild<QTableWidget*>("grdShare");
                ASSERT_NE(grid, nullptr);
                ASSERT_EQ(grid->rowCount(), 1);
                EXPECT_EQ(grid->item(0, 3)->text(), "//fs/share/yamada");
                test::saveScreenshot(window, QStringLiteral("server-sentaku"));
                window->findChild<QPushButton*>("btnOK")->click();
            });
            box.btnKyoyuDataDown->click();
            // Row 7 now points at the share, flagged NETDRIVE and received (KYOYULOCK 1), and the
            // dialog is again the active modal window.
            const int row = rowOf(box, 7);
            ASSERT_GE(row, 0);
            const auto& rec = box.Model()->Rows()[std::size_t(row)];
            EXPECT_EQ(rec.NETDRIVE, 1);
            EXPECT_EQ(rec.PASNAME, "//fs/share/yamada");
            EXPECT_EQ(rec.KYOYULOCK, 1);
            EXPECT_EQ(QApplication::activeModalWidget(), &box);
            box.ESC->click();
        },
        params);
    EXPECT_TRUE(openUnderTheChooser) << "the dialog was hidden, which ends its modal loop";
    EXPECT_EQ(result, 2);
    EXPECT_EQ(querySql(systemDb(),
                       "SELECT SORTCOL || '/' || SORTTYPE FROM KENSAKUJYOKEN "
                       "WHERE OPCODE=100000012 AND LISTTYPE=0"),
              "6/1")
        << "the closing steps ran";
    // The share path is also kept as ZenkaiDrive in the system definition, and the dataset's
    // database is copied into row 7's folder.
    EXPECT_EQ(m_dm->SysDef().ZenkaiDrive, "//fs/share/yamada");
    EXPECT_EQ(querySql(systemDb(), "SELECT PASNAME FROM DATALIST WHERE REC=7"),
              "//fs/share/yamada");
    EXPECT_TRUE(platform::fileExists(joinPath(folder(7), "hmacc.fdb")));
}

TEST_F(DataSentaku, DamageFoundInOneDatasetMarksNoOther) {
    // While the dialog is open a verification finds row 4's dataset damaged;
    // row 3's dataset is healthy and merely in use.
    const std::string damagedFolder = folder(4);
    // The hook reports row 4's folder as damaged (0) and any other folder as fine (1).
    m_dm->DataCheckHook = [&](const std::string&, const std::string& checked, int) {
        return checked == damagedFolder ? 0 : 1;
    };
    writeInfo(datasetFolder(), 2, 100000015);
    launch([&](TDataSentakuBox& box) {
        // Calls the hook through the data module, as a verification would while the dialog is
        // open; row 3's DATA_STATUS must stay 0 afterwards.
        EXPECT_EQ(m_dm->CallDataCheckHook({}, damagedFolder, 1, 1), 0);
        focus(box, 3);
        // F12 on row 3 is refused because the dataset is in use, which leaves it selectable again
        // later.
        box.F12->click();
        const auto& rec = box.Model()->Rows()[std::size_t(box.CurrentRow())];
        EXPECT_EQ(rec.DATA_STATUS, 0) << "refused, not damaged";
        EXPECT_TRUE(box.F12->isEnabled());
        EXPECT_TRUE(box.isVisible());
        box.ESC->click();
    });
    // COALESCE maps a DATA_STATUS that was never set to 0.
    EXPECT_EQ(querySql(systemDb(), "SELECT COALESCE(DATA_STATUS, 0) FROM DATALIST WHERE REC=3"),
              "0");
}

TEST_F(DataSentaku, TheDetailInformationAndTheRefreshWriteOnlyWhatTheyChange) {
    // A name longer than the dataset's 40 bytes.
    const QString longName = QStringLiteral("山田商店　二〇二三年分の確定申告用の控えのデータ");
    launch([&](TDataSentakuBox& box) {
        EXPECT_EQ(box.FKeys[0]->text(), "F1:ヘルプ");
        EXPECT_EQ(box.FKeys[7]->text(), "F8:印刷");
        focus(box, 3);
        // Another installation writes the row while the list is shown.
        runSql(systemDb(), "UPDATE DATALIST SET TANTOU=7, YOBI1='他の端末' WHERE REC=3;");
        test::onNextModal([&](QWidget* window) {
            auto* info = qobject_cast<TDataSyosaiInfoBox*>(window);
            ASSERT_NE(info, nullptr);
            // The name is longer than the dataset's field, so what is stored is cut.
            info->txtListName->setText(longName);
            info->btnOK->click();
        });
        box.btnDataInfo->click();
        // YOBI2 is changed just before the refresh, and the refresh leaves it too.
        runSql(systemDb(), "UPDATE DATALIST SET YOBI2='更新の前' WHERE REC=3;");
        m_messages.answer(MsgResult::Yes);
        box.btnListUpdate->click();
        const int row = rowOf(box, 3);
        ASSERT_GE(row, 0);
        // The list shows the name as stored in DATALIST, which is the cut name.
        EXPECT_EQ(box.Model()->Rows()[std::size_t(row)].ShownName,
                  querySql(systemDb(), "SELECT ENTTEXT FROM DATALIST WHERE REC=3"));
        box.ESC->click();
    });
    // The stored name is a leading part of the long name, and the same cut text lands in ACCDEF1,
    // DATALIST and the information file.
    const std::string stored = querySql(datasetDb(), "SELECT ENTTEXT FROM ACCDEF1");
    EXPECT_NE(stored, longName.toStdString());
    EXPECT_TRUE(longName.startsWith(QString::fromStdString(stored)));
    EXPECT_EQ(querySql(systemDb(), "SELECT ENTTEXT FROM DATALIST WHERE REC=3"), stored);
    EXPECT_EQ(platform::IniFile(joinPath(datasetFolder(), "hmacc.ini"))
                  .readString("DATAINFO", "DATALISTNAME", ""),
              stored);
    // Both values from the other installation survive, so only changed fields are written.
    EXPECT_EQ(querySql(systemDb(), "SELECT YOBI1 || '/' || YOBI2 FROM DATALIST WHERE REC=3"),
              "他の端末/更新の前");
}

TEST_F(DataSentaku, RefreshEmptiesTheRowOfAVanishedDataset) {
    // Row 4's folder now exists with an information file but no database, so the refresh finds no
    // dataset there.
    platform::makeFolder(folder(4));
    writeInfo(folder(4), 1, 0);
    launch(
        [&](TDataSentakuBox& box) {
            m_messages.answer(MsgResult::Yes);
            box.btnListUpdate->click();
            const int row = rowOf(box, 4);
            ASSERT_GE(row, 0);
            // Row 4's name is emptied while row 3 keeps its own.
            EXPECT_EQ(box.Model()->Rows()[std::size_t(row)].ShownName, "");
            EXPECT_EQ(box.Model()->Rows()[std::size_t(rowOf(box, 3))].ShownName, "山田商店 2023");
            box.ESC->click();
        },
        "SyoriType=3");
    // The emptied row has ENTTEXT blank and NENDO 1, and its information file is removed.
    EXPECT_EQ(querySql(systemDb(), "SELECT ENTTEXT || '/' || NENDO FROM DATALIST WHERE REC=4"),
              "/1");
    EXPECT_FALSE(platform::fileExists(joinPath(folder(4), "hmacc.ini")));
    EXPECT_EQ(querySql(systemDb(), "SELECT SHOUGOU FROM DATALIST WHERE REC=3"), "山田商店");
}

TEST_F(DataSentaku, TheDetailInformationRenamesAndClearsTheOperatorsOwnState) {
    // In use by this test's own operator, code 100000012, so the detail box offers to clear the
    // state.
    writeInfo(datasetFolder(), 2, 100000012);
    launch([&](TDataSentakuBox& box) {
        focus(box, 3);
        test::onNextModal([&](QWidget* window) {
            auto* info = qobject_cast<TDataSyosaiInfoBox*>(window);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->lblStatus->text(), "使用中");
            EXPECT_TRUE(info->cboxStatusClear->isVisible()) << "the operator's own state";
            EXPECT_TRUE(info->btnOK->isVisible());
            EXPECT_EQ(info->lblDataKbn->text(), "個人(一般)");
            // BUMON 1 with BUMONCNT 2 shows as two departments for profit and loss only, and
            // SIWAKE 1234 shows as 1234件.
            EXPECT_EQ(info->lblBumonKanri->text(), "損益のみに2部門設定");
            EXPECT_EQ(info->lblSitenKanri->text(), "設定なし");
            EXPECT_EQ(info->lblSiwakeKensu->text(), "1234件");
            EXPECT_TRUE(info->F7->isEnabled());
            test::saveScreenshot(info, QStringLiteral("data-syosai-info"));
            // A full-width plus a half-width space counts as empty. The Yes answers whether to use
            // the company name, which puts SHOUGOU 山田商店 in the field and keeps the box open.
            info->txtListName->setText(QStringLiteral("　 "));
            m_messages.answer(MsgResult::Yes);
            info->btnOK->click();
            EXPECT_TRUE(info->isVisible()) << "an empty name is not taken";
            EXPECT_EQ(info->txtListName->text(), "山田商店");
            info->txtListName->setText(QStringLiteral("山田商店　二〇二三年分"));
            info->cboxStatusClear->setChecked(true);
            info->btnOK->click();
        });
        box.btnDataInfo->click();
        // After the state is cleared, F12 works on the row.
        EXPECT_TRUE(box.F12->isEnabled());
        box.ESC->click();
    });
    EXPECT_EQ(messages().front(), "データリスト名が入力されていません。会社名を設定しますか？");
    EXPECT_EQ(infoStatus(datasetFolder()), 1) << "the state was cleared";
    // The name is written only for an accepted state: the state box was still
    // 使用中 when OK was read, so the dataset keeps its name.
    EXPECT_EQ(querySql(datasetDb(), "SELECT ENTTEXT FROM ACCDEF1"), "山田商店 2023");
}

TEST_F(DataSentaku, TheDetailInformationWritesTheNameAndLockOfAClosedDataset) {
    launch([&](TDataSentakuBox& box) {
        focus(box, 3);
        test::onNextModal([&](QWidget* window) {
            auto* info = qobject_cast<TDataSyosaiInfoBox*>(window);
            ASSERT_NE(info, nullptr);
            // STATUS 1 from SetUp means the dataset is not in use, so there is nothing to clear.
            EXPECT_FALSE(info->cboxStatusClear->isVisible());
            info->txtListName->setText(QStringLiteral("山田商店　二〇二三年分"));
            // The update lock is written as DATALOCK in ACCDEF1 and as UPDATE_LOCK in DATALIST,
            // both 1.
            info->cboxDataUpdateLock->setChecked(true);
            info->btnOK->click();
        });
        box.btnDataInfo->click();
        // The list row shows the new name without a refresh.
        EXPECT_EQ(box.Model()->Rows()[std::size_t(box.CurrentRow())].ShownName,
                  "山田商店　二〇二三年分");
        box.ESC->click();
    });
    EXPECT_EQ(querySql(datasetDb(), "SELECT ENTTEXT || '/' || DATALOCK FROM ACCDEF1"),
              "山田商店　二〇二三年分/1");
    EXPECT_EQ(
        querySql(systemDb(), "SELECT ENTTEXT || '/' || UPDATE_LOCK FROM DATALIST WHERE REC=3"),
        "山田商店　二〇二三年分/1");
    EXPECT_EQ(platform::IniFile(joinPath(datasetFolder(), "hmacc.ini"))
                  .readString("DATAINFO", "DATALISTNAME", ""),
              "山田商店　二〇二三年分");
}

TEST_F(DataSentaku, AnotherOperatorsStateIsNotClearedByAnOrdinaryOperator) {
    // In use by login 15, another operator: the clear box is hidden but OK is still offered.
    writeInfo(datasetFolder(), 2, 100000015);
    launch([&](TDataSentakuBox& box) {
        focus(box, 3);
        test::onNextModal([&](QWidget* window) {
            auto* info = qobject_cast<TDataSyosaiInfoBox*>(window);
            ASSERT_NE(info, nullptr);
            EXPECT_FALSE(info->cboxStatusClear->isVisible());
            EXPECT_TRUE(info->btnOK->isVisible());
            info->txtListName->setText(QStringLiteral("別の名前"));
            info->btnOK->click();
        });
        box.btnDataInfo->click();
        box.ESC->click();
    });
    // OK changes nothing here: the state stays 2 and the name is not written.
    EXPECT_EQ(infoStatus(datasetFolder()), 2);
    EXPECT_EQ(querySql(datasetDb(), "SELECT ENTTEXT FROM ACCDEF1"), "山田商店 2023");
}

TEST_F(DataSentaku, TheRebuildRunsInTheBackgroundAndKeepsTheDatasetOnFailure) {
    // The database's bytes before the rebuild, compared after it fails.
    const auto original = platform::readFileBytes(datasetDb());
    launch([&](TDataSentakuBox& box) {
        focus(box, 3);
        // An injected failure after the restore has replaced the database: the
        // safety copy goes back.
        box.PrepareInfoBox = [&](TDataSyosaiInfoBox& info) {
            info.PrepareRebuild = [&](TDataRebuild& work) {
                work.WorkerStep = [&](const std::string& step) {
                    // At the restore step the database is overwritten with junk and an exception
                    // is thrown, as if the work died after the replace.
                    if (step == "restore") {
                        platform::writeFileAtomically(datasetDb(), "half a database");
                        throw std::runtime_error("engine work killed");
                    }
                };
            };
        };
        test::onNextModal([&](QWidget* window) {
            auto* info = qobject_cast<TDataSyosaiInfoBox*>(window);
            ASSERT_NE(info, nullptr);
            m_messages.answer(MsgResult::Yes);
            // After Yes, F7 starts the rebuild. The box stays open when it fails, and ClearDamage
            // reports false.
            info->F7->click();
            EXPECT_TRUE(info->isVisible());
            EXPECT_FALSE(info->ClearDamage());
            info->btnCancel->click();
        });
        box.btnDataInfo->click();
        box.ESC->click();
    });
    // The database is byte for byte the original, and no hmacc.fd_ is left in the folder.
    EXPECT_TRUE(platform::readFileBytes(datasetDb()) == original);
    EXPECT_FALSE(platform::fileExists(joinPath(datasetFolder(), "hmacc.fd_")));
    const auto texts = messages();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "データ再構築の処理に失敗しました。"),
              texts.end());
    EXPECT_EQ(querySql(datasetDb(), "SELECT SHOUGOU FROM ACCDEF1"), "山田商店");
}

}  // namespace

namespace {

// Client/server: the installation lives in the data folder of the project's
// Firebird server on loopback, which the dialog reaches only through it.
class DataSentakuServer : public test::DataModuleServerTest {
protected:
    DataSentakuServer() : DataModuleServerTest("sentaku") {}

    void SetUp() override {
        DataModuleServerTest::SetUp();
        // Returns when the base SetUp failed fatally, so gtest skips the body instead of running
        // it on a half-prepared server.
        if (HasFatalFailure()) {
            return;
        }
        frameworkSettings().Sys.CurrentDataPath.clear();
        // A single list row for the dataset, written through remote(), the server's path to the
        // system database.
        runSql(remote(systemDb()),
               "INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, DATATYPE, CODETYPE, NENDO, "
               "PASNAME, VER_MAJOR, VER_MINOR1, VER_TEXT, DATACODE) VALUES (1, 10000, "
               "'山田商店 2023', '山田商店', 2, 1, 5, '" +
                   datasetFolder() + "', 10, 2, '10.2', '0012');");
        db::Database system;
        test::connect(system, remote(systemDb()));
        // Two operators in group 10000, logins 12 and 15, so the lock tests can switch between
        // them with actAs.
        test::addOperator(system, 10000, 12, "経理 太郎", "pw-12");
        test::addOperator(system, 10000, 15, "経理 花子", "pw-15");
        system.disconnect();
        // The dialog asks the server's file routines, which answer the
        // attachment of a logon only.
        logOn();
        TDataSentakuBox::Register(m_launcher, *m_dm);
    }
    // Sets both the login and the operator code, which is 100000000 plus the login: login 12 gives
    // 100000012.
    void actAs(int login) {
        auto& s = frameworkSettings().Sys;
        s.LoginCode = login;
        s.OperatorCode = 100000000 + login;
    }
    // The same as the stand-alone launch, always with the wizard's parameters.
    int launch(const std::function<void(TDataSentakuBox&)>& act) {
        test::onNextModal([&](QWidget* window) {
            auto* box = qobject_cast<TDataSentakuBox*>(window);
            ASSERT_NE(box, nullptr);
            act(*box);
        });
        return m_launcher.LaunchProcess("HmDataSenkaku", 1, kWizardParams);
    }
    // Emits the grid's clicked signal on row 0's lock column, the fixture's one dataset, as a
    // mouse click on the lock icon would.
    static void clickLock(TDataSentakuBox& box) {
        emit box.PerfectGrid1->clicked(box.Model()->index(0, TDataSentakuGridModel::colLockIcon));
    }

    TProcessLauncher m_launcher;
};

TEST_F(DataSentakuServer, ALockKeepsEverybodyOutAndOnlyItsOperatorLiftsIt) {
    launch([&](TDataSentakuBox& box) {
        EXPECT_EQ(box.windowTitle(), "データ選択（サーバー）");
        EXPECT_TRUE(box.pnlDataMan->isVisible());
        EXPECT_FALSE(box.cboxKyoyuDataAuto->isVisible());
        EXPECT_FALSE(box.btnKyoyuDataDown->isVisible());
        // The first open creates the standard data places: the combo lists one, while DATAPLACEMAN
        // holds 100 rows afterwards.
        EXPECT_EQ(box.cmbDataMan->count(), 1) << "the standard place of the 100 made";
        EXPECT_EQ(box.PerfectGrid1->columnWidth(TDataSentakuGridModel::colLockIcon), 32);
        EXPECT_EQ(box.Model()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), "鍵");
        // The click locks the row for the current login, 12, and F12 then refuses the locked
        // dataset even to its own operator.
        clickLock(box);
        EXPECT_EQ(box.Model()->Rows()[0].DATALOCK, 12);
        test::saveScreenshot(&box, QStringLiteral("data-sentaku-server"));
        box.F12->click();
        EXPECT_TRUE(box.isVisible()) << "a locked dataset is taken by nobody";
        box.ESC->click();
    });
    EXPECT_EQ(querySql(remote(systemDb()), "SELECT DATALOCK FROM DATALIST WHERE REC=1"), "12");
    EXPECT_EQ(querySql(remote(systemDb()), "SELECT COUNT(*) FROM DATAPLACEMAN"), "100");

    actAs(15);
    // Emptied so that message 0 belongs to login 15's attempt.
    m_messages.clear();
    launch([&](TDataSentakuBox& box) {
        // Login 15's click on login 12's lock is refused with the lock-state message, and DATALOCK
        // stays 12.
        clickLock(box);
        EXPECT_EQ(box.Model()->Rows()[0].DATALOCK, 12);
        box.ESC->click();
    });
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_EQ(m_messages.shown()[0].caption, "ロックデータの状態");
    EXPECT_NE(m_messages.shown()[0].text.find(
                  "このデータは違うオペレータによりロックされているため解除は行えません。"),
              std::string::npos);

    actAs(12);
    const int result = launch([&](TDataSentakuBox& box) {
        // Back as login 12, the click lifts the lock to 0 and F12 then chooses the dataset.
        clickLock(box);
        EXPECT_EQ(box.Model()->Rows()[0].DATALOCK, 0);
        box.F12->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(frameworkSettings().Sys.CurrentDataPath, datasetFolder());
    EXPECT_EQ(querySql(remote(systemDb()), "SELECT DATALOCK FROM DATALIST WHERE REC=1"), "0");
}

TEST_F(DataSentakuServer, ALockTakenMeanwhileIsNamedAndNotTakenOver) {
    launch([&](TDataSentakuBox& box) {
        // Operator 15 locks and renames the dataset after the list was loaded.
        runSql(remote(systemDb()),
               "UPDATE DATALIST SET DATALOCK=15, ENTTEXT='花子の名前' WHERE REC=1;");
        // The click reads the row afresh: the model shows 15's lock and the new name, the message
        // names 経理 花子, and nothing is written.
        clickLock(box);
        EXPECT_EQ(box.Model()->Rows()[0].DATALOCK, 15);
        EXPECT_EQ(box.Model()->Rows()[0].ShownName, "花子の名前");
        box.ESC->click();
    });
    EXPECT_EQ(
        querySql(remote(systemDb()), "SELECT DATALOCK || '/' || ENTTEXT FROM DATALIST WHERE REC=1"),
        "15/花子の名前");
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_EQ(m_messages.shown()[0].caption, "ロックデータの状態");
    EXPECT_NE(m_messages.shown()[0].text.find("経理 花子"), std::string::npos);
    EXPECT_NE(m_messages.shown()[0].text.find("ロックされたため、ロックは行えません。"),
              std::string::npos);

    // Lifted meanwhile by its operator: the click locks it for this one, and
    // writes nothing else of the row.
    runSql(remote(systemDb()), "UPDATE DATALIST SET DATALOCK=0 WHERE REC=1;");
    launch([&](TDataSentakuBox& box) {
        // The name changes again after the list is loaded. The click writes only DATALOCK, so
        // ENTTEXT keeps the other change.
        runSql(remote(systemDb()), "UPDATE DATALIST SET ENTTEXT='また変えた' WHERE REC=1;");
        clickLock(box);
        EXPECT_EQ(box.Model()->Rows()[0].DATALOCK, 12);
        box.ESC->click();
    });
    EXPECT_EQ(
        querySql(remote(systemDb()), "SELECT DATALOCK || '/' || ENTTEXT FROM DATALIST WHERE REC=1"),
        "12/また変えた");
}

// A dataset whose tables are not the ones this program knows (its version
// table is gone): every action that reads its information reports the
// database error and the dialog stays usable.
TEST_F(DataSentakuServer, ADatasetWithUnknownTablesLeavesTheDialogUsable) {
    // Dropping ACCVERSION leaves the dataset with a table set the program does not know.
    runSql(remote(datasetDb()), "DROP TABLE ACCVERSION;");
    // The dataset is also the current one, so the cancel checks it again and reports the error as
    // well.
    frameworkSettings().Sys.CurrentDataPath = datasetFolder();
    const int result = launch([&](TDataSentakuBox& box) {
        clickLock(box);
        test::onNextModal([](QWidget* window) {
            auto* info = qobject_cast<TDataSyosaiInfoBox*>(window);
            ASSERT_NE(info, nullptr);
            info->btnCancel->click();
        });
        box.btnDataInfo->click();
        m_messages.answer(MsgResult::Yes);
        box.btnListUpdate->click();
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(box.btnListUpdate->isEnabled());
        box.ESC->click();
    });
    EXPECT_EQ(result, 2);
    int reported = 0;
    for (const std::string& text : messages()) {
        // Counts messages that begin with the basic-information failure text and contain the
        // number 335544569, one per action.
        reported += text.starts_with("基本情報の取得に失敗しました。") &&
                    text.find("335544569") != std::string::npos;
    }
    EXPECT_EQ(reported, 4) << "the lock, the information, the refresh and the cancel";
    // After the errors the dataset's connection is closed and no lock was taken.
    EXPECT_FALSE(m_dm->IBDatabaseDAT().connected()) << "the dataset is not left open";
    EXPECT_EQ(querySql(remote(systemDb()), "SELECT DATALOCK FROM DATALIST WHERE REC=1"), "0");
}

TEST_F(DataSentakuServer, TheRefreshNumbersTheRowsAboveTheRegularOnesAgain) {
    // Records 125 and 130 sit above the regular rows, and 130 has a child row. The refresh
    // renumbers them 121 and 122 in record order, and the child row follows its parent's new
    // number.
    runSql(remote(systemDb()),
           "INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, PASNAME) VALUES (125, 10000, '', "
           "'/nowhere/a');"
           "INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, PASNAME) VALUES (130, 10000, '', "
           "'/nowhere/b');"
           "INSERT INTO CHILD_DATALIST (REC, ROWNO, GROUPID, PASNAME) VALUES (130, 1, 10000, "
           "'/nowhere/b/k');");
    launch([&](TDataSentakuBox& box) {
        m_messages.answer(MsgResult::Yes);
        box.btnListUpdate->click();
        box.ESC->click();
    });
    EXPECT_EQ(querySql(remote(systemDb()),
                       "SELECT LIST(REC || ':' || PASNAME) FROM "
                       "(SELECT * FROM DATALIST WHERE REC>1 ORDER BY REC)"),
              "121:/nowhere/a,122:/nowhere/b");
    EXPECT_EQ(querySql(remote(systemDb()), "SELECT REC FROM CHILD_DATALIST"), "122");
}

TEST_F(DataSentakuServer, TheRebuildLocksOnlyTheRowOfItsDataPlace) {
    // Data place 1 lists the dataset as its row 1; the main list's row 1 is
    // another operator's business.
    runSql(remote(systemDb()),
           "INSERT INTO DATALIST_EX (DATAPLACEREC, REC, GROUPID, ENTTEXT, PASNAME) VALUES "
           "(1, 1, 10000, '置き場の山田', '" +
               datasetFolder() +
               "');"
               "INSERT INTO DATALIST_EX (DATAPLACEREC, REC, GROUPID, ENTTEXT, PASNAME) VALUES "
               "(1, 1, 20000, '他のグループ', '/elsewhere');");
    // Selects data place 1 for the rebuild, and it is set back to 0 at the end.
    frameworkSettings().ServerDataPlace = 1;
    // One string with the main list's locks as M and each data place row's lock as P with its
    // group, sorted so the order is fixed.
    const auto locks = [&] {
        return querySql(remote(systemDb()),
                        "SELECT LIST(L) FROM (SELECT 'M' || DATALOCK AS L FROM DATALIST UNION ALL "
                        "SELECT 'P' || GROUPID || '=' || DATALOCK FROM DATALIST_EX "
                        "ORDER BY 1)");
    };
    // Runs the rebuild directly, without the dialog; the step hook records the locks during the
    // backup step.
    TDataInfomation info(1);
    TDataRebuild work(*m_dm, info);
    std::string during;
    work.WorkerStep = [&](const std::string& step) {
        if (step == "backup") {
            during = locks();
        }
    };
    TDataListRec row;
    row.REC = 1;
    row.PASNAME = datasetFolder();
    EXPECT_TRUE(work.Run(row, datasetFolder()));
    // During the work only group 10000's row in data place 1 is locked by login 12; the main
    // list's row 1 and the other group's row stay 0, and all of them are 0 afterwards.
    EXPECT_EQ(during, "M0,P10000=12,P20000=0");
    EXPECT_EQ(locks(), "M0,P10000=0,P20000=0");
    frameworkSettings().ServerDataPlace = 0;
}

}  // namespace
