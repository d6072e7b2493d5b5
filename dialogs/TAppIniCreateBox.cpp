/*
 * Lets the user set the data server's host name and data folder, and writes them into the SERVER
 * section of the environment settings file. Each showing reloads the fields from that file through
 * LoadModeSettings into the shared framework settings. OK copies the fields back into those same
 * settings and checks them in order. When they pass, it writes six SERVER keys inside one update,
 * unless the file already holds the same values. The database account travels through hidden,
 * disabled fields rather than being typed. Result 1 means saved or already matching; 2 means
 * cancelled.
 */
#include "dialogs/TAppIniCreateBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/TLogonService.h"
#include "dialogs/TServerComputerBox.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniError.h"
#include "platform/IniFile.h"
#include "platform/MessageDialog.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

// Turns a std::string from the settings into a QString for the widgets; fromStdString reads the
// bytes as UTF-8.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Shown when OK finds a changed data place that does not begin with "/"; an unchanged place is
// accepted as it was loaded.
constexpr const char* kDataPlaceNotAFolder =
    "データの場所には、データサーバー上のフォルダを「/」から始まる形で入力して下さい。";

// Whether saving would change nothing that the logon reads from the SERVER
// section: then the file is not written at all and stays byte for byte.
bool sameAsTheFile(const TEnvironmentFile& file, const platform::TFrameworkSettings& wanted) {
    // Starts from the wanted settings, so fields that LoadModeSettings leaves alone compare equal
    // and only the SERVER values it reads can differ.
    platform::TFrameworkSettings saved = wanted;
    try {
        TLogonService::LoadModeSettings(file, 1, saved);
    } catch (const platform::IniError&) {
        // An unreadable file never matches, so OK goes on to write it anew.
        return false;
    }
    // Host names are compared as the logon's server compares them.
    return platform::toLowerAscii(saved.Sys.DbHostName) == wanted.Sys.DbHostName &&
           !saved.GlobalFlag && saved.Sys.SysDataDir == wanted.Sys.SysDataDir &&
           saved.Sys.DbUserName == wanted.Sys.DbUserName &&
           saved.Sys.DbPassword == wanted.Sys.DbPassword;
}

}  // namespace

