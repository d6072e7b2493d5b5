// The program as the wizard, in this process and offscreen: the entry's
// refusals, the command line, the window built in its order, the logon at
// the first showing against the sample installation, and the ways out with
// their result codes.

#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <QTableView>
#include <QTableWidget>
#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "app/TCommandLineExport.h"
#include "app/TForm1.h"
#include "app/TIntermediateFileSummary.h"
#include "app/TLaunchArguments.h"
#include "app/TSchedulePreview.h"
#include "app/TSchedulePrint.h"
#include "app/TScheduleTableModel.h"
#include "app/TWizardApplication.h"
#include "app/TWizardSummary.h"
#include "controls/TFindingsView.h"
#include "controls/TMessageBox2.h"
#include "controls/TSaveDialog.h"
#include "controls/TxAnimeProgressDialog.h"
#include "controls/TxWizard.h"
#include "depreciation/TACCINF.h"
#include "depreciation/Wareki.h"
#include "dialogs/IProcessForm.h"
#include "dialogs/TDataSentakuBox.h"
#include "dialogs/TDataSentakuGridModel.h"
#include "dialogs/TProcessLauncher.h"
#include "export/TComDataExport.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniFile.h"
#include "platform/MessageDialog.h"
#include "platform/NamedMutex.h"
#include "platform/Paths.h"
#include "tests/app/TestInstallation.h"
#include "tests/app/WizardRoad.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TcpRelay.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetTestSupport.h"
#include "tools/TSampleCatalogue.h"

using namespace rendo;
using platform::MsgResult;
using test::bytesOf;
using test::datasetFolder;
using test::kProgram;
using test::rowsOf;
using test::TScriptedSelection;
using test::Wizard;
using test::WizardRoad;
using test::WizardServer;

namespace {

TEST(LaunchArguments, TheOneArgumentOfTheParent) {
    struct Case {
        std::vector<std::string> arguments;
        bool refused;
        bool fromParent;
        std::uint32_t window, message, word;
        std::string file;
    };
    const std::vector<Case> cases{
        {{}, false, false, 0, 0, 0, ""},
        {{"4194311,32868,3,/home/keiri/st14.xml"},
         false,
         true,
         4194311,
         32868,
         3,
         "/home/keiri/st14.xml"},
        // A comma in a folder or file name belongs to the path.
        {{"4194311,32868,3,/home/keiri/山田,太郎/st14,2024.xml"},
         false,
         true,
         4194311,
         32868,
         3,
         "/home/keiri/山田,太郎/st14,2024.xml"},
        {{"4194311,32868,3"}, false, true, 4194311, 32868, 3, ""},  // three values: no file
        {{"-2,1,2,f"}, false, true, 0xFFFFFFFEu, 1, 2, "f"},        // a signed handle
        {{"4194311,32868,3,/a b.xml", "extra"}, true, false, 0, 0, 0, ""},
        {{"0x400007,32868,3,f"}, true, false, 0, 0, 0, ""},  // not decimal
        {{"4194311,,3,f"}, true, false, 0, 0, 0, ""},        // an empty value
        {{"4194311"}, true, false, 0, 0, 0, ""},             // values missing
        {{"99999999999,1,2,f"}, true, false, 0, 0, 0, ""},   // beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const TLaunchArguments a = TLaunchArguments::Parse(c.arguments);
        EXPECT_EQ(a.refused, c.refused);
        EXPECT_EQ(a.fromParent, c.fromParent);
        EXPECT_EQ(a.parentWindow, c.window);
        EXPECT_EQ(a.message, c.message);
        EXPECT_EQ(a.word, c.word);
        EXPECT_EQ(a.outputFile, c.file);
    }
}

TEST_F(Wizard, OtherProgramsRunningKeepItFromStarting) {
    struct Case {
        const char* mutex;
        const char* message;
    };
    const std::vector<Case> cases{
        {"MARANTO000", "Corvale財務が起動しています。同時に起動することは出来ません。"},
        {"MARANTO_TOOLS", "Corvale財務ツールが起動しています。同時に起動することは出来ません。"},
        {"SORANIS_RENDO", "アプリケーションは既に起動しています。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mutex);
        m_messages.clear();
        platform::NamedMutex held;
        ASSERT_TRUE(held.Create(c.mutex));
        EXPECT_EQ(TWizardApplication::Run({}, kProgram), TForm1::kNotCompleted);
        EXPECT_EQ(m_messages.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(m_messages.shown().front().type, platform::MsgType::Information);
    }
    EXPECT_FALSE(platform::NamedMutex::Exists("SORANIS_RENDO")) << "released when it ends";
}

TEST_F(Wizard, BadCommandLinesAndAMissingApplicationFileEndIt) {
    const std::string refused = TLaunchArguments::kRefusedMessage;
    struct Case {
        std::vector<std::string> arguments;
        std::string program;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"1,2,3,/a", "b.xml"}, kProgram, refused},
        {{"window,1,2,/a.xml"}, kProgram, refused},
        {{}, m_dir.file("soranis-rendo"), "AppInfo.ini"},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        EXPECT_EQ(TWizardApplication::Run(c.arguments, c.program), TForm1::kNotCompleted);
        ASSERT_EQ(m_messages.texts().size(), 1u);
        EXPECT_NE(m_messages.texts().front().find(c.message), std::string::npos)
            << m_messages.texts().front();
        EXPECT_EQ(m_messages.shown().front().type, platform::MsgType::Error);
    }
}

// The wizard checks the installed product as the command line does: a
// registry file that is not there is named, not taken for an old product.
TEST_F(Wizard, AMissingRegistryFileIsNamedRatherThanTakenForAnOldProduct) {
    const std::string missing = m_dir.file("no-such-hklm.ini");
    test::ScopedEnv registry("RENDO_REGISTRY", missing);
    EXPECT_EQ(TWizardApplication::Run({}, kProgram), TForm1::kNotCompleted);
    ASSERT_EQ(m_messages.texts().size(), 1u);
    EXPECT_NE(m_messages.texts().front().find("レジストリファイル " + missing + " がありません。"),
              std::string::npos)
        << m_messages.texts().front();
}

TEST_F(Wizard, ALogonThatIsCancelledEndsItNotCompleted) {
    test::onNextModal([](QWidget* logon) { logon->findChild<QPushButton*>("CancelBtn")->click(); },
                      30000);
    EXPECT_EQ(TWizardApplication::Run({}, kProgram), TForm1::kNotCompleted);
    EXPECT_TRUE(m_messages.texts().empty()) << "ends without a message";
}

TEST_F(Wizard, ItShowsItsPagesAndCancelEndsItCancelled) {
    logOnWhenAsked("12", "tanto");
    QStringList pages;
    QString caption;
    QString intro;
    whenWizardShown([&](TForm1* form) {
        caption = form->windowTitle();
        pages = form->Wizard1()->Pages();
        intro = form->findChild<QPlainTextEdit*>("Memo1a")->toPlainText();
        EXPECT_EQ(form->size(), QSize(677, 439));
        EXPECT_EQ(platform::frameworkSettings().Sys.OperatorCode, 100000012);
        // Each page as it first looks (leaving page2 and page4 has its checks).
        for (int i = 0; i < pages.size(); ++i) {
            form->Wizard1()->SetPageIndex(i);
            test::saveScreenshot(form, QStringLiteral("wizard-") + pages[i]);
        }
        m_messages.answer(MsgResult::No);
        m_messages.answer(MsgResult::Yes);
        form->findChild<QPushButton*>("btnCancel")->click();  // answered No: stays
        EXPECT_TRUE(form->isVisible());
        form->findChild<QPushButton*>("btnCancel")->click();
    });
    const int result = TWizardApplication::Run({}, kProgram);
    EXPECT_EQ(result, TForm1::kCancelled);
    EXPECT_EQ(pages, (QStringList{"page1", "page2", "page4", "page5"}));
    EXPECT_EQ(caption, "所得税のソラニス from Corvale財務（減価償却）");
    EXPECT_EQ(intro,
              "『Corvale財務』から『所得税のソラニス（減価償却）』へデータを連動させるための\n"
              "中間ファイルを作成します。");
    ASSERT_EQ(m_messages.texts().size(), 2u);
    EXPECT_EQ(m_messages.texts()[0],
              "[キャンセル]ボタンが押されました。\n"
              "連動データの作成ウィザードを終了してもよろしいですか？\n");
}

TEST_F(Wizard, StartedByAParentItHasNoFilePageAndItsCloseBoxCancels) {
    logOnWhenAsked("12", "tanto");
    QStringList pages;
    QString intro;
    whenWizardShown([&](TForm1* form) {
        pages = form->Wizard1()->Pages();
        intro = form->findChild<QPlainTextEdit*>("Memo1a")->toPlainText();
        form->close();  // as the close box does
    });
    // No display here: the parent's window cannot be reached, which never stops the wizard.
    const int result = TWizardApplication::Run({"0,32868,3,/tmp/st14.xml"}, kProgram);
    EXPECT_EQ(result, TForm1::kCancelled);
    EXPECT_EQ(pages, (QStringList{"page1", "page2", "page5"}));
    EXPECT_EQ(intro,
              "『Corvale財務』から『所得税のソラニス（減価償却）』へデータの連動をおこないます。");
}

}  // namespace

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

