#pragma once

#include <QDialog>
#include <QString>

#include "data/TEnvironmentFile.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace rendo {

// "データサーバーの設定": where the database server and its system data
// folder are (section SERVER of the environment settings file). Opened only
// from the logon dialog, in client/server mode; result 1 when the settings
// were saved, 2 on Cancel (the file is then left as it was).
class TAppIniCreateBox : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kDefaultHostsFile = "/etc/hosts";

    explicit TAppIniCreateBox(TEnvironmentFile file, QWidget* parent = nullptr);

    // Loads the SERVER settings into the fields (done on every showing).
    void LoadServerSettings();
    // The file whose names "参照" offers.
    void SetHostsFile(const QString& path) { m_hostsFile = path; }

    // The data places offered: the folder that is set (kept first, so that
    // the dialog never proposes another in its place) and the data folder
    // that a data server of the package serves unless its office chose
    // another (the application information's ServerDir). An office's own
    // folder is typed into the field.
    static QStringList DataPlaceItems(const QString& sysDataDir, const QString& serverDir);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okClicked();
    void browseComputers();

    TEnvironmentFile m_file;
    QString m_hostsFile = QString::fromLatin1(kDefaultHostsFile);
    QLineEdit* txtHostName;
    QPushButton* btnCompShow;
    QComboBox* cmbDrive;
    // The data place as it was loaded, so that OK keeps it unless it was changed.
    QString m_loadedDataPlace;
    QLineEdit* txtUserName;
    QLineEdit* txtPassWord;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

}  // namespace rendo
