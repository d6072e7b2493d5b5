#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <string>

#include "app/TLaunchArguments.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace rendo {

class TComDataExport;
class TDM;
class TProcessLauncher;
class TxAnimeProgressDialog;
class TxWizard;

// The wizard window "連動ﾃﾞｰﾀの作成". Built in a fixed order (FormCreate),
// initialised (Initialise), it logs the operator on when it is first shown
// and, when it goes, tells the calling program the result.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Result codes posted to the parent (and the process's exit code).
    static constexpr int kCreated = 0;
    static constexpr int kCancelled = 1;
    static constexpr int kNotCompleted = 2;

    // `launcher` is the processing launcher the hooks lead to.
    TForm1(TProcessLauncher& launcher, QWidget* parent = nullptr);
    // FormDestroy: frees what the window owns, clears the hooks and tells the
    // parent the result.
    ~TForm1() override;

    // FormCreate with the program's arguments (without its name) and its
    // file; false when the program must end (the message has been shown).
    bool FormCreate(const std::vector<std::string>& arguments, const std::string& programFile);
    // The initialisation step: environment, title and data module. False
    // when the program must end (the message has been shown).
    bool Initialise(TDM* dm, const std::string& programFile);

    int ResultCode() const { return m_resultCode; }
    void SetResultCode(int code) { m_resultCode = code; }
    bool LoggedOn() const { return m_loggedOn; }
    bool DatasetConnected() const { return m_datasetConnected; }
    const TLaunchArguments& Arguments() const { return m_arguments; }
    TComDataExport* ExportObject() const { return m_export.get(); }
    TxWizard* Wizard1() const { return m_wizard; }
    const std::string& SystemDrive() const { return m_systemDrive; }
    const std::string& DocumentsFolder() const { return m_documents; }

    // The logon step (TLogonBox); true when the operator logged on.
    bool Logon();
    // Run once when the window is first shown: logon, system definitions,
    // eras. False when the application ends.
    bool FirstShow();
    // Closes the window keeping the result code (Cancel, finishing); any
    // other close counts as the close box and sets the result to cancelled.
    void CloseWizard();
    // The close query: closes the dataset and logs the operator off. A
    // second call does nothing.
    void FormCloseQuery();

signals:
    // The first showing ended and the application must end.
    void Terminated();
    // The operator has just logged on (the system database is attached).
    void OperatorLoggedOn();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildPage1();
    QWidget* buildPage2();
    QWidget* buildPage4();
    QWidget* buildPage5();
    void setFirstPageTexts();
    void deleteUnusedPages();
    void cancelClicked();
    void notifyParent();
    void installHooks();
    void clearHooks();

    TProcessLauncher& m_launcher;
    TDM* m_dm = nullptr;
    TLaunchArguments m_arguments;
    std::string m_systemDrive;
    int m_resultCode = kNotCompleted;
    bool m_logonUsable = false;
    bool m_datasetConnected = false;
    bool m_loggedOn = false;
    bool m_firstShown = false;
    bool m_parentNotified = false;
    bool m_closingItself = false;
    std::unique_ptr<TComDataExport> m_export;
    std::string m_previousDataPath;
    std::string m_initMessage;
    std::string m_documents;

    TxWizard* m_wizard = nullptr;
    QPushButton* Button1 = nullptr;  // Back
    QPushButton* Button2 = nullptr;  // Next
    QPushButton* btnCancel = nullptr;
    QPlainTextEdit* Memo1a = nullptr;
    QPlainTextEdit* Memo1b = nullptr;
    QLabel* Label2a = nullptr;
    QPushButton* btnDataSentaku = nullptr;
    QTableWidget* listDataInfo = nullptr;
    // Gone with page4 when a parent starts the wizard.
    QPointer<QLabel> Label4a;
    QPointer<QLineEdit> Edit4a;
    QPointer<QToolButton> BitBtn4a;
    QPlainTextEdit* Memo5b = nullptr;
    TxAnimeProgressDialog* xAnimeProgressDialog1 = nullptr;
};

}  // namespace rendo
