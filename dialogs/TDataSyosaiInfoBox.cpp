/*
 * Builds and runs the particulars dialog of one dataset. The constructor calls build, which
 * creates the widgets and connects the buttons, then loadContents. loadContents reads the
 * dataset's information record into m_state and sets every label, enabled flag and visibility from
 * it and the list row. okClicked checks the list name and stores the results. rebuild runs
 * TDataRebuild under a progress window and, on success, sets m_clearDamage and reloads the
 * contents, so readOnly, okClicked and rebuild all read the latest m_state.
 */
#include "dialogs/TDataSyosaiInfoBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "data/DbErrorReport.h"
#include "data/TDM.h"
#include "data/TDataFolderCheck.h"
#include "data/TDataInfomation.h"
#include "data/TDataRebuild.h"
#include "data/TDataSentakuListCtl.h"
#include "db/FbError.h"
#include "dialogs/TProgressWindow.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

// Shown in place of any empty or unset value, such as the code, the name, the fiscal year or the
// person in charge.
constexpr const char* kNotSet = "設定なし";
constexpr const char* kInfoReadFailed = "基本情報の取得に失敗しました。";
constexpr const char* kNoListName = "データリスト名が入力されていません。会社名を設定しますか？";
constexpr const char* kOthersConnected =
    "現在、他のユーザーがデータに接続中です。"
    "他のユーザーがデータに接続している間はデータの再構築は行えません。";
constexpr const char* kConfirmRebuild = "データの再構築を行いますか？";
constexpr const char* kNote1 =
    "注意１）データサイズによりデータ再構築に時間がかかる場合があります。"
    "再構築中にコンピュータの電源は切らないで下さい。";
constexpr const char* kNote2 =
    "注意２）破損データの場合はデータ再構築が適正に行われない場合があります。";
// setMaxLength counts QString characters, so a name of 40 full-width characters still fits.
constexpr int kListNameLength = 40;

// The text can be selected for copying but not edited. The object name lets the label be found
// with findChild.
QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString orNotSet(const QString& text) {
    return text.isEmpty() ? QString::fromUtf8(kNotSet) : text;
}

// A list name without blanks at its ends and without leading full-width blanks.
std::string trimmedName(const std::string& text) {
    std::string name = platform::trim(text);
    while (platform::startsWith(name, "　")) {
        name = platform::trim(name.substr(std::string("　").size()));
    }
    return name;
}

}  // namespace

// Looks for the pair in a table of six. For example (2, 3) gives "個人(クリニック)", while (3, 2) gives
// "", which orNotSet shows as 設定なし.
QString TDataSyosaiInfoBox::DataKindName(int dataKbn, int codeKbn) {
    struct Kind {
        int data, code;
        const char* name;
    };
    static const Kind kinds[] = {
        {1, 1, "法人"},     {2, 1, "個人(一般)"},       {2, 2, "個人(不動産)"},
        {3, 1, "医療法人"}, {2, 3, "個人(クリニック)"}, {2, 4, "個人(農業)"}};
    for (const Kind& kind : kinds) {
        if (kind.data == dataKbn && kind.code == codeKbn) {
            return QString::fromUtf8(kind.name);
        }
    }
    return {};
}

TDataSyosaiInfoBox::TDataSyosaiInfoBox(TDM& dm, TDataInfomation& info, const TDataListRec& row,
                                       const std::string& folder, const std::string& listName,
                                       int updateLock, int openMode, QWidget* parent)
    : QDialog(parent),
      m_dm(dm),
      m_info(info),
      m_row(row),
      m_folder(folder),
      m_initialName(listName),
      m_initialLock(updateLock),
      m_openMode(openMode) {
    // loadContents writes into the widgets that build creates, so the two calls must stay in this
    // order.
    build();
    loadContents();
}

