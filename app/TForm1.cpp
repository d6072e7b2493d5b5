/*
 * The export wizard window. FormCreate parses the launch arguments, reads the program's
 * information, builds the export and checks the installed product. Initialise then runs the
 * environment step and installs the data-module hooks; it reads the export's caption, so
 * FormCreate must come first. showEvent defers FirstShow (logon and system definitions) until the
 * window is on screen. Every close passes through closeEvent and FormCloseQuery, which close the
 * dataset, return a fetched share and remove the logon. The destructor then clears the hooks and
 * reports ResultCode to a parent window.
 */
#include "app/TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/EEnvironmentError.h"
#include "app/TAppInfoReader.h"
#include "app/TEnvironment.h"
#include "app/TPreviewFolder.h"
#include "app/TVersionCheck.h"
#include "controls/TFindingsView.h"
#include "controls/TxAnimeProgressDialog.h"
#include "controls/TxWizard.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataSentakuListCtl.h"
#include "data/TEnvironmentFile.h"
#include "dialogs/TLogonBox.h"
#include "dialogs/TProcessLauncher.h"
#include "export/TSyotokuzeiGenkaDataExport.h"
#include "platform/FrameworkSettings.h"
#include "platform/KnownFolders.h"
#include "platform/MessageDialog.h"
#include "platform/ParentWindow.h"
#include "platform/Paths.h"
#include "platform/RegistryFile.h"

namespace rendo {

using platform::frameworkSettings;
using platform::MsgButtons;
using platform::MsgType;
using platform::showMessage;

namespace {

// The fixed client size handed to setFixedSize in buildWindow.
constexpr int kClientWidth = 677;
constexpr int kClientHeight = 439;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The system drive of the file-choice rule: on Linux the root folder.
std::string systemDriveOf(const std::string& systemFolder) {
    // For example, "/usr/lib" gives "/", while an empty folder or one not starting with '/' gives
    // an empty string.
    return systemFolder.empty() || systemFolder.front() != '/' ? std::string() : std::string("/");
}

// A multi-line text that looks like a label: read-only, frameless, transparent, without scroll
// bars and never focused.
QPlainTextEdit* memo(QWidget* parent, const char* name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setFocusPolicy(Qt::NoFocus);
    m->viewport()->setAutoFillBackground(false);
    m->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    return m;
}

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) {
        l->setObjectName(QString::fromLatin1(name));
    }
    l->setWordWrap(true);
    return l;
}

// Unparented until AddPage takes it; the object name is what DeletePage looks pages up by.
QWidget* page(const char* name) {
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

}  // namespace

TForm1::TForm1(TProcessLauncher& launcher, QWidget* parent)
    : QWidget(parent), m_launcher(launcher) {
    setObjectName(QStringLiteral("Form1"));
    buildWindow();
}

TForm1::~TForm1() {
    // The lists and the information go first and the export next; the hooks are then cleared so
    // the data module cannot call back into this form, and the parent is told last.
    m_dataList.reset();
    m_dataInfo.reset();
    // FormDestroy: the export writes the linkage settings as it goes.
    m_export.reset();
    clearHooks();
    notifyParent();
}

