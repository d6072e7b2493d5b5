/*
 * Builds the logon dialog and preselects stand-alone or client/server from the environment file's
 * connection mode. OK passes the mode, code and password to TLogonService::Logon, and the result
 * closes the dialog with 1 or 2 or keeps it open for another try. The mode buttons write
 * ConnectMode into the shared framework settings at once, so the server settings dialog and the
 * logon see the current choice. A settings file that cannot be read clears m_canShow, which the
 * caller reads through CanShow.
 */
#include "dialogs/TLogonBox.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/TAppIniCreateBox.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniError.h"

namespace rendo {

using platform::frameworkSettings;

namespace {
// Matches the validator's limit of nine digits.
constexpr int kCodeLength = 9;
constexpr int kPasswordLength = 16;
}  // namespace

TLogonBox::TLogonBox(TDM& dm, TEnvironmentFile file, QWidget* parent)
    : QDialog(parent), m_service(dm, file), m_file(file) {
    setObjectName(QStringLiteral("TLogonBox"));
    setWindowTitle(QStringLiteral("ログイン"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(
        QStringLiteral("%1 を利用するには、").arg(QApplication::applicationDisplayName()), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("オペレータコードとパスワードを入力して下さい。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label1);
    layout->addWidget(Label2);

    auto* form = new QFormLayout;
    txtOpCode = new QLineEdit(this);
    txtOpCode->setObjectName(QStringLiteral("txtOpCode"));
    txtOpCode->setMaxLength(kCodeLength);
    // Accepts from zero to nine digits, so the field can be cleared but never holds a letter.
    txtOpCode->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,9}")), txtOpCode));
    txtOpCode->setInputMethodHints(Qt::ImhDigitsOnly);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(kPasswordLength);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'
    form->addRow(QStringLiteral("コード:"), txtOpCode);
    form->addRow(QStringLiteral("パスワード:"), txtPassword);
    layout->addLayout(form);

    auto* mode = new QGroupBox(this);
    mode->setObjectName(QStringLiteral("GroupBox1"));
    auto* modeRow = new QHBoxLayout(mode);
    btnSA = new QRadioButton(QStringLiteral("スタンドアロン"), mode);
    btnSA->setObjectName(QStringLiteral("btnSA"));
    btnSA->setToolTip(QStringLiteral("このコンピュータで管理しているデータを処理します。"));
    btnCS = new QRadioButton(QStringLiteral("クライアント(C/S)"), mode);
    btnCS->setObjectName(QStringLiteral("btnCS"));
    btnCS->setToolTip(
        QStringLiteral("ネットワークに接続して、サーバーで管理しているデータを処理します。"));
    btnServerSettei = new QPushButton(QStringLiteral("サーバー設定"), mode);
    btnServerSettei->setObjectName(QStringLiteral("btnServerSettei"));
    btnServerSettei->setToolTip(QStringLiteral("データサーバーの情報を設定します。"));
    modeRow->addWidget(btnSA);
    modeRow->addWidget(btnCS);
    modeRow->addStretch(1);
    modeRow->addWidget(btnServerSettei);
    layout->addWidget(mode);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    // Created once as a child of this dialog and reused on each press of サーバー設定.
    m_serverSettings = new TAppIniCreateBox(m_file, this);

    connect(btnSA, &QRadioButton::clicked, this, &TLogonBox::modeClicked);
    connect(btnCS, &QRadioButton::clicked, this, &TLogonBox::modeClicked);
    connect(btnServerSettei, &QPushButton::clicked, this, [this] { m_serverSettings->exec(); });
    // Enter in the password field moves on to OK.
    connect(txtPassword, &QLineEdit::returnPressed, this, [this] { OKBtn->setFocus(); });
    connect(OKBtn, &QPushButton::clicked, this, &TLogonBox::okClicked);
    // Cancel closes with 2, the same code as a logon that failed unexpectedly.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });

    // When the file cannot be read, the mode stays 0 and stand-alone is preselected.
    int connect = 0;
    try {
        connect = m_file.connectMode();
    } catch (const platform::IniError&) {
        m_canShow = false;
    }
    (connect != 0 ? btnCS : btnSA)->setChecked(true);
    // setChecked does not emit clicked, so this call brings ConnectMode and the server button into
    // line with the preselection.
    modeClicked();
    txtOpCode->installEventFilter(this);
    // A dialog of fixed size, as the logon of every office program is.
    const QSize hint = sizeHint();
    // Keeps the width at least 380 even when the size hint is narrower.
    setFixedSize(std::max(380, hint.width()), hint.height());
}

bool TLogonBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtOpCode && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, and masking it lets that key count too. Enter with
        // Shift or Ctrl goes on to QDialog.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            txtPassword->setFocus();
            txtPassword->selectAll();
            // Consuming the key keeps the default OK button from being pressed.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLogonBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set after the base showEvent, so each showing starts at the code field.
    txtOpCode->setFocus();
}

void TLogonBox::modeClicked() {
    // Written on every click, so even a cancelled dialog leaves the last chosen mode in the shared
    // settings.
    frameworkSettings().ConnectMode = btnCS->isChecked() ? 1 : 0;
    btnServerSettei->setEnabled(btnCS->isChecked());
}

void TLogonBox::okClicked() {
    m_lastResult = m_service.Logon(btnCS->isChecked() ? 1 : 0, txtOpCode->text().toStdString(),
                                   txtPassword->text().toStdString());
    switch (m_lastResult) {
        case TLogonResult::LoggedOn:
            done(1);
            break;
        case TLogonResult::Failed:
            done(2);
            break;
        // For a bad code or a wrong password, the code is selected so it can be typed over. Every
        // other result not listed leaves the dialog open with the focus unchanged.
        case TLogonResult::BadCode:
        case TLogonResult::WrongPassword:
            txtOpCode->setFocus();
            txtOpCode->selectAll();
            break;
        default:
            break;
    }
}

}  // namespace rendo