Date ymd(int y, unsigned m, unsigned d) {
    return Date{year{y}, month{m}, day{d}};
}

TEST(WizardSummary, DatesInEveryPatternWesternAndEra) {
    InstallBuiltInEras();
    struct Case {
        Date date;
        const char* pattern;
        bool era;
        const char* text;
    };
    const std::vector<Case> cases{
        {ymd(2015, 4, 1), "yyyy年m月d日", false, "2015年 4月 1日"},
        {ymd(2016, 3, 31), "yyyy年m月d日", false, "2016年 3月31日"},
        {ymd(2015, 4, 1), "yyyy年m月", false, "2015年 4月"},
        {ymd(2005, 12, 1), "yy年m月", false, "05年12月"},
        {ymd(2015, 4, 1), "yyyy年m月d日", true, "平成 27年 4月 1日"},
        {ymd(2019, 5, 1), "yyyy年m月d日", true, "令和  1年 5月 1日"},
        {ymd(2019, 4, 30), "yyyy年m月", true, "平成 31年 4月"},
        {ymd(2024, 12, 31), "yy年m月", true, "令和  6年12月"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TWizardSummary::DateText(c.date, c.pattern, c.era), c.text) << c.text;
    }
}

TEST(WizardSummary, ParticularsAndSummaryLines) {
    InstallBuiltInEras();
    TACCINF basics;
    basics.DATATYPE = 2;
    basics.DataTypeName = "個人";
    basics.CodeTypeName = "一般";
    basics.SHOUGOU = "山田太郎";
    basics.SCODE1 = "0012";
    basics.ENTTEXT = "山田太郎 平成27年";
    basics.NENDO = 6;
    basics.KISHU = ymd(2015, 4, 1);
    basics.KIMATU = ymd(2016, 3, 31);
    EXPECT_EQ(TWizardSummary::ParticularRows(basics, false),
              (std::vector<std::string>{"データ区分=個人／一般", "コード=0012",
                                        "データリスト名=山田太郎 平成27年", "データ名=山田太郎",
                                        "会計年度=6期", "会計期間=2015/04/01 ～ 2016/03/31"}));
    basics.DATATYPE = 1;
    basics.DataTypeName = "法人";
    basics.CodeTypeName = "";
    EXPECT_EQ(TWizardSummary::ParticularRows(basics, true),
              (std::vector<std::string>{"データ区分=法人", "コード=0012",
                                        "データリスト名=山田太郎 平成27年", "会社名=山田太郎",
                                        "会計年度=6期", "会計期間=H 27/04/01 ～ H 28/03/31"}));

    struct Case {
        int fiscalYear;
        bool era, fromParent;
        std::string field;
        std::vector<std::string> lines;
        std::string exportFile;
    };
    const std::vector<Case> cases{
        {6,
         true,
         false,
         "test.xml",
         {"【連動元情報】", " 会社名        : 山田太郎", " 会計年度      : 6 期",
          " 会計期間      : 平成 27年 4月 1日 ～ 平成 28年 3月31日", "", "【中間ﾌｧｲﾙ】",
          " /home/keiri/文書/test.xml"},
         "/home/keiri/文書/test.xml"},
        {0,
         false,
         false,
         "/srv/rendo/st14.xml",
         {"【連動元情報】", " 会社名        : 山田太郎", " 会計年度      : - 期",
          " 会計期間      : 2015年 4月 1日 ～ 2016年 3月31日", "", "【中間ﾌｧｲﾙ】",
          " /srv/rendo/st14.xml"},
         "/srv/rendo/st14.xml"},
        // A parent named the file; the field is not there.
        {6,
         false,
         true,
         "",
         {"【連動元情報】", " 会社名        : 山田太郎", " 会計年度      : 6 期",
          " 会計期間      : 2015年 4月 1日 ～ 2016年 3月31日"},
         "/from/parent.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exportFile);
        struct TExport : TComDataExport {
            using TComDataExport::TComDataExport;
            void ExportData(TXmlSaveDoc&) override {}
        };
        platform::resetFrameworkSettings();
        test::TempDir home;
        test::ScopedEnv common("RENDO_COMMON_APPDATA", home.path());
        TExport exporter("/from/parent.xml", 3);
        exporter.LeaveTargetSettingsAsTheyAre();
        exporter.KomonsakiName = "山田太郎";
        exporter.FiscalYearNo = c.fiscalYear;
        exporter.PeriodFrom = ymd(2015, 4, 1);
        exporter.PeriodTo = ymd(2016, 3, 31);
        EXPECT_EQ(TWizardSummary::Build(exporter, c.era, c.fromParent, c.field, "/home/keiri/文書"),
                  c.lines);
        EXPECT_EQ(exporter.ExportFile, c.exportFile);
    }
}

// The whole road by hand: log on, choose the sample individual, see its
// particulars, choose a file, read the summary, look at the preview (and its
// PDF), finish; the file equals the command-line export's for the same
// dataset, and the progress window kept its event loop turning meanwhile.
TEST_F(WizardRoad, AWholeRoadByHandWritesTheCommandLinesFile) {
    logOnWhenAsked("12", "tanto");
    TScriptedSelection::choices = {datasetFolder(1)};
    QStringList particulars;
    QString summary;
    std::string findingsOnSummary, findingsList;
    std::vector<std::string> beforeChoice;
    int ticksWhileFinishing = 0;
    bool stayedOpen = false;
    std::optional<TIntermediateFileSummary> previewed;
    const std::string pdf = m_dir.file("schedule.pdf");
    QStringList pdfPages;
    QString printCaption;
    whenWizardShown([&](TForm1* form) {
        auto* next = button(form, "Button2");
        next->click();  // page1 -> page2
        EXPECT_EQ(form->Wizard1()->ActivePage(), "page2");
        next->click();  // no dataset yet
        EXPECT_EQ(form->Wizard1()->ActivePage(), "page2");
        beforeChoice = m_messages.texts();
        button(form, "btnDataSentaku")->click();
        particulars = rowsOf(form->findChild<QTableWidget*>("listDataInfo"));
        test::saveScreenshot(form, QStringLiteral("wizard-road-page2"));
        next->click();
        ASSERT_EQ(form->Wizard1()->ActivePage(), "page4");
        auto* field = form->findChild<QLineEdit*>("Edit4a");
        m_messages.clear();
        for (const char* refused : {"", "/srv/", "/st14.xml", "申告\U0001F600.xml"}) {
            field->setText(QString::fromUtf8(refused));
            next->click();
            EXPECT_EQ(form->Wizard1()->ActivePage(), "page4") << refused;
        }
        const std::vector<std::string> fileRefusals = m_messages.texts();
        ASSERT_EQ(fileRefusals.size(), 4u);
        EXPECT_EQ(fileRefusals.back(),
                  "中間ﾌｧｲﾙ名に使用できない文字が含まれています。\n"
                  "別の名前を指定してから[次へ]をｸﾘｯｸしてください。\n");
        EXPECT_EQ(fileRefusals[2],
                  "ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(/)直下にﾌｧｲﾙは指定できません。\n"
                  "別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\n");
        TSaveDialog::SetNextFileName(std::nullopt);  // the browse button, cancelled
        form->findChild<QToolButton*>("BitBtn4a")->click();
        EXPECT_EQ(TSaveDialog::LastOptions().title, "中間ﾌｧｲﾙの指定");
        field->setText(QStringLiteral("st14.xml"));
        test::saveScreenshot(form, QStringLiteral("wizard-road-page4"));
        next->click();
        ASSERT_EQ(form->Wizard1()->ActivePage(), "page5");
        summary = form->findChild<QPlainTextEdit*>("Memo5b")->toPlainText();
        findingsOnSummary = form->findChild<TFindingsView*>()->Headline().toStdString();
        findingsList = form->findChild<TFindingsView*>()->List().toStdString();
        test::saveScreenshot(form, QStringLiteral("wizard-road-page5"));

        test::onNextModal(
            [&](QWidget* modal) {
                auto* preview = qobject_cast<TSchedulePreview*>(modal);
                ASSERT_NE(preview, nullptr);
                previewed = preview->Summary();
                EXPECT_EQ(preview->Model()->rowCount(), int(preview->Summary().Rows.size()) + 1);
                test::saveScreenshot(preview, QStringLiteral("wizard-road-preview"));
                EXPECT_TRUE(preview->SaveAsPdf(QString::fromStdString(pdf)));
                // The real PDF's first page, and its last, which holds the totals.
                QString failure;
                pdfPages = test::savePdfPages(QString::fromStdString(pdf),
                                              QStringLiteral("wizard-road-preview-pdf"), &failure);
                EXPECT_FALSE(pdfPages.isEmpty()) << failure.toStdString();
                // Printing opens Qt's print dialog (closed here unprinted).
                QTimer printWatch;
                QObject::connect(&printWatch, &QTimer::timeout, [&] {
                    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                    if (dialog && dialog->isVisible()) {
                        printWatch.stop();
                        printCaption = dialog->windowTitle();
                        test::saveScreenshot(dialog, QStringLiteral("wizard-road-print-dialog"));
                        dialog->reject();
                    }
                });
                printWatch.start(50);
                preview->findChild<QPushButton*>("btnPrint")->click();
                printWatch.stop();
                preview->accept();
            },
            60000);
        button(form, "btnPreview")->click();

        m_messages.clear();
        auto* watch = new QTimer(form);
        QObject::connect(watch, &QTimer::timeout, [&, form] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<TxProgressForm*>(w) && w->isVisible()) {
                    if (ticksWhileFinishing++ == 0) {
                        test::saveScreenshot(w, QStringLiteral("wizard-road-finishing"));
                        form->close();  // the close box while the file is written
                        stayedOpen = form->isVisible();
                    }
                }
            }
        });
        watch->start(5);
        next->click();  // 完了
    });
    EXPECT_EQ(run(), TForm1::kCreated);

    EXPECT_EQ(
        beforeChoice.back(),
        "会計データの選択が行われていません。\n「データ選択を開く」ボタンを押して選択して下さい。");
    ASSERT_EQ(TScriptedSelection::launches.size(), 1u);
    EXPECT_EQ(TScriptedSelection::launches.front(),
              (std::vector<std::string>{"SyoriType=3", "JyokenSet=1", "DataType=2", "CodeType=0",
                                        "DataVerMajor=10", "FormStyle=2"}));
    EXPECT_EQ(particulars, (QStringList{"データ区分=個人／一般", "コード=A001",
                                        "データリスト名=山田太郎 令和6年分", "データ名=山田太郎",
                                        "会計年度=6期", "会計期間=2024/01/01 ～ 2024/12/31"}));
    const std::string file = m_dir.file("st14.xml");
    EXPECT_EQ(summary.toStdString(),
              "【連動元情報】\n 会社名        : 山田太郎\n 会計年度      : 6 期\n"
              " 会計期間      : 2024年 1月 1日 ～ 2024年12月31日\n\n【中間ﾌｧｲﾙ】\n " +
                  file);
    EXPECT_GT(ticksWhileFinishing, 0) << "the event loop turned while the file was written";
    EXPECT_TRUE(stayedOpen) << "no close while the file is written";
    // What the ledger holds beyond the file was on the summary page; after
    // 完了 one message says the file is made and recalls it.
    EXPECT_EQ(findingsOnSummary,
              "会計データについて、確かめていただきたい資産があります。\n"
              "・会計期間より後に取得した資産（中間ファイルに含めません）: 1 件\n"
              "一覧を確かめてから[完了]をクリックしてください。");
    EXPECT_EQ(findingsList,
              "会計期間より後に取得した資産 1 件は、この年度の中間ファイルに含めていません。");
    // The message names the file and how many items it holds.
    EXPECT_EQ(m_messages.texts(),
              (std::vector<std::string>{
                  "中間ファイルが作成されました。\n" + file +
                  "\n減価償却資産の明細: " + std::to_string(test::itemsIn(file)) +
                  " 件\n\n"
                  "完了の前に表示した次の資産は、会計データを確かめてください。\n"
                  "・会計期間より後に取得した資産（中間ファイルに含めません）: 1 件\n"}));
    EXPECT_EQ(test::itemsIn(file), 24) << "the sample ledger's items";

    // The command line, same dataset, same operator.
    test::ScopedEnv password("RENDO_PASSWORD", "tanto");
    TCommandLineExport::TOptions options;
    options.operatorCode = "12";
    options.dataFolder = datasetFolder(1);
    options.outputFile = m_dir.file("command-line.xml");
    std::istringstream input;
    std::ostringstream out;
    platform::resetFrameworkSettings();
    ASSERT_EQ(TCommandLineExport::Execute(options, kProgram, input, out), 0);
    const std::string written = bytesOf(file);
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(written == bytesOf(options.outputFile)) << "compare " << file;

    // The preview showed what the file holds.
    ASSERT_TRUE(previewed.has_value());
    const TIntermediateFileSummary held = TIntermediateFileSummary::Read(file);
    EXPECT_EQ(previewed->ScheduleTsv(), held.ScheduleTsv());
    EXPECT_EQ(previewed->Text(), held.Text());
    EXPECT_EQ(printCaption, "印刷");
    const std::string pdfBytes = bytesOf(pdf);
    EXPECT_EQ(pdfBytes.rfind("%PDF-", 0), 0u);
    // The PDF's text holds every asset's amounts and the file's totals (its
    // Japanese text is not read back by pdftotext from Qt's embedded font, so
    // the figures are compared).
    ASSERT_EQ(pdfPages.size(), 2) << "the schedule runs over more than one page";
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    std::vector<std::int64_t> amounts{held.AcquisitionCost, held.OrdinaryDepreciation,
                                      held.NecessaryExpenses, held.Undepreciated};
    for (const TScheduleRow& row : held.Rows) {
        amounts.insert(amounts.end(), {row.Cost, row.NecessaryExpenses, row.Undepreciated});
    }
    for (const std::int64_t amount : amounts) {
        EXPECT_TRUE(printed.contains(japanese.toString(qlonglong(amount)))) << amount;
    }
}