void TForm1::buildWindow() {
    setWindowTitle(QStringLiteral("連動ﾃﾞｰﾀの作成"));
    // A fixed-size window with only a title, a system menu and a close button.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    // The form's proportional Japanese Gothic at 13 pixels, not scaled.
    QFont gothic(QStringLiteral("Noto Sans CJK JP"));
    gothic.setPixelSize(13);
    setFont(gothic);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    m_wizard = new TxWizard(this);
    m_wizard->setObjectName(QStringLiteral("Wizard1"));
    layout->addWidget(m_wizard, 1);
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 14, 0);
    buttons->addStretch(1);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The same minimum size for all three buttons.
    for (QPushButton* b : {Button1, Button2, btnCancel}) {
        b->setMinimumSize(77, 25);
    }
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addSpacing(43);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Ten pages as the form holds them; those this export does not use are
    // deleted at creation.
    m_wizard->AddPage(buildPage1());
    m_wizard->AddPage(buildPage2());
    m_wizard->AddPage(page("page3"));
    m_wizard->AddPage(buildPage4());
    m_wizard->AddPage(buildPage5());
    for (const char* name : {"page6", "page7", "page8", "page9", "page10"}) {
        m_wizard->AddPage(page(name));
    }
    m_wizard->NextButtonCap = QStringLiteral("次へ(&N) >");
    m_wizard->NextButtonFinCap = QStringLiteral("完了(&F)");
    m_wizard->BackButtonCap = QStringLiteral("< 戻る(&B)");
    // The wizard drives Button1 and Button2 as back and next, and shows the finish caption on the
    // last page.
    m_wizard->SetBackButton(Button1);
    m_wizard->SetNextButton(Button2);
    Button2->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &TForm1::cancelClicked);
    m_wizard->OnNextClicking = [this](QObject* sender, bool finalState, bool& allowChange) {
        Wizard1NextClicking(sender, finalState, allowChange);
    };
    m_wizard->OnNextClick = [this](QObject* sender, bool finalState) {
        Wizard1NextClick(sender, finalState);
    };
    connect(m_wizard, &QStackedWidget::currentChanged, this, &TForm1::Wizard1PageChanged);
    // These buttons are made by the page builders above, so these connects must stay after the
    // AddPage calls.
    connect(btnDataSentaku, &QPushButton::clicked, this, &TForm1::btnDataSentakuClick);
    connect(BitBtn4a.data(), &QToolButton::clicked, this, &TForm1::BitBtn4aClick);
    connect(btnPreview, &QPushButton::clicked, this, &TForm1::ShowSchedulePreview);

    xAnimeProgressDialog1 = new TxAnimeProgressDialog(this);
}

QWidget* TForm1::buildPage1() {
    QWidget* p = page("page1");
    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(24, 24, 24, 8);
    // Two read-only memos on a disabled panel: nothing here takes the focus.
    Memo1a = memo(p, "Memo1a");
    // Memo1a takes a bold font and a fixed height as the heading; Memo1b takes the rest of the
    // page.
    Memo1b = memo(p, "Memo1b");
    QFont heading = Memo1a->font();
    heading.setBold(true);
    Memo1a->setFont(heading);
    Memo1a->setFixedHeight(60);
    layout->addWidget(Memo1a);
    layout->addWidget(Memo1b, 1);
    return p;
}

QWidget* TForm1::buildPage2() {
    QWidget* p = page("page2");
    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(24, 24, 24, 8);
    Label2a = label(QString(), p, "Label2a");
    layout->addWidget(Label2a);
    auto* row = new QHBoxLayout;
    btnDataSentaku = new QPushButton(QStringLiteral("データ選択を開く"), p);
    btnDataSentaku->setObjectName(QStringLiteral("btnDataSentaku"));
    // Room around the text, as a button of its kind has on the other pages.
    btnDataSentaku->setMinimumWidth(
        btnDataSentaku->fontMetrics().horizontalAdvance(btnDataSentaku->text()) + 40);
    row->addWidget(btnDataSentaku);
    row->addStretch(1);
    layout->addLayout(row);
    // Two columns, item and content; rows are filled once a dataset is chosen.
    listDataInfo = new QTableWidget(0, 2, p);
    listDataInfo->setObjectName(QStringLiteral("listDataInfo"));
    listDataInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    listDataInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listDataInfo->verticalHeader()->hide();
    listDataInfo->setHorizontalHeaderLabels({QStringLiteral("項目"), QStringLiteral("内容")});
    listDataInfo->setColumnWidth(0, 150);
    listDataInfo->setColumnWidth(1, 261);
    listDataInfo->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    listDataInfo->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(listDataInfo, 1);
    layout->addWidget(label(QStringLiteral("対象のデータが正しく指定されているか確認し、"
                                           "[次へ]をクリックしてください。"),
                            p, "Label2b"));
    return p;
}