// Builds the widgets only; the fields are filled by LoadServerSettings from showEvent, so the file
// is read again on each showing.
TAppIniCreateBox::TAppIniCreateBox(TEnvironmentFile file, QWidget* parent)
    : QDialog(parent), m_file(std::move(file)) {
    setObjectName(QStringLiteral("TAppIniCreateBox"));
    setWindowTitle(QStringLiteral("データサーバーの設定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* text1 = new QLabel(QStringLiteral("データサーバーを利用するための設定をおこないます。"));
    text1->setObjectName(QStringLiteral("Label1"));
    auto* text2 = new QLabel(QStringLiteral("データサーバーの情報を入力して下さい。"));
    text2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(text1);
    layout->addWidget(text2);

    auto* group = new QGroupBox(QStringLiteral("データサーバー"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(group);
    txtHostName = new QLineEdit(group);
    txtHostName->setObjectName(QStringLiteral("txtHostName"));
    txtHostName->setToolTip(
        QStringLiteral("接続先のコンピューター名またはIPアドレスを入力して下さい。"));
    btnCompShow = new QPushButton(QStringLiteral("参照"), group);
    btnCompShow->setObjectName(QStringLiteral("btnCompShow"));
    btnCompShow->setToolTip(
        QStringLiteral("ネットワークに接続されているコンピュータを表示します。"));
    auto* hostRow = new QHBoxLayout;
    hostRow->addWidget(txtHostName, 1);
    hostRow->addWidget(btnCompShow);
    form->addRow(QStringLiteral("コンピュータ名:"), hostRow);

    // The whole folder on the server: a drive letter and a fixed folder
    // under it have no counterpart there.
    cmbDrive = new QComboBox(group);
    cmbDrive->setObjectName(QStringLiteral("cmbDrive"));
    // Editable so that an office's own folder can be typed; NoInsert keeps typed text out of the
    // list, which stays the offered folders.
    cmbDrive->setEditable(true);
    cmbDrive->setInsertPolicy(QComboBox::NoInsert);
    // Room for a folder such as the package's /var/lib/soranis-rendo-server/data.
    cmbDrive->setMinimumContentsLength(40);
    cmbDrive->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbDrive->setToolTip(QStringLiteral(
        "データサーバーがデータを置いているフォルダです。サーバーで設定を変えていなければ、"
        "一覧のフォルダを選んで下さい。"));
    form->addRow(QStringLiteral("データの場所:"), cmbDrive);

    // The database account is the installation's: kept, never shown.
    txtUserName = new QLineEdit(group);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassWord = new QLineEdit(group);
    txtPassWord->setObjectName(QStringLiteral("txtPassWord"));
    txtPassWord->setEchoMode(QLineEdit::Password);
    for (QLineEdit* hidden : {txtUserName, txtPassWord}) {
        hidden->setEnabled(false);
        hidden->hide();
    }
    // Seeded from the current settings; LoadServerSettings overwrites both fields with the file's
    // values when the dialog is shown.
    txtUserName->setText(q(frameworkSettings().Sys.DbUserName));
    txtPassWord->setText(q(frameworkSettings().Sys.DbPassword));
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // The default button, so Enter in the host field runs okClicked.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TAppIniCreateBox::okClicked);
    // Cancel ends with 2 and writes nothing.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(btnCompShow, &QPushButton::clicked, this, &TAppIniCreateBox::browseComputers);
    setMinimumWidth(420);
}

// Keeps the order sysDataDir then serverDir, skipping blank folders and a duplicate. Example: ("",
// "/data") gives ["/data"]; ("/x", "/x") gives ["/x"].
QStringList TAppIniCreateBox::DataPlaceItems(const QString& sysDataDir, const QString& serverDir) {
    QStringList items;
    for (const QString& folder : {sysDataDir, serverDir}) {
        if (!folder.trimmed().isEmpty() && !items.contains(folder)) {
            items << folder;
        }
    }
    return items;
}

void TAppIniCreateBox::LoadServerSettings() {
    auto& settings = frameworkSettings();
    try {
        // Loads straight into the shared framework settings, so what the dialog shows is also what
        // the program now holds.
        TLogonService::LoadModeSettings(m_file, 1, settings);
    } catch (const platform::IniError&) {
        // An unreadable file shows empty fields; saving writes it anew.
    }
    txtHostName->setText(q(settings.Sys.DbHostName));
    // Kept exactly as read, untrimmed, so that OK can tell whether the user changed the place and
    // can save it unaltered otherwise.
    m_loadedDataPlace = q(settings.Sys.SysDataDir);
    cmbDrive->clear();
    cmbDrive->addItems(DataPlaceItems(m_loadedDataPlace, q(settings.ServerDir)));
    // The folder that is set; with none yet, a server's as the package sets
    // it up.
    cmbDrive->setCurrentIndex(0);
    txtUserName->setText(q(settings.Sys.DbUserName));
    txtPassWord->setText(q(settings.Sys.DbPassword));
}

// Reloads before the base handler runs, so each opening reflects the file as it is now and drops
// edits from an earlier showing.
void TAppIniCreateBox::showEvent(QShowEvent* event) {
    LoadServerSettings();
    QDialog::showEvent(event);
}

// Checks the host, user and password, then the data place, then storable characters. It stops at
// the first failure and leaves the dialog open, with the shared settings already holding the new
// values.
void TAppIniCreateBox::okClicked() {
    auto& settings = frameworkSettings();
    // Taken before the checks, as the framework does.
    settings.Sys.DbHostName = txtHostName->text().trimmed().toLower().toStdString();
    // The folder as it was loaded when it was not changed (Linux paths keep
    // their letter case).
    const QString place = cmbDrive->currentText().trimmed();
    // Both sides are trimmed, so a place that differs only by surrounding spaces counts as
    // unchanged.
    const bool placeChanged = place != m_loadedDataPlace.trimmed();
    settings.Sys.SysDataDir = (placeChanged ? place : m_loadedDataPlace).toStdString();
    settings.Sys.DbUserName = txtUserName->text().toUpper().toStdString();
    settings.Sys.DbPassword = txtPassWord->text().toLower().toStdString();
    // All three flags are saved as off; the file gets GOGLOBAL and GROUP as NO to match, and
    // sameAsTheFile requires the file's GlobalFlag off.
    settings.GlobalFlag = false;
    settings.GroupFlag = false;
    settings.ServerFlag = false;

    auto refuse = [](const std::string& text) {
        platform::showMessage(text, platform::MsgType::Error, platform::MsgButtons::Yes);
    };
    if (txtHostName->text().trimmed().isEmpty()) {
        refuse("コンピュータ名が指定されていません。\n入力してください。");
        txtHostName->setFocus();
        return;
    }
    if (txtUserName->text().trimmed().isEmpty()) {
        refuse("データベースのユーザーが指定されていません。\n入力してください。");
        return;
    }
    if (txtPassWord->text().trimmed().isEmpty()) {
        refuse("データベースのパスワードが指定されていません。\n入力してください。");
        return;
    }
    // Only a changed place must start with "/"; a loaded one passes as it is, even when empty.
    if (placeChanged && !place.startsWith(QLatin1Char('/'))) {
        refuse(kDataPlaceNotAFolder);
        cmbDrive->setFocus();
        return;
    }
    // What the file cannot hold as it is would come back as another server
    // or folder: told here, before anything is written.
    for (const std::string& value : {settings.Sys.DbHostName, settings.Sys.SysDataDir}) {
        // Checked on the lowercased, trimmed strings, exactly as they would be written.
        if (!platform::IniFile::holdsAsIs(value)) {
            refuse(
                "次の値には、環境設定ファイルに記録できない文字 (制御文字、Shift_JIS にない"
                "文字) が含まれています。\n入力し直して下さい。\n" +
                value);
            return;
        }
    }
    // Nothing to change: accepted without touching the file.
    if (sameAsTheFile(m_file, settings)) {
        done(1);
        return;
    }
    try {
        platform::IniFile ini(m_file.path());
        // Mode 0600 applies when the file is created, so the stored database password is readable
        // by its owner only.
        ini.setCreateMode(0600);
        // All six keys are written inside one update call; an IniError from it lands in the catch
        // below, and the dialog stays open.
        ini.update([&] {
            ini.writeString("SERVER", "HOSTNAME", settings.Sys.DbHostName);
            ini.writeString("SERVER", "GOGLOBAL", "NO");
            ini.writeString("SERVER", "GROUP", "NO");
            ini.writeString("SERVER", "SYSDIR", settings.Sys.SysDataDir);
            ini.writeString("SERVER", "USER", settings.Sys.DbUserName);
            ini.writeString("SERVER", "PASSWORD", settings.Sys.DbPassword);
        });
    } catch (const platform::IniError& e) {
        platform::showMessage(
            std::string("データサーバーの設定を保存できませんでした。\n") + e.what(),
            platform::MsgType::Error);
        return;
    }
    // Saved: result 1 for the logon dialog.
    done(1);
}

// Offers the names from m_hostsFile together with the current text. Only an accepted, non-empty
// choice replaces the field, so closing the list keeps what was typed.
void TAppIniCreateBox::browseComputers() {
    TServerComputerBox box(TServerComputerBox::HostNames(m_hostsFile, txtHostName->text()),
                           txtHostName->text(), this);
    if (box.exec() == QDialog::Accepted && !box.SelectedHost().isEmpty()) {
        txtHostName->setText(box.SelectedHost());
    }
}

}  // namespace rendo