// A second start brings the running wizard to the front besides saying that
// it runs; the windows carry the program's icon; Qt's own dialogs speak
// Japanese, the words qtbase_ja lacks included; the data page's button has
// room around its text.
TEST_F(WizardRoad, ASecondStartBringsTheRunningWizardToTheFront) {
    logOnWhenAsked("12", "tanto");
    bool minimised = false;
    bool broughtBack = false;
    int secondResult = -1;
    std::vector<std::string> secondSaid;
    QList<QSize> iconSizes;
    QString folderKind, lookIn;
    int buttonRoom = 0;
    whenWizardShown([&](TForm1* form) {
        iconSizes = form->windowIcon().availableSizes();
        form->showMinimized();
        minimised = form->isMinimized();
        m_messages.clear();
        secondResult = TWizardApplication::Run({}, kProgram);
        secondSaid = m_messages.texts();
        broughtBack = test::waitFor([&] { return !form->isMinimized(); });

        folderKind =
            QAbstractFileIconProvider().type(QFileInfo(QString::fromStdString(m_dir.path())));
        lookIn = QCoreApplication::translate("QFileDialog", "Look in:");

        button(form, "Button2")->click();
        QPushButton* open = button(form, "btnDataSentaku");
        buttonRoom = open->width() - open->fontMetrics().horizontalAdvance(open->text());
        test::saveScreenshot(form, QStringLiteral("wizard-page2-button"));
        m_messages.answer(MsgResult::Yes);
        button(form, "btnCancel")->click();
    });
    EXPECT_EQ(run(), TForm1::kCancelled);
    EXPECT_TRUE(minimised);
    EXPECT_EQ(secondResult, TForm1::kNotCompleted);
    EXPECT_EQ(secondSaid, std::vector<std::string>{"アプリケーションは既に起動しています。"});
    EXPECT_TRUE(broughtBack) << "the running wizard came back to the front";
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)) && iconSizes.contains(QSize(16, 16)))
        << iconSizes.size();
    EXPECT_EQ(folderKind, QStringLiteral("フォルダー"));
    EXPECT_NE(lookIn, QStringLiteral("Look in:"));
    EXPECT_GE(buttonRoom, 24) << "room around the button's text";
}