void TDataSyosaiInfoBox::build() {
    setObjectName(QStringLiteral("TDataSyosaiInfoBox"));
    setWindowTitle(QStringLiteral("データの詳細情報"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* management = new QGroupBox(QStringLiteral("管理情報"), this);
    auto* managementForm = new QFormLayout(management);
    txtDataPath = new QLineEdit(management);
    txtDataPath->setObjectName(QStringLiteral("txtDataPath"));
    txtDataPath->setReadOnly(true);
    txtDataPath->setMinimumWidth(380);
    managementForm->addRow(QStringLiteral("データフォルダ:"), txtDataPath);
    auto* statusRow = new QHBoxLayout;
    lblStatus = valueLabel(management, "lblStatus");
    cboxStatusClear = new QCheckBox(QStringLiteral("データの状態をクリアする"), management);
    cboxStatusClear->setObjectName(QStringLiteral("cboxStatusClear"));
    cboxStatusClear->setStyleSheet(QStringLiteral("QCheckBox { color: red; }"));
    statusRow->addWidget(lblStatus);
    statusRow->addSpacing(16);
    statusRow->addWidget(cboxStatusClear);
    statusRow->addStretch(1);
    managementForm->addRow(QStringLiteral("データの状態:"), statusRow);
    cboxDataUpdateLock = new QCheckBox(QStringLiteral("禁止する"), management);
    cboxDataUpdateLock->setObjectName(QStringLiteral("cboxDataUpdateLock"));
    managementForm->addRow(QStringLiteral("データの更新:"), cboxDataUpdateLock);
    auto* seigen = new QHBoxLayout;
    auto* icon = new QLabel(management);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    lblDataSeigenMessage = new QLabel(
        QStringLiteral("現在、オペレータ毎のデータ選択は制限されていません。"), management);
    lblDataSeigenMessage->setObjectName(QStringLiteral("lblDataSeigenMessage"));
    lblDataSeigenMessage->setStyleSheet(
        QStringLiteral("QLabel { color: blue; font-weight: bold; }"));
    seigen->addWidget(icon);
    seigen->addWidget(lblDataSeigenMessage);
    seigen->addStretch(1);
    // Read once, when the dialog is built; the info line shows only when FreeDataSelection is 1.
    const bool free = frameworkSettings().FreeDataSelection == 1;
    icon->setVisible(free);
    lblDataSeigenMessage->setVisible(free);
    managementForm->addRow(seigen);
    layout->addWidget(management);

    auto* basics = new QGroupBox(QStringLiteral("基本情報"), this);
    auto* basicsForm = new QFormLayout(basics);
    lblCode = valueLabel(basics, "lblCode");
    lblDataKbn = valueLabel(basics, "lblDataKbn");
    lblName = valueLabel(basics, "lblName");
    lblKana = valueLabel(basics, "lblKana");
    txtListName = new QLineEdit(basics);
    txtListName->setObjectName(QStringLiteral("txtListName"));
    txtListName->setMaxLength(kListNameLength);
    lblNendo = valueLabel(basics, "lblNendo");
    lblKikan = valueLabel(basics, "lblKikan");
    lblTanto = valueLabel(basics, "lblTanto");
    lblBumonKanri = valueLabel(basics, "lblBumonKanri");
    lblSitenKanri = valueLabel(basics, "lblSitenKanri");
    lblSiwakeKensu = valueLabel(basics, "lblSiwakeKensu");
    basicsForm->addRow(QStringLiteral("コード:"), lblCode);
    basicsForm->addRow(QStringLiteral("データ区分:"), lblDataKbn);
    basicsForm->addRow(QStringLiteral("会社名:"), lblName);
    basicsForm->addRow(QStringLiteral("フリガナ:"), lblKana);
    basicsForm->addRow(QStringLiteral("データリスト名:"), txtListName);
    basicsForm->addRow(QStringLiteral("会計年度:"), lblNendo);
    basicsForm->addRow(QStringLiteral("会計期間:"), lblKikan);
    basicsForm->addRow(QStringLiteral("担当者コード:"), lblTanto);
    basicsForm->addRow(QStringLiteral("部門管理:"), lblBumonKanri);
    basicsForm->addRow(QStringLiteral("本支店管理:"), lblSitenKanri);
    basicsForm->addRow(QStringLiteral("仕訳件数:"), lblSiwakeKensu);
    layout->addWidget(basics);

    auto* keys = new QHBoxLayout;
    F7 = new QPushButton(QStringLiteral("F7:再構築"), this);
    F7->setObjectName(QStringLiteral("F7"));
    // The button does not become the default when it has focus, so Enter still goes to OK or
    // Cancel, whichever loadContents made the default.
    F7->setAutoDefault(false);
    F7->setToolTip(QStringLiteral("データを保存して復元し、データを再構築します。"));
    keys->addWidget(F7);
    keys->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    keys->addWidget(btnOK);
    keys->addWidget(btnCancel);
    layout->addLayout(keys);
    // The dialog takes its layout's size hint and cannot be resized. It refits when loadContents
    // changes label texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(F7, &QPushButton::clicked, this, [this] { rebuild(); });
    // A separate action is needed because the F7 key works whatever the button's state. The
    // isEnabled check keeps the key from rebuilding a dataset whose button is disabled.
    auto* f7 = new QAction(this);
    f7->setShortcut(Qt::Key_F7);
    connect(f7, &QAction::triggered, this, [this] {
        if (F7->isEnabled()) {
            rebuild();
        }
    });
    addAction(f7);
}

// The dataset cannot be edited when it was never opened, when it is locked, or when its list row
// has no SHOUGOU.
bool TDataSyosaiInfoBox::readOnly() const {
    return m_state.STATUS == TDataInfomation::kNeverOpened ||
           m_state.STATUS == TDataInfomation::kLocked || m_row.SHOUGOU.empty();
}

void TDataSyosaiInfoBox::loadContents() {
    const auto& settings = frameworkSettings();
    // Resetting first means a reload after a rebuild, or a missing database file, never shows
    // values left from the previous read.
    m_state = TDataInfomationRec();
    const std::string database = platform::joinPath(m_info.AccessPath(m_folder), settings.DataFile);
    // Without the database file, no information is read and m_state keeps its default values.
    if (m_dm.OpFileExists(database, settings.ConnectMode)) {
        try {
            if (!m_info.ReadIniFile(m_dm, settings.Sys.DbHostName, m_folder, m_state)) {
                m_state.STATUS = TDataInfomation::kNeverOpened;
            }
        } catch (const db::FbError& error) {
            // A dataset whose tables are not the ones this program knows:
            // reported, and shown as a dataset that cannot be changed here.
            ReportDbError(error, "TDataSyosaiInfoBox.FormShow", kInfoReadFailed, true);
            // Drops whatever the failed read had already filled in before marking the dataset
            // never opened.
            m_state = TDataInfomationRec();
            m_state.STATUS = TDataInfomation::kNeverOpened;
        }
    }
    const TDataInfomationRec& s = m_state;

    QString folder = QString::fromStdString(m_folder);
    const QString dataDir = QString::fromStdString(platform::toUpperAscii(settings.DataDir));
    // For example, with DataDir "C:\APP\DATA" the folder "C:\APP\DATA\0001" is shown as
    // "[<AppTitle>のデータ]\0001". The comparison ignores case.
    if (!dataDir.isEmpty() && folder.startsWith(dataDir, Qt::CaseInsensitive)) {
        folder = QStringLiteral("[%1のデータ]").arg(QString::fromStdString(settings.AppTitle)) +
                 folder.mid(dataDir.size());
    }
    txtDataPath->setText(folder);
    lblStatus->setText(QString::fromStdString(TDataInfomation::StatusName(s.STATUS)));
    // The lock box starts from the opener's value, not from the stored state.
    cboxDataUpdateLock->setChecked(m_initialLock == 1);

    // A locked dataset shows "-" for the kana, the department and branch settings and the entry
    // count, so none of these values appear.
    const bool locked = s.STATUS == TDataInfomation::kLocked;
    lblCode->setText(orNotSet(QString::fromStdString(s.CODE)));
    lblDataKbn->setText(orNotSet(DataKindName(s.DATAKBN, s.CODEKBN)));
    lblName->setText(orNotSet(QString::fromStdString(s.SHOUGOU)));
    lblKana->setText(locked ? QStringLiteral("-") : orNotSet(QString::fromStdString(s.KANA)));
    // The opener's list name is used; when it is empty, the row's SHOUGOU is used instead.
    txtListName->setText(
        QString::fromStdString(m_initialName.empty() ? m_row.SHOUGOU : m_initialName));
    // NENDO 5 gives "5期"; zero or a negative value gives 設定なし.
    lblNendo->setText(s.NENDO > 0 ? QStringLiteral("%1期").arg(s.NENDO)
                                  : QString::fromUtf8(kNotSet));
    lblKikan->setText(
        orNotSet(QString::fromStdString(TDataSentakuListCtl::PeriodText(s.KISHU, s.KIMATU))));
    lblTanto->setText(s.TANTO != 0 ? QString::number(s.TANTO) : QString::fromUtf8(kNotSet));
    QString bumon;
    // BUMON 1 with BUMONCNT 3 gives "損益のみに3部門設定". Any BUMON other than 1 or 2 leaves the text
    // empty, so the label shows 設定なし.
    if (s.BUMON == 1) {
        bumon = QStringLiteral("損益のみに%1部門設定").arg(s.BUMONCNT);
    } else if (s.BUMON == 2) {
        bumon = QStringLiteral("全科目に%1部門設定").arg(s.BUMONCNT);
    }
    lblBumonKanri->setText(locked ? QStringLiteral("-") : orNotSet(bumon));
    lblSitenKanri->setText(
        locked ? QStringLiteral("-")
               : orNotSet(s.SITEN == 1 ? QStringLiteral("%1支店設定").arg(s.SITENCNT) : QString()));
    lblSiwakeKensu->setText(locked ? QStringLiteral("-件") : QStringLiteral("%1件").arg(s.SIWAKE));

    // Editing, the state clear and OK.
    const bool lockedOut = readOnly();
    txtListName->setEnabled(!lockedOut);
    cboxDataUpdateLock->setEnabled(!lockedOut);
    const int me = TDataFolderCheck::LoginCode(settings.Sys.OperatorCode);
    // The clear is offered only for a state that TDataFolderCheck does not accept and that is not
    // damaged. The user must also be an all-data user or have the same login code as the operator
    // recorded in the state.
    m_clearOffered = !TDataFolderCheck::Accepted(s.STATUS) &&
                     s.STATUS != TDataInfomation::kDamaged &&
                     (m_dm.IsAllDataUser() || TDataFolderCheck::LoginCode(s.OPCODE) == me);
    cboxStatusClear->setVisible(m_clearOffered);
    cboxStatusClear->setChecked(false);
    // A read-only dataset still gets OK when the clear is offered, so the user can clear its state
    // even though the name and lock are disabled. A never-opened or damaged dataset never gets OK.
    btnOK->setVisible(!(lockedOut && !m_clearOffered) &&
                      s.STATUS != TDataInfomation::kNeverOpened &&
                      s.STATUS != TDataInfomation::kDamaged);
    // F7 is allowed only when NETDRIVE and KYOYULOCK are both 0 or both 1. NETDRIVE 1 with
    // KYOYULOCK 0, or any value other than 0 and 1, disables it.
    const bool here = (m_row.NETDRIVE == 0 && m_row.KYOYULOCK == 0) ||
                      (m_row.NETDRIVE == 1 && m_row.KYOYULOCK == 1);
    F7->setEnabled(!m_row.SHOUGOU.empty() && here);
    // A read-only dialog makes Cancel the focus and the default, so Enter closes it without
    // changing anything.
    if (lockedOut) {
        btnCancel->setFocus();
        btnCancel->setDefault(true);
    } else {
        txtListName->setFocus();
        btnOK->setDefault(true);
    }
}

void TDataSyosaiInfoBox::okClicked() {
    const std::string name = trimmedName(txtListName->text().toStdString());
    // On an empty name the dialog stays open whatever the answer. Yes fills in the company name,
    // from the state or else from the row, and the user must press OK again.
    if (name.empty()) {
        if (platform::showMessage(kNoListName, platform::MsgType::Confirmation,
                                  platform::MsgButtons::YesNo) == platform::MsgResult::Yes) {
            txtListName->setText(
                QString::fromStdString(m_state.SHOUGOU.empty() ? m_row.SHOUGOU : m_state.SHOUGOU));
        }
        txtListName->setFocus();
        return;
    }
    // The results are set only on a valid OK, so after Cancel ListName, UpdateLock and ClearState
    // keep their initial values.
    m_listName = name;
    m_updateLock = cboxDataUpdateLock->isChecked() ? 1 : 0;
    // A checked box counts only while the clear is offered. A box left over from before a reload
    // that hid it is ignored.
    m_clearState = m_clearOffered && cboxStatusClear->isChecked();
    accept();
}

void TDataSyosaiInfoBox::rebuild() {
    const auto& settings = frameworkSettings();
    // Only in client/server mode (ConnectMode 1) are other users' connections checked; stand-alone
    // skips this check.
    if (settings.ConnectMode == 1 &&
        m_dm.AccDatInConnection(TDM::kDatasetDatabase, settings.Sys.DbHostName, false, m_folder)) {
        platform::showMessage(kOthersConnected, platform::MsgType::Warning);
        return;
    }
    std::string question = std::string(kConfirmRebuild) + "\n\n" + kNote1;
    // A damaged dataset also gets the warning that the rebuild may not succeed.
    if (m_state.STATUS == TDataInfomation::kDamaged) {
        question += std::string("\n") + kNote2;
    }
    if (platform::showMessage(question, platform::MsgType::Confirmation,
                              platform::MsgButtons::YesNo) != platform::MsgResult::Yes) {
        return;
    }
    bool rebuilt = false;
    {
        TProgressWindow progress(this, QStringLiteral("再構築中"),
                                 QStringLiteral("再構築中、しばらくお待ちください…"), false);
        TDataRebuild work(m_dm, m_info);
        // Pump lets the worker call into the progress window while it runs; the value Cancelled
        // returns is not passed back.
        work.Pump = [&progress] { progress.Cancelled(); };
        // Called after Pump is set and before Run, so the hook can also replace Pump.
        if (PrepareRebuild) {
            PrepareRebuild(work);
        }
        rebuilt = work.Run(m_row, m_folder);
    }
    // Only a successful rebuild sets ClearDamage and refreshes the status, buttons and values. A
    // failed one leaves the display as it was.
    if (rebuilt) {
        m_clearDamage = true;
        loadContents();
    }
    // Reached after either outcome, including a failed rebuild.
    show();
}

}  // namespace rendo