QWidget* TForm1::buildPage4() {
    QWidget* p = page("page4");
    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(24, 24, 24, 8);
    Label4a = label(QString(), p, "Label4a");
    layout->addWidget(Label4a);
    auto* group = new QGroupBox(QStringLiteral("中間ﾌｧｲﾙ"), p);
    group->setObjectName(QStringLiteral("GroupBox4a"));
    auto* row = new QHBoxLayout(group);
    Edit4a = new QLineEdit(group);
    Edit4a->setObjectName(QStringLiteral("Edit4a"));
    BitBtn4a = new QToolButton(group);
    BitBtn4a->setObjectName(QStringLiteral("BitBtn4a"));
    BitBtn4a->setText(QStringLiteral("参照"));
    // Reached by Tab from the field, as a keyboard user expects.
    BitBtn4a->setFocusPolicy(Qt::TabFocus);
    row->addWidget(Edit4a, 1);
    row->addWidget(BitBtn4a);
    layout->addWidget(group);
    layout->addStretch(1);
    layout->addWidget(label(QStringLiteral("中間ファイル名が正しく指定されているか確認し、"
                                           "[次へ]をクリックしてください。"),
                            p, "Label4b"));
    return p;
}

QWidget* TForm1::buildPage5() {
    QWidget* p = page("page5");
    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(24, 24, 24, 8);
    QPlainTextEdit* text = memo(p, "Memo5a");
    text->setPlainText(QStringLiteral(
        "以上で設定が完了しました。\n内容を確認し、よろしければ[完了]をクリックしてください。"));
    text->setFixedHeight(48);
    layout->addWidget(text);
    Memo5b = new QPlainTextEdit(p);
    Memo5b->setObjectName(QStringLiteral("Memo5b"));
    Memo5b->setReadOnly(true);
    // The summary shows a scroll bar always and uses a monospaced 12-pixel font so its columns
    // line up.
    Memo5b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("Noto Sans Mono CJK JP"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPixelSize(12);
    Memo5b->setFont(fixed);
    layout->addWidget(Memo5b, 1);
    // What the ledger holds beyond the file, before 完了 is pressed.
    m_findingsView = new TFindingsView(p);
    layout->addWidget(m_findingsView, 1);
    // What goes to the tax-return program can be looked at before it goes.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnPreview = new QPushButton(QStringLiteral("内容確認"), p);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    row->addWidget(btnPreview);
    layout->addLayout(row);
    return p;
}

void TForm1::installHooks() {
    // Before Initialise has stored a data module there is nothing to hook.
    if (!m_dm) {
        return;
    }
    // Framework dialogs that ask how many processings other than the menu
    // are open always hear "none".
    m_dm->OpenProcessCountHook = [] { return 0; };
    // Launches requested by the data module go through the launcher this form was given.
    m_dm->ProcessLaunchHook = m_launcher.Hook();
    // The data module's dataset checks are routed to this form's VerifyDataset.
    m_dm->DataCheckHook = [this](const std::string& host, const std::string& folder, int quiet) {
        return VerifyDataset(host, folder, quiet);
    };
}

void TForm1::clearHooks() {
    // Both the installing and the clearing do nothing without a data module, so either may run
    // whether or not Initialise succeeded.
    if (!m_dm) {
        return;
    }
    m_dm->OpenProcessCountHook = nullptr;
    // Reset to nothing so the data module holds no lambda that captures this form after it is
    // gone.
    m_dm->ProcessLaunchHook = nullptr;
    m_dm->DataCheckHook = nullptr;
}

bool TForm1::FormCreate(const std::vector<std::string>& arguments, const std::string& programFile) {
    auto& settings = frameworkSettings();
    // The hooks live in the data module, made by the initialisation step;
    // they are installed as soon as it exists.
    m_systemDrive = systemDriveOf(platform::KnownFolders::system());
    // Every start begins as not completed; cancelClicked and closeEvent set kCancelled.
    m_resultCode = kNotCompleted;
    m_wizard->SetPageIndex(0);

    m_arguments = TLaunchArguments::Parse(arguments);
    // Refused arguments end the start with the fixed refusal text before anything else is read.
    if (m_arguments.refused) {
        showMessage(TLaunchArguments::kRefusedMessage, MsgType::Error);
        return false;
    }
    if (m_arguments.fromParent) {
        // The parent stays disabled until notifyParent enables it again. page4, where the user
        // names the intermediate file, is removed on this road.
        platform::ParentWindow(m_arguments.parentWindow).EnableWindow(false);
        m_wizard->DeletePage(QStringLiteral("page4"));
    }

    TAppInfo info;
    const int read = TAppInfoReader::Read(programFile, info);
    // Any result other than kRead ends FormCreate with that result's own message.
    if (read != TAppInfoReader::kRead) {
        showMessage(TAppInfoReader::MessageFor(read), MsgType::Error);
        return false;
    }
    settings.PartnerEdition = TAppInfoReader::IsPartnerEdition(info);
    TAppInfoReader::CopyToFramework(info, settings);

    // The export is built from the arguments' output file and word. A throw and an empty
    // TargetName both fail with the same text, and the throw adds its own reason.
    try {
        m_export = std::make_unique<TSyotokuzeiGenkaDataExport>(m_arguments.outputFile,
                                                                int(m_arguments.word));
    } catch (const std::exception& e) {
        showMessage(
            std::string("起動情報の初期化に失敗しました。アプリケーションを強制終了します。\n") +
                e.what(),
            MsgType::Error);
        return false;
    }
    if (m_export->TargetName.empty()) {
        showMessage("起動情報の初期化に失敗しました。アプリケーションを強制終了します。",
                    MsgType::Error);
        return false;
    }
    // The same check as the command line's: a registry file that is missing
    // or unreadable is named rather than taken for an old product.
    if (const std::string refusal = TVersionCheck::InstalledProductRefusal(
            info.AppTitle, m_export->ProgramVer, m_export->RequiredProgramVer,
            platform::RegistryFile::defaultPath());
        !refusal.empty()) {
        showMessage(refusal, MsgType::Error);
        return false;
    }
    m_documents = platform::KnownFolders::documents();
    m_programFolder = platform::extractFileDir(programFile);
    setWindowTitle(q(m_export->Caption));
    setFirstPageTexts();
    // Runs after the texts are set; it relies on m_export, which is set above.
    deleteUnusedPages();
    // Edit4a is tested because page4 may have been deleted above for a launch from a parent.
    if (Edit4a) {
        Edit4a->setText(q(m_export->ExportFile));
    }
    return true;
}

void TForm1::setFirstPageTexts() {
    const QString program = q(m_export->ProgramName);
    const QString target = q(m_export->TargetName);
    // Only the first-page heading differs for a launch from a parent; the rest of the text is
    // shared.
    if (!m_arguments.fromParent) {
        Memo1a->setPlainText(
            QStringLiteral("『%1』から『%2』へデータを連動させるための\n中間ファイルを作成します。")
                .arg(program, target));
    } else {
        Memo1a->setPlainText(
            QStringLiteral("『%1』から『%2』へデータの連動をおこないます。").arg(program, target));
    }
    // The empty lines push the "click next" sentence toward the bottom of the memo.
    Memo1b->setPlainText(
        QStringLiteral("『%1』が起動している場合は終了してください。").arg(program) +
        QStringLiteral("\n\n\n\n\n\n作成を始めるには[次へ]をクリックしてください。"));
    Label2a->setText(
        QStringLiteral("連動元となる対象データを「データ選択を開く」ボタンを押して指定します。"));
    if (Label4a) {
        Label4a->setText(
            QStringLiteral("連動先となる『%1』で使用する中間ファイルを指定します。").arg(target));
    }
}

void TForm1::deleteUnusedPages() {
    const std::string& prefix = m_export->BusinessPrefix;
    // For example, with prefix "UG_G", pages 6 to 8 and page9 are deleted, while page3 and page10
    // stay; with "HJ_G", page3 and page10 go as well.
    for (const char* always : {"page6", "page7", "page8"}) {
        m_wizard->DeletePage(QString::fromLatin1(always));
    }
    if (prefix != "HJ" && prefix != "RC") {
        m_wizard->DeletePage(QStringLiteral("page9"));
    }
    if (prefix == "HJ_G" || prefix == "ST_G" || prefix == "RC_G") {
        m_wizard->DeletePage(QStringLiteral("page3"));
    }
    if (prefix != "UG_G") {
        m_wizard->DeletePage(QStringLiteral("page10"));
    }
}

bool TForm1::Initialise(TDM* dm, const std::string& programFile) {
    auto& settings = frameworkSettings();
    // The display name is known from the start, so that the messages name
    // the program.
    settings.DisplayName = TEnvironment::kDisplayName;
    // The generic text is used for any failure other than EEnvironmentError, such as a missing
    // data module.
    m_initMessage = std::string("アプリケーションの初期化に失敗しました。\n") +
                    TEnvironment::kDisplayName + "を終了します。";
    try {
        TEnvironment::Initialise(programFile, settings);
        // Uses m_export, so FormCreate must have made it first.
        QApplication::setApplicationDisplayName(q(m_export->Caption));
        setWindowTitle(q(m_export->Caption));
        if (!dm) {
            throw std::runtime_error("no data module");
        }
        // m_dm is stored only on success, so after a failure installHooks and FormCloseQuery do
        // nothing.
        m_dm = dm;
        installHooks();
    } catch (const EEnvironmentError& e) {
        showMessage(e.what(), MsgType::Error, MsgButtons::Yes);
        return false;
    } catch (const std::exception&) {
        showMessage(m_initMessage, MsgType::Error, MsgButtons::Yes);
        return false;
    }
    return true;
}

bool TForm1::Logon() {
    TLogonBox box(*m_dm, TEnvironmentFile(frameworkSettings().EnvironmentFile), this);
    // When the logon box cannot be shown, the logon fails without opening the dialog.
    m_logonUsable = box.CanShow();
    if (!m_logonUsable) {
        return false;
    }
    return box.exec() == 1;
}

bool TForm1::FirstShow() {
    // Draws the window before the modal logon opens over it.
    repaint();
    frameworkSettings().DisplayName = TEnvironment::kDisplayName;
    m_loggedOn = Logon();
    if (m_loggedOn) {
        emit OperatorLoggedOn();
        // A logon whose system definitions cannot be read is undone: the logon information is
        // deleted and the definition database is released.
        if (m_dm->fnGetSysDef()) {
            m_dm->fnGetGengo();
            return true;
        }
        m_dm->DeleteLogonInfo();
        m_loggedOn = false;
        if (m_dm->IBDatabaseDEF().connected()) {
            m_dm->IBDatabaseDEF().letGo();
        }
        return false;
    }
    // A refused or cancelled logon releases any definition connection it left open.
    if (m_dm->IBDatabaseDEF().connected()) {
        m_dm->IBDatabaseDEF().letGo();
    }
    return false;
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs only once, and not at all without a data module.
    if (m_firstShown || !m_dm) {
        return;
    }
    m_firstShown = true;
    // After the window is on the screen: the logon opens over it.
    QTimer::singleShot(0, this, [this] {
        if (!FirstShow()) {
            // The program ends itself: no close that follows is the close box.
            m_closingItself = true;
            emit Terminated();
        }
    });
}

void TForm1::cancelClicked() {
    if (showMessage("[キャンセル]ボタンが押されました。\n"
                    "連動データの作成ウィザードを終了してもよろしいですか？\n",
                    MsgType::Information, MsgButtons::YesNo) == platform::MsgResult::Yes) {
        m_resultCode = kCancelled;
        CloseWizard();
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is ignored so that keypad Enter counts; any other modifier passes the
    // key on.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        // A focused button inside this window is clicked; otherwise the next or finish button is.
        // The key is consumed even when the chosen button is hidden or disabled.
        QAbstractButton* pressed = focused && isAncestorOf(focused) ? focused : Button2;
        if (pressed->isVisible() && pressed->isEnabled()) {
            pressed->click();
        }
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        // Escape goes through btnCancel so that the same confirmation is asked.
        if (btnCancel->isEnabled()) {
            btnCancel->click();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::CloseWizard() {
    // The flag is raised only around close(), so a later close-box close is still taken as a
    // cancel, even if this one was ignored while working.
    m_closingItself = true;
    close();
    m_closingItself = false;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // While work runs, every close is refused, the wizard's own included.
    if (m_working) {
        event->ignore();
        return;
    }
    // Any close the wizard did not start itself is the close box: the user
    // cancelled.
    if (!m_closingItself) {
        m_resultCode = kCancelled;
    }
    FormCloseQuery();
    event->accept();
}

void TForm1::EndAfterFatalError() {
    // m_ending makes FormCloseQuery skip reconnecting and returning the share.
    m_ending = true;
    // Every event loop ends, the modal ones too; the close query runs when
    // the main loop has returned.
    QCoreApplication::exit(kNotCompleted);
}

void TForm1::EndAfterEscapedError() {
    // Only marks the end; unlike the fatal case, no event loop is exited.
    m_ending = true;
}

void TForm1::FormCloseQuery() {
    // Without a data module there is neither a dataset nor a logon to undo.
    if (!m_dm) {
        return;
    }
    auto& sys = frameworkSettings().Sys;
    if (m_datasetConnected) {
        // After a fatal error the dataset is closed only where its
        // connection still stands, and nothing goes to a share.
        if (!m_ending && !m_dm->IBDatabaseDAT().connected()) {
            // The dataset is reconnected so that the close below can record its use.
            m_dm->fnAccDatConnected(sys.DbHostName, sys.CurrentDataPath, false);
        }
        if (m_dm->IBDatabaseDAT().connected()) {
            m_dm->fnAccDatClose(sys.CurrentDataPath, true, false);
        }
        // Cleared so that a second close query leaves the dataset alone.
        m_datasetConnected = false;
        // A fetched shared dataset goes back to its share.
        if (m_loggedOn && !m_ending) {
            SendSharedData();
        }
    }
    if (m_loggedOn) {
        // The definition database is reconnected if needed so that the logon information can be
        // deleted, then released.
        if (!m_dm->IBDatabaseDEF().connected()) {
            m_dm->fnAccDefConnected(sys.DbHostName);
        }
        m_dm->DeleteLogonInfo();
        if (m_dm->IBDatabaseDEF().connected()) {
            m_dm->IBDatabaseDEF().letGo();
        }
        m_loggedOn = false;
    }
}

void TForm1::notifyParent() {
    // Runs at most once, and only for a launch from a parent.
    if (!m_arguments.fromParent || m_parentNotified) {
        return;
    }
    m_parentNotified = true;
    const platform::ParentWindow parent(m_arguments.parentWindow);
    parent.SetForegroundWindow();
    // Undoes the disable done in FormCreate, then posts the launch's message and word with the
    // result code as the last value.
    parent.EnableWindow(true);
    parent.PostMessage(m_arguments.message, m_arguments.word, std::uint32_t(ResultCode()));
}

}  // namespace rendo