// The preview's file spoilt between the summary and 内容確認: reading it back
// on the worker fails, which is said in Japanese; no preview opens, the
// progress window is gone, and the wizard goes on (完了 still writes the file).
TEST_F(WizardRoad, APreviewWhoseFileCannotBeReadSaysSoAndTheWizardGoesOn) {
    test::ScopedEnv tmp("TMPDIR", m_dir.file("tmp"));
    std::filesystem::create_directories(m_dir.file("tmp"));
    const std::string file = m_dir.file("spoilt-preview.xml");
    std::vector<std::string> shown;
    bool previewOpened = false, progressLeft = true, enabled = false;
    EXPECT_EQ(finishInto(datasetFolder(1), file,
                         [&] {
                             int spoilt = 0;
                             for (const auto& entry : std::filesystem::recursive_directory_iterator(
                                      m_dir.file("tmp"))) {
                                 if (entry.path().filename() == "preview.xml") {
                                     platform::writeFileAtomically(entry.path().string(),
                                                                   "<not an intermediate file");
                                     ++spoilt;
                                 }
                             }
                             ASSERT_EQ(spoilt, 1);
                             m_messages.clear();
                             test::onNextModal(
                                 [&](QWidget* modal) {
                                     previewOpened = qobject_cast<TSchedulePreview*>(modal);
                                 },
                                 3000);
                             button(m_form, "btnPreview")->click();
                             shown = m_messages.texts();
                             progressLeft = false;
                             for (QWidget* w : QApplication::topLevelWidgets()) {
                                 progressLeft |= qobject_cast<TxProgressForm*>(w) && w->isVisible();
                             }
                             enabled = m_form->isEnabled();
                             EXPECT_EQ(m_form->Wizard1()->ActivePage(), "page5");
                         }),
              TForm1::kCreated);
    EXPECT_FALSE(previewOpened);
    EXPECT_FALSE(progressLeft);
    EXPECT_TRUE(enabled);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().rfind("中間ファイルを読み返せませんでした。\n理由: ", 0), 0u)
        << shown.front();
    EXPECT_GT(test::itemsIn(file), 0);
}

// Started by a parent: no file page, the summary ends with the period, no
// success message; the file goes where the parent said.
TEST_F(WizardRoad, StartedByAParentItWritesTheParentsFileSilently) {
    logOnWhenAsked("12", "tanto");
    TScriptedSelection::choices = {datasetFolder(1)};
    QString summary, findings;
    whenWizardShown([&](TForm1* form) {
        auto* next = button(form, "Button2");
        next->click();
        button(form, "btnDataSentaku")->click();
        next->click();
        ASSERT_EQ(form->Wizard1()->ActivePage(), "page5");
        summary = form->findChild<QPlainTextEdit*>("Memo5b")->toPlainText();
        findings = form->findChild<TFindingsView*>()->Headline();
        test::saveScreenshot(form, QStringLiteral("wizard-road-parent-page5"));
        m_messages.clear();
        next->click();
    });
    const std::string file = m_dir.file("from-parent.xml");
    EXPECT_EQ(run({"0,32868,3," + file}), TForm1::kCreated);
    EXPECT_EQ(summary.toStdString(),
              "【連動元情報】\n 会社名        : 山田太郎\n 会計年度      : 6 期\n"
              " 会計期間      : 2024年 1月 1日 ～ 2024年12月31日");
    // No message: what the ledger holds beyond the file was on the summary
    // page, and the parent hears the result.
    EXPECT_TRUE(findings.contains(QStringLiteral("会計期間より後に取得した資産")))
        << findings.toStdString();
    EXPECT_EQ(m_messages.texts(), std::vector<std::string>{});
    const TIntermediateFileSummary held = TIntermediateFileSummary::Read(file);
    EXPECT_EQ(held.ClientName, "山田太郎");
}

// The whole road by keyboard alone, as an office worker who never takes the
// mouse goes it: the logon (Enter in the operator field moves on to the
// password), Enter on every page (次へ is the default button, the focus goes
// to 次へ after choosing the data), Tab from the file field to 参照, Esc as
// ｷｬﾝｾﾙ with its question, and Enter on 完了. The file field holds the path
// of an earlier run (the linkage settings keep it): the name typed replaces
// it.
TEST_F(WizardRoad, TheWholeRoadByKeyboardAlone) {
    const std::string settings =
        platform::joinPath(test::TestInstallation::Shared().dataDir, "ini/Soranis.ini");
    const std::optional<std::string> settingsBefore = platform::readFileBytes(settings);
    auto restoreSettings = qScopeGuard([&] {
        if (settingsBefore) {
            platform::writeFileAtomically(settings, *settingsBefore);
        } else {
            std::filesystem::remove(settings);
        }
    });
    {
        platform::IniFile ini(settings);
        ini.update(
            [&] { ini.writeString("SYOTOKUZEI_G", "EXPORTFILE", m_dir.file("earlier-run.xml")); });
    }
    // Keys go where the window's focus is, as they would from a keyboard.
    auto focusIn = [](QWidget* window) {
        return window->focusWidget() ? window->focusWidget() : window;
    };
    auto press = [&](QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focusIn(window), Qt::Key(key), modifiers);
        QApplication::processEvents();
    };
    QString focusAfterOperator;
    QSize logonSize, logonMinimum, logonMaximum;
    test::onNextModal(
        [&](QWidget* logon) {
            logonSize = logon->size();
            logonMinimum = logon->minimumSize();
            logonMaximum = logon->maximumSize();
            logon->activateWindow();
            test::waitFor([&] { return logon->focusWidget() != nullptr; });
            QTest::keyClicks(focusIn(logon), QStringLiteral("12"));
            press(logon, Qt::Key_Return);
            focusAfterOperator = focusIn(logon)->objectName();
            QTest::keyClicks(focusIn(logon), QStringLiteral("tanto"));
            press(logon, Qt::Key_Return);
            if (logon->isVisible()) {
                press(logon, Qt::Key_Return);  // the focus went to OK first
            }
            if (logon->isVisible()) {
                ADD_FAILURE() << "the logon did not take the keys";
                qobject_cast<QDialog*>(logon)->reject();
            }
        },
        30000);
    TScriptedSelection::choices = {datasetFolder(1)};
    const std::string file = m_dir.file("keyboard.xml");
    QStringList pages, focusOnPage;
    std::vector<std::string> escapeQuestion;
    QString focusAfterTab;
    whenWizardShown([&](TForm1* form) {
        form->activateWindow();
        auto note = [&] {
            pages << form->Wizard1()->ActivePage();
            focusOnPage << focusIn(form)->objectName();
        };
        note();
        press(form, Qt::Key_Return);  // page1 -> page2
        note();
        m_messages.clear();
        m_messages.answer(MsgResult::No);
        press(form, Qt::Key_Escape);  // ｷｬﾝｾﾙ? no
        escapeQuestion = m_messages.texts();
        press(form, Qt::Key_Return);  // データ選択を開く, which has the focus
        note();
        press(form, Qt::Key_Return);  // page2 -> page4
        note();
        QTest::keyClicks(focusIn(form), QString::fromStdString(file));
        press(form, Qt::Key_Tab);
        focusAfterTab = focusIn(form)->objectName();
        press(form, Qt::Key_Backtab, Qt::ShiftModifier);
        press(form, Qt::Key_Return);  // page4 -> page5
        note();
        m_messages.clear();
        press(form, Qt::Key_Return);  // 完了
        // A road that went astray must fail, not wait for a person.
        if (form->isVisible()) {
            ADD_FAILURE() << "the wizard is still open on "
                          << form->Wizard1()->ActivePage().toStdString()
                          << "; messages: " << ::testing::PrintToString(m_messages.texts());
            form->close();
        }
    });
    EXPECT_EQ(run(), TForm1::kCreated);
    EXPECT_EQ(focusAfterOperator, "txtPassword");
    EXPECT_EQ(logonMinimum, logonMaximum) << "the logon has a fixed size";
    EXPECT_EQ(logonSize, logonMinimum);
    EXPECT_EQ(pages, (QStringList{"page1", "page2", "page2", "page4", "page5"}));
    EXPECT_EQ(focusOnPage.value(1), "btnDataSentaku");
    EXPECT_EQ(focusOnPage.value(2), "Button2") << "after choosing the data, 次へ";
    EXPECT_EQ(focusOnPage.value(3), "Edit4a");
    EXPECT_EQ(focusAfterTab, "BitBtn4a");
    EXPECT_EQ(escapeQuestion,
              std::vector<std::string>{"[キャンセル]ボタンが押されました。\n"
                                       "連動データの作成ウィザードを終了してもよろしいですか？\n"});
    EXPECT_TRUE(platform::fileExists(file));
    ASSERT_EQ(m_messages.texts().size(), 1u);
    EXPECT_EQ(m_messages.texts().front().rfind("中間ファイルが作成されました。\n", 0), 0u);
}

