#pragma once

#include <QDialog>

#include "data/TEnvironmentFile.h"
#include "data/TLogonService.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rendo {

class TAppIniCreateBox;
class TDM;

// "ログイン": the operator's code and password and the choice between this
// computer's data (stand-alone) and a database server (client/server). The
// logon itself is TLogonService's; this dialog collects what it needs, keeps
// itself open on every refusal and closes with 1 when the operator is logged
// on, with 2 on Cancel or when the logon failed unexpectedly.
class TLogonBox : public QDialog {
    Q_OBJECT
public:
    TLogonBox(TDM& dm, TEnvironmentFile file, QWidget* parent = nullptr);

    // The dialog can be shown (its settings file could be read).
    bool CanShow() const { return m_canShow; }
    // The outcome of the last OK press.
    TLogonResult LastResult() const { return m_lastResult; }
    TAppIniCreateBox* ServerSettings() const { return m_serverSettings; }

protected:
    void showEvent(QShowEvent* event) override;
    // Enter in the operator field moves to the password field rather than
    // pressing OK with an empty password.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void modeClicked();
    void okClicked();

    TLogonService m_service;
    TEnvironmentFile m_file;
    TAppIniCreateBox* m_serverSettings;
    bool m_canShow = true;
    TLogonResult m_lastResult = TLogonResult::Refused;

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* txtOpCode;
    QLineEdit* txtPassword;
    QRadioButton* btnSA;
    QRadioButton* btnCS;
    QPushButton* btnServerSettei;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

}  // namespace rendo