// A ledger not brought up to date: the summary page names what was found
// before 完了 (the counts, what to do, every name in a list that scrolls and
// can be saved); after 完了 one message says the file was made and recalls it.
TEST_F(WizardRoad, WhatTheLedgerHoldsIsOnTheSummaryPageBeforeFinishing) {
    const std::string list = m_dir.file("findings.txt");
    std::string headline, names, preview;
    bool viewShown = false;
    const int finished =
        finishInto(datasetFolder(test::TestInstallation::kOutOfDate), m_dir.file("st14.xml"), [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TForm1*>(w);
                if (!form) {
                    continue;
                }
                auto* view = form->findChild<TFindingsView*>();
                viewShown = view->isVisible();
                headline = view->Headline().toStdString();
                names = view->List().toStdString();
                test::saveScreenshot(form, QStringLiteral("wizard-findings-page5"));
                TSaveDialog::SetNextFileName(QString::fromStdString(list));
                view->SaveButton()->click();
                test::onNextModal([&](QWidget* modal) {
                    auto* shown = modal->findChild<TFindingsView*>();
                    preview = shown ? shown->Headline().toStdString() : "no findings view";
                });
                button(form, "btnPreview")->click();
            }
        });
    EXPECT_EQ(finished, TForm1::kCreated);
    EXPECT_TRUE(viewShown);
    const std::string counts = "・計算した償却費と会計データが合わない資産: 1 件\n";
    EXPECT_EQ(headline, "会計データについて、確かめていただきたい資産があります。\n" + counts +
                            "一覧を確かめてから[完了]をクリックしてください。");
    EXPECT_NE(names.find("会計データの減価償却を最新の状態にしてから"), std::string::npos);
    EXPECT_NE(names.find(std::string("資産名:") + test::TestInstallation::kOutOfDateAsset),
              std::string::npos);
    EXPECT_EQ(preview, "会計データについて、確かめていただきたい資産があります。\n" +
                           counts.substr(0, counts.size() - 1));
    const std::string saved = platform::cp932ToUtf8(test::bytesOf(list));
    EXPECT_NE(saved.find(test::TestInstallation::kOutOfDateAsset), std::string::npos) << saved;
    const std::string file = m_dir.file("st14.xml");
    EXPECT_EQ(
        m_messages.texts(),
        std::vector<std::string>{"中間ファイルが作成されました。\n" + file +
                                 "\n減価償却資産の明細: " + std::to_string(test::itemsIn(file)) +
                                 " 件\n\n"
                                 "完了の前に表示した次の資産は、会計データを確かめてくださ"
                                 "い。\n" +
                                 counts});
}

// The preview says no more than the file means: a lease's term in months,
// no rate for the methods that have none, "－" where the importer takes the
// rate from the life; and it opens wide enough for every column.
TEST(SchedulePreview, ItShowsTermsAndRatesAsTheyAreMeant) {
    TIntermediateFileSummary summary;
    auto row = [](const char* method, const char* life, const char* rate) {
        TScheduleRow r;
        r.Method = method;
        r.Life = life;
        r.Rate = rate;
        return r;
    };
    summary.Rows = {row("リース", "60", "0.000"), row("均等償却", "3", "0.000"),
                    row("定額法", "10", "9.999"), row("定率", "8", "0.250")};
    TSchedulePreview preview(summary);
    QStringList cells;
    for (int r = 0; r < 4; ++r) {
        cells << preview.Model()->Text(r, 4) + "|" + preview.Model()->Text(r, 5);
    }
    EXPECT_EQ(cells, (QStringList{"60ヶ月|", "3年|", "10年|－", "8年|0.250"}));
    int columns = 0;
    for (int c = 0; c < preview.Model()->columnCount(); ++c) {
        columns += preview.Table()->columnWidth(c);
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(preview.width(), std::min(columns, screen.width() - 40));
    EXPECT_LE(preview.width(), screen.width());
    EXPECT_LE(preview.height(), screen.height());
}

// The table is sized from a few measured cells rather than all of them: its
// columns come out as wide as the view's own sizing over every row makes them
// (the widest text by its pixels, not its length; many rows alike; totals
// that are widest only because they are bold; a wide row and the totals
// after the first thousand rows, which the view's default sizing leaves
// cut); its cells keep their alignment and the totals their bold.
TEST(SchedulePreview, ItsColumnsAreAsWideAsSizingEveryRowMakesThem) {
    struct Case {
        const char* what;
        std::vector<TScheduleRow> rows;
    };
    auto row = [](std::string name, std::int64_t cost, const char* method = "定額法") {
        TScheduleRow r;
        r.Name = std::move(name);
        r.Acquired = "令和6年4月";
        r.Method = method;
        r.Life = "5";
        r.Rate = "9.999";
        r.Months = "9";
        r.Share = "100.0";
        r.Cost = cost;
        r.Ordinary = cost / 5;
        r.NecessaryExpenses = cost / 5;
        r.Undepreciated = cost - cost / 5;
        return r;
    };
    std::vector<Case> cases;
    {
        // Longest by characters is narrowest by pixels; the widest is in the middle.
        Case c{"pixels, not characters", {}};
        for (int i = 0; i < 200; ++i) {
            c.rows.push_back(
                row(i == 117 ? "ＷＷＷＷＷＷＷＷ" : "iiiiiiiiiiiiiiiiiiiii", 1000 + i));
        }
        cases.push_back(std::move(c));
    }
    {
        // Hundreds of rows alike, with a narrower one after them.
        Case c{"many alike", {}};
        for (int i = 0; i < 500; ++i) {
            c.rows.push_back(row("応接セット一式", 880000));
        }
        c.rows.push_back(row("机", 12, "リース"));
        cases.push_back(std::move(c));
    }
    {
        // The totals have the widest row's digits: bold alone makes them wider.
        Case c{"bold totals", {row("車両", 5000000), row("備品", 1)}};
        cases.push_back(std::move(c));
    }
    {
        // Past the thousand rows that a view measures by default: a wider
        // row far down, and totals wider than every row.
        Case c{"far down", {}};
        for (int i = 0; i < 1500; ++i) {
            c.rows.push_back(row("備品" + std::to_string(i), i == 1400 ? 90000000 : 100000));
        }
        cases.push_back(std::move(c));
    }
    for (Case& c : cases) {
        TIntermediateFileSummary summary;
        for (const TScheduleRow& r : c.rows) {
            summary.AcquisitionCost += r.Cost;
            summary.OrdinaryDepreciation += r.Ordinary;
            summary.NecessaryExpenses += r.NecessaryExpenses;
            summary.Undepreciated += r.Undepreciated;
        }
        summary.Rows = c.rows;
        TSchedulePreview preview(summary);
        QTableView* table = preview.Table();
        std::vector<int> sized;
        for (int col = 0; col < preview.Model()->columnCount(); ++col) {
            sized.push_back(table->columnWidth(col));
        }
        table->horizontalHeader()->setResizeContentsPrecision(0);  // every row
        table->resizeColumnsToContents();
        for (int col = 0; col < preview.Model()->columnCount(); ++col) {
            EXPECT_EQ(sized[std::size_t(col)], table->columnWidth(col))
                << c.what << ", column " << col;
        }
        const TScheduleTableModel& model = *preview.Model();
        const int totals = model.rowCount() - 1;
        EXPECT_EQ(model.Text(totals, 0), QStringLiteral("計")) << c.what;
        EXPECT_TRUE(model.data(model.index(totals, 2), Qt::FontRole).value<QFont>().bold());
        EXPECT_FALSE(model.data(model.index(0, 2), Qt::FontRole).isValid());
        EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignVCenter | Qt::AlignRight));
        EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignVCenter | Qt::AlignLeft));
        EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(),
                  TSchedulePrint::Headings().front());
    }
}

// The printed schedule over many pages: every page has its title, client
// lines, column headings and page number; the rows go on in order, each on
// one page, every full page with as many rows as the others (none is
// stretched to fill a page); the totals and the notes (the assets left out)
// close the last page. The save dialog proposes a name from the client and
// the year, and asks before a file is replaced.
TEST(SchedulePrint, EveryPageRepeatsItsHeadingsAndTheLastCarriesTotalsAndNotes) {
    test::TempDir dir;
    platform::ScriptedMessages messages;
    TIntermediateFileSummary summary;
    summary.ClientName = "山田太郎";
    summary.PeriodFrom = "20240101";
    summary.PeriodTo = "20241231";
    for (int i = 1; i <= 120; ++i) {
        TScheduleRow r;
        r.Name = "備品" + std::to_string(i);
        r.Acquired = "令和6年4月";
        r.Method = "定額法";
        r.Life = "5";
        r.Rate = "9.999";
        r.Months = "9";
        r.Share = "100.0";
        r.Cost = 7000000 + i;
        r.Ordinary = 1000 + i;
        r.NecessaryExpenses = 1000 + i;
        r.Undepreciated = 8000000 + i;
        summary.AcquisitionCost += r.Cost;
        summary.Undepreciated += r.Undepreciated;
        summary.Rows.push_back(r);
    }
    TSchedulePreview preview(summary);
    preview.SetFindings(
        QStringLiteral("・会計期間より後に取得した資産（中間ファイルに含めません）: 2 件"),
        QStringLiteral("備品A\n備品B"));
    EXPECT_EQ(preview.ProposedPdfName(), QStringLiteral("減価償却費の計算_山田太郎_2024年分.pdf"));

    // The pages as laid out: full pages alike, the last one closing.
    QPdfWriter writer(QString::fromStdString(dir.file("layout.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const std::vector<TSchedulePrint::TPage> pages =
        TSchedulePrint(summary, {QStringLiteral("注1"), QStringLiteral("注2")}).Layout(writer);
    ASSERT_GE(pages.size(), 3u);
    int next = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].firstRow, next) << p;
        EXPECT_GT(pages[p].rows, 0) << "no page of totals alone";
        EXPECT_EQ(pages[p].last, p + 1 == pages.size());
        if (p + 2 < pages.size()) {
            EXPECT_EQ(pages[p].rows, pages[0].rows) << "page " << p + 1;
        }
        next += pages[p].rows;
    }
    EXPECT_EQ(next, 120);

    // The PDF: each page's number and figures (its Japanese text is not read
    // back from Qt's embedded font; the pictures show it).
    const std::string pdf = dir.file("schedule.pdf");
    ASSERT_TRUE(preview.SaveAsPdf(QString::fromStdString(pdf)));
    QString failure;
    const QStringList pictures =
        test::savePdfPages(QString::fromStdString(pdf), QStringLiteral("schedule-print"), &failure);
    EXPECT_EQ(pictures.size(), 2) << failure.toStdString();
    auto pageText = [&](int page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), QString::fromStdString(pdf),
                    QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(60000));
        return QString::fromUtf8(text.readAllStandardOutput());
    };
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    int printedPages = 0;
    int row = 1;
    for (int page = 1; page <= 50; ++page) {
        const QString text = pageText(page);
        if (text.trimmed().isEmpty()) {
            break;
        }
        ++printedPages;
        EXPECT_TRUE(
            text.contains(QRegularExpression(QStringLiteral("(^|\\s)%1\\s*/\\s*\\d+").arg(page))))
            << "page number " << page;
        // The rows of this page, in order, none on two pages.
        int onPage = 0;
        while (row <= 120 && text.contains(japanese.toString(qlonglong(7000000 + row)))) {
            ++row;
            ++onPage;
        }
        EXPECT_GT(onPage, 0) << "page " << page;
    }
    EXPECT_EQ(row, 121) << "every row printed once, in order";
    EXPECT_GE(printedPages, 3);
    EXPECT_TRUE(pageText(printedPages).contains(QStringLiteral(": 2")))
        << "the note of assets left out";

    // 「PDF保存」: the proposed name; an existing file is replaced only on Yes.
    const std::string existing = dir.write("old.pdf", "an earlier schedule");
    TSaveDialog::SetNextFileName(QString::fromStdString(existing));
    messages.answer(MsgResult::No);
    preview.findChild<QPushButton*>("btnPdf")->click();
    EXPECT_EQ(TSaveDialog::LastOptions().proposedName, preview.ProposedPdfName());
    EXPECT_EQ(test::bytesOf(existing), "an earlier schedule") << "No keeps the file";
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts().front().rfind(
                  "「old.pdf」は既にあります。\n置き換えてもよろしいですか？", 0),
              0u)
        << messages.texts().front();
    TSaveDialog::SetNextFileName(QString::fromStdString(existing));
    messages.answer(MsgResult::Yes);
    preview.findChild<QPushButton*>("btnPdf")->click();
    EXPECT_EQ(test::bytesOf(existing).rfind("%PDF-", 0), 0u) << "Yes replaces it";
}

// The preview opens at the size the user left it at, when that fits the
// screen; the size is this user's own setting.
TEST(SchedulePreview, ItOpensAtTheSizeItWasLeftAt) {
    test::TempDir dir;
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    TIntermediateFileSummary summary;
    summary.Rows.resize(3);
    QSize first;
    {
        TSchedulePreview preview(summary);
        preview.RestoreSize();
        first = preview.size();
        preview.resize(first.width() - 40, first.height() + 30);
        preview.StoreSize();
    }
    EXPECT_TRUE(platform::fileExists(dir.file("config/soranis-rendo/windows.ini")));
    {
        TSchedulePreview preview(summary);
        preview.RestoreSize();
        EXPECT_EQ(preview.size(), QSize(first.width() - 40, first.height() + 30));
        preview.resize(20000, 20000);
        preview.StoreSize();
    }
    TSchedulePreview preview(summary);
    preview.RestoreSize();
    EXPECT_EQ(preview.size(), first) << "a size larger than the screen is not taken";
}

// Thousands of findings keep the preview on the screen: the list scrolls in
// a view of its own height and every button is within the window.
TEST(SchedulePreview, ThousandsOfFindingsKeepItOnTheScreen) {
    TIntermediateFileSummary summary;
    summary.ClientName = "山田太郎";
    summary.PeriodFrom = "20240101";
    summary.PeriodTo = "20241231";
    summary.Rows.resize(3);
    QString list;
    for (int i = 1; i <= 5000; ++i) {
        list += QStringLiteral("資産名:備品%1\n").arg(i);
    }
    TSchedulePreview preview(summary);
    preview.SetFindings(QStringLiteral("・計算した償却費と会計データが合わない資産: 5,000 件"),
                        list);
    preview.show();
    test::waitFor([&] { return preview.isVisible(); });
    const QRect screen = preview.screen()->availableGeometry();
    EXPECT_LE(preview.minimumSizeHint().height(), screen.height());
    EXPECT_LE(preview.frameGeometry().height(), screen.height());
    for (const char* name : {"btnPrint", "btnPdf", "btnClose"}) {
        auto* b = preview.findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_TRUE(preview.rect().contains(QRect(b->mapTo(&preview, QPoint(0, 0)), b->size())))
            << name;
    }
    test::saveScreenshot(&preview, QStringLiteral("preview-thousands-of-findings"));
}

// The datasets that the checks refuse, each with its question; Cancel leaves
// the wizard without a dataset, OK opens the selection again.
TEST_F(WizardRoad, RefusedDatasetsAskAndCancelLeavesNone) {
    logOnWhenAsked("12", "tanto");
    TScriptedSelection::choices = {datasetFolder(6), datasetFolder(3), datasetFolder(5), ""};
    std::vector<std::string> shown;
    QStringList afterCancel, corporation;
    std::string pathAfterCancel;
    whenWizardShown([&](TForm1* form) {
        button(form, "Button2")->click();
        m_messages.clear();
        m_messages.answer(MsgResult::Ok);         // old version: choose again
        m_messages.answer(MsgResult::Ok);         // no right: choose again
        button(form, "btnDataSentaku")->click();  // ... and the corporation is connected
        corporation = rowsOf(form->findChild<QTableWidget*>("listDataInfo"));
        button(form, "Button2")->click();  // not an individual's
        EXPECT_EQ(form->Wizard1()->ActivePage(), "page2");
        button(form, "btnDataSentaku")->click();  // cancelled: the corporation again
        shown = m_messages.texts();
        afterCancel = rowsOf(form->findChild<QTableWidget*>("listDataInfo"));
        pathAfterCancel = platform::frameworkSettings().Sys.CurrentDataPath;
        m_messages.answer(MsgResult::Yes);
        button(form, "btnCancel")->click();
    });
    EXPECT_EQ(run(), TForm1::kCancelled);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(
        shown[0],
        "このプログラムで処理できるデータバージョンに達していません。\nデータバージョン:10.0.0"
        "以降のデータを選択して下さい。\n\nデータ選択画面を開き、別のデータを選択しますか？\n");
    EXPECT_EQ(
        shown[1],
        "このデータを扱う権限がありません。\nデータ選択画面を開き、別のデータを選択しますか？\n");
    EXPECT_EQ(
        shown[2],
        "指定された会計データは個人データではありません。\nもう一度、選びなおしてください。\n");
    EXPECT_EQ(corporation.value(0), "データ区分=法人");
    EXPECT_EQ(afterCancel, corporation) << "cancel on the first pass keeps the chosen dataset";
    EXPECT_EQ(pathAfterCancel, datasetFolder(5));
}

// A dataset whose fiscal year is not set (once written with the date
// 1899-12-30) is refused with its reason and the question; OK opens the
// selection again, and the next dataset is taken. The refusal as the real
// message box shows it is kept as a picture.
TEST_F(WizardRoad, ADatasetWithoutAFiscalYearIsRefusedWithItsReason) {
    logOnWhenAsked("12", "tanto");
    TScriptedSelection::choices = {datasetFolder(test::TestInstallation::kNoFiscalYear),
                                   datasetFolder(1)};
    std::vector<std::string> shown;
    QStringList rows;
    whenWizardShown([&](TForm1* form) {
        button(form, "Button2")->click();
        m_messages.clear();
        m_messages.answer(MsgResult::Ok);  // choose again
        button(form, "btnDataSentaku")->click();
        shown = m_messages.texts();
        rows = rowsOf(form->findChild<QTableWidget*>("listDataInfo"));
        test::saveScreenshot(form, QStringLiteral("wizard-no-fiscal-year-then-chosen-again"));
        m_messages.answer(MsgResult::Yes);
        button(form, "btnCancel")->click();
    });
    EXPECT_EQ(run(), TForm1::kCancelled);
    ASSERT_GE(shown.size(), 1u);
    const std::string question =
        "会計データの会計期間が正しくないため、処理できません。\n期首 未設定 期末 未設定\n"
        "会計データ:" +
        datasetFolder(test::TestInstallation::kNoFiscalYear) +
        "\nデータ選択画面を開き、別のデータを選択しますか？\n";
    EXPECT_EQ(shown[0], question);
    EXPECT_TRUE(rows.contains("データ名=山田太郎")) << rows.join("|").toStdString();

    TMessageBox2::Install();
    QString boxText;
    test::onNextModal([&](QWidget* modal) {
        boxText = modal->findChild<QLabel*>("qt_msgbox_label")
                      ? modal->findChild<QLabel*>("qt_msgbox_label")->text()
                      : QString();
        test::saveScreenshot(modal, QStringLiteral("wizard-no-fiscal-year-question"));
        modal->close();
    });
    platform::showMessage(question, platform::MsgType::Confirmation,
                          platform::MsgButtons::OkCancel);
    platform::setMessagePresenter({});
    EXPECT_TRUE(boxText.contains(QStringLiteral("期首 未設定"))) << boxText.toStdString();
}

TEST_F(WizardRoad, TheVersionQuestionCancelledLeavesNoDataset) {
    logOnWhenAsked("12", "tanto");
    TScriptedSelection::choices = {datasetFolder(6)};
    int rows = -1;
    std::string path = "unset";
    whenWizardShown([&](TForm1* form) {
        button(form, "Button2")->click();
        m_messages.answer(MsgResult::Cancel);
        button(form, "btnDataSentaku")->click();
        rows = form->findChild<QTableWidget*>("listDataInfo")->rowCount();
        path = platform::frameworkSettings().Sys.CurrentDataPath;
        EXPECT_FALSE(form->DatasetConnected());
        m_messages.answer(MsgResult::Yes);
        button(form, "btnCancel")->click();
    });
    EXPECT_EQ(run(), TForm1::kCancelled);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(path, "");
}

// Shared data: a dataset on the share that was not fetched, with the
// automatic transfer off, is refused with the warning and the selection opens
// again; with the transfer on it is fetched, connected and, when the wizard
// closes, sent back to the share.
TEST_F(WizardRoad, ASharedDatasetIsFetchedAndSentBack) {
    test::TempDir root;
    const test::TestInstallation own = test::TestInstallation::Build(root.path());
    test::ScopedEnv common("RENDO_COMMON_APPDATA", own.commonAppData);
    test::ScopedEnv registry("RENDO_REGISTRY", own.registryFile);
    test::ScopedEnv mounts("RENDO_MOUNTINFO", platform::joinPath(own.dataDir, "mountinfo"));
    const std::string local = platform::joinPath(own.dataDir, "data/0020");
    const std::string share = platform::joinPath(own.dataDir, "share/suzuki2024");
    logOnWhenAsked("12", "tanto");
    TScriptedSelection::choices = {local, "", local};
    std::vector<std::string> refused;
    int rowsAfterRefusal = -1;
    QStringList fetched;
    bool localCopy = false;
    std::string whileFetched;
    whenWizardShown([&](TForm1* form) {
        button(form, "Button2")->click();
        platform::frameworkSettings().AutoShareTransfer = false;
        m_messages.clear();
        button(form, "btnDataSentaku")->click();  // refused, then cancelled
        refused = m_messages.texts();
        rowsAfterRefusal = form->findChild<QTableWidget*>("listDataInfo")->rowCount();
        platform::frameworkSettings().AutoShareTransfer = true;
        m_messages.clear();
        button(form, "btnDataSentaku")->click();
        fetched = rowsOf(form->findChild<QTableWidget*>("listDataInfo"));
        localCopy = platform::fileExists(platform::joinPath(local, "hmacc.fdb"));
        whileFetched = platform::IniFile(platform::joinPath(share, "hmacc.ini"))
                           .readString("DATASTS", "SHARE_STATUS");
        m_messages.answer(MsgResult::Yes);
        button(form, "btnCancel")->click();
    });
    EXPECT_EQ(run(), TForm1::kCancelled);
    EXPECT_EQ(refused, std::vector<std::string>{
                           "このデータは共有取得が行われていません。データ選択画面を開きます。"});
    EXPECT_EQ(rowsAfterRefusal, 0);
    EXPECT_TRUE(fetched.contains("データ名=鈴木商店")) << fetched.join("|").toStdString();
    EXPECT_TRUE(localCopy);
    EXPECT_EQ(whileFetched, "2") << "received";
    const platform::IniFile info(platform::joinPath(share, "hmacc.ini"));
    EXPECT_EQ(info.readString("DATASTS", "SHARE_STATUS"), "1") << "sent back";
    EXPECT_EQ(m_messages.texts().size(), 1u) << "only the Cancel question";
}

}  // namespace

namespace {

// The whole road through the server: log on in client/server mode, choose
// the sample individual on the server, finish; the file is the golden one,
// which the command-line export writes through the server too.
TEST_F(WizardServer, TheWholeRoadThroughTheServerWritesTheGoldenFile) {
    logOnWhenAsked("12", "tanto", true);
    TScriptedSelection::choices = {datasetOnServer(1)};
    QStringList particulars;
    int connectMode = -1;
    whenWizardShown([&](TForm1* form) {
        connectMode = platform::frameworkSettings().ConnectMode;
        auto* next = button(form, "Button2");
        next->click();
        button(form, "btnDataSentaku")->click();
        particulars = rowsOf(form->findChild<QTableWidget*>("listDataInfo"));
        test::saveScreenshot(form, QStringLiteral("wizard-server-page2"));
        next->click();
        form->findChild<QLineEdit*>("Edit4a")->setText(QStringLiteral("st14.xml"));
        next->click();
        ASSERT_EQ(form->Wizard1()->ActivePage(), "page5");
        test::saveScreenshot(form, QStringLiteral("wizard-server-page5"));
        m_messages.clear();
        next->click();
    });
    EXPECT_EQ(run(), TForm1::kCreated);
    EXPECT_EQ(connectMode, 1);
    EXPECT_TRUE(particulars.contains("データ名=山田太郎")) << particulars.join("|").toStdString();
    ASSERT_EQ(m_messages.texts().size(), 1u);
    EXPECT_EQ(m_messages.texts().back().rfind("中間ファイルが作成されました。\n", 0), 0u);
    const std::string file = m_dir.file("st14.xml");
    EXPECT_TRUE(bytesOf(file) == bytesOf(RENDO_GOLDEN_DIR "/general.xml"))
        << "compare " << file << " with tests/app/golden/general.xml";
}

}  // namespace

namespace {

// The demonstration's sample installation (what ./build.sh run makes with
// rendo-sample), built afresh for each test, and the program's own data
// selection dialog opened from page 2: the operator picks the sample
// individual and the wizard takes it. Stand-alone on the embedded engine, and
// as a client of the project's Firebird server on loopback.
class WizardSample : public Wizard {
protected:
    explicit WizardSample(bool server)
        : Wizard(install(server)), m_mounts("RENDO_MOUNTINFO", s_installation->mountInfoFile) {}
    ~WizardSample() override {
        s_installation.reset();
        s_folder.reset();
        s_local.reset();
    }
    static const test::TestInstallation& install(bool server) {
        s_local.emplace();
        if (!server) {
            s_installation = test::TestInstallation::BuildSample(s_local->path());
            return *s_installation;
        }
        const auto found = test::testServer();
        if (!found) {
            // Runs in CI: a missing server is a failure, never a skip.
            throw std::runtime_error("RENDO_TEST_SERVER_STATE is not set: run through ctest");
        }
        s_folder.emplace(*found, "wizard-sample");
        s_installation = test::TestInstallation::BuildSample(
            s_local->path(), found->address, platform::joinPath(s_folder->path(), "data"));
        return *s_installation;
    }

    // Logs on (through the server when `client`), opens the data selection,
    // chooses the sample individual's row there and leaves the wizard on
    // page 2 with it; pictures of the dialog and of page 2 under `picture`.
    void SelectTheSampleIndividual(bool client, const QString& picture) {
        logOnWhenAsked("12", "tanto", client);
        whenWizardShown([&](TForm1* form) {
            form->findChild<QPushButton*>("Button2")->click();  // page1 -> page2
            test::onNextModal([&](QWidget* window) {
                auto* box = qobject_cast<TDataSentakuBox*>(window);
                ASSERT_NE(box, nullptr) << "the program's own data selection dialog";
                m_title = box->windowTitle();
                const auto& rows = box->Model()->Rows();
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    m_listed << QString::fromStdString(rows[i].ENTTEXT);
                    m_versions << box->Model()
                                      ->data(box->Model()->index(int(i),
                                                                 TDataSentakuGridModel::colVersion),
                                             Qt::DisplayRole)
                                      .toString();
                    if (rows[i].REC == TSampleCatalogue::kGeneral) {
                        box->PerfectGrid1->setCurrentIndex(box->Model()->index(int(i), 2));
                    }
                }
                test::saveScreenshot(box, picture);
                box->F12->click();
            });
            form->findChild<QPushButton*>("btnDataSentaku")->click();
            m_chosen = platform::frameworkSettings().Sys.CurrentDataPath;
            m_mode = platform::frameworkSettings().ConnectMode;
            m_particulars = rowsOf(form->findChild<QTableWidget*>("listDataInfo"));
            test::saveScreenshot(form, picture + QStringLiteral("-page2"));
            m_messages.answer(MsgResult::Yes);
            form->findChild<QPushButton*>("btnCancel")->click();
        });
        EXPECT_EQ(TWizardApplication::Run({}, kProgram), TForm1::kCancelled);
    }

    void ExpectTheSampleIndividualTaken(const std::string& folder) {
        EXPECT_TRUE(m_listed.contains(QStringLiteral("山田太郎 令和6年分")))
            << m_listed.join(",").toStdString();
        EXPECT_FALSE(m_listed.contains(QStringLiteral("株式会社ホルメン商事 第12期")))
            << "individuals only";
        EXPECT_EQ(m_chosen, folder);
        EXPECT_TRUE(m_particulars.contains("データ名=山田太郎"))
            << m_particulars.join("|").toStdString();
        // The バージョン column shows each dataset's version, as a real list does.
        ASSERT_FALSE(m_versions.isEmpty());
        for (const QString& version : m_versions) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                            .match(version)
                            .hasMatch())
                << version.toStdString();
        }
        EXPECT_EQ(m_messages.texts().size(), 1u) << "only the Cancel question";
    }

    static inline std::optional<test::TempDir> s_local;
    static inline std::optional<test::TestServerFolder> s_folder;
    static inline std::optional<test::TestInstallation> s_installation;
    test::ScopedEnv m_mounts;
    QString m_title;
    QStringList m_listed, m_particulars, m_versions;
    std::string m_chosen;
    int m_mode = -1;
};

class WizardSampleStandAlone : public WizardSample {
protected:
    WizardSampleStandAlone() : WizardSample(false) {}
};

class WizardSampleServer : public WizardSample {
protected:
    WizardSampleServer() : WizardSample(true) {}
};

TEST_F(WizardSampleStandAlone, TheSampleIndividualIsChosenInTheDataSelectionDialog) {
    SelectTheSampleIndividual(false, QStringLiteral("sample-data-sentaku"));
    EXPECT_EQ(m_title, "データ選択");
    EXPECT_EQ(m_mode, 0);
    ExpectTheSampleIndividualTaken(platform::joinPath(s_installation->dataFolder, "0001"));
}

TEST_F(WizardSampleServer, TheSampleIndividualIsChosenInTheDataSelectionDialog) {
    SelectTheSampleIndividual(true, QStringLiteral("sample-data-sentaku-server"));
    EXPECT_EQ(m_title, "データ選択（サーバー）");
    EXPECT_EQ(m_mode, 1);
    ExpectTheSampleIndividualTaken(platform::joinPath(s_folder->path(), "data/0001"));
}

// The data server goes away while the operator chooses in the data selection
// dialog (its computer switched off, its cable pulled): the wizard says that
// the connection to the data server was lost, naming the server, and ends as
// it says, result "not completed". It never blames the folder ("no financial
// data here"), never shows the database's English, and never stays open.
class WizardSampleServerLost : public Wizard {
protected:
    WizardSampleServerLost() : Wizard(install()) {}
    ~WizardSampleServerLost() override {
        s_installation.reset();
        s_folder.reset();
        s_local.reset();
        s_relay.reset();
    }
    static const test::TestInstallation& install() {
        const auto found = test::testServer();
        if (!found) {
            throw std::runtime_error("RENDO_TEST_SERVER_STATE is not set: run through ctest");
        }
        const std::string port = found->address.substr(found->address.find('/') + 1);
        s_relay.emplace(std::stoi(port));
        s_local.emplace();
        s_folder.emplace(*found, "wizard-lost");
        s_installation = test::TestInstallation::BuildSample(
            s_local->path(), "127.0.0.1/" + std::to_string(s_relay->port()),
            platform::joinPath(s_folder->path(), "data"));
        return *s_installation;
    }

    static inline std::optional<test::TcpRelay> s_relay;
    static inline std::optional<test::TempDir> s_local;
    static inline std::optional<test::TestServerFolder> s_folder;
    static inline std::optional<test::TestInstallation> s_installation;
};

TEST_F(WizardSampleServerLost, TheWizardSaysTheConnectionWasLostAndEnds) {
    const std::string server = "127.0.0.1/" + std::to_string(s_relay->port());
    logOnWhenAsked("12", "tanto", true);
    whenWizardShown([&](TForm1* form) {
        form->findChild<QPushButton*>("Button2")->click();  // page1 -> page2
        test::onNextModal([&](QWidget* window) {
            auto* box = qobject_cast<TDataSentakuBox*>(window);
            ASSERT_NE(box, nullptr);
            const auto& rows = box->Model()->Rows();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].REC == TSampleCatalogue::kGeneral) {
                    box->PerfectGrid1->setCurrentIndex(box->Model()->index(int(i), 2));
                }
            }
            m_messages.clear();
            s_relay->loseServer();
            box->F12->click();
        });
        form->findChild<QPushButton*>("btnDataSentaku")->click();
    });
    EXPECT_EQ(TWizardApplication::Run({}, kProgram), TForm1::kNotCompleted)
        << "ended as the message says";
    const std::vector<std::string> texts = m_messages.texts();
    ASSERT_FALSE(texts.empty());
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find("財務データがありません"), std::string::npos) << text;
        EXPECT_EQ(text.find("[詳細情報]"), std::string::npos) << "no English details: " << text;
    }
    EXPECT_NE(texts.front().find("データサーバー (" + server + ") との接続が切断されました。"),
              std::string::npos)
        << texts.front();
    EXPECT_EQ(texts.size(), 1u) << "one message, then the end";

    // The message as the operator sees it.
    test::onNextModal(
        [](QWidget* box) { test::saveScreenshot(box, QStringLiteral("wizard-server-lost")); });
    TMessageBox2::Present(m_messages.shown().front());
}
}  // namespace
