#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <set>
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
class TFindingsView;
class TPreviewFolder;
class TDataInfomation;
class TDataSentakuListCtl;
class TDM;
class TProcessLauncher;
class TSyotokuzeiGenkaDataExport;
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

    int ResultCode() const { return m_ending ? kNotCompleted : m_resultCode; }
    void SetResultCode(int code) { m_resultCode = code; }
    bool LoggedOn() const { return m_loggedOn; }
    bool DatasetConnected() const { return m_datasetConnected; }
    const TLaunchArguments& Arguments() const { return m_arguments; }
    TSyotokuzeiGenkaDataExport* ExportObject() const { return m_export.get(); }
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
    // The database can no longer be trusted (the reporter's fatal state):
    // the wizard leaves every event loop and ends with "not completed"; its
    // close query then closes the dataset where it can, sends nothing back
    // and removes the logon record.
    void EndAfterFatalError();
    // An error left an event handler and ended the event loop: the same
    // orderly end, "not completed".
    void EndAfterEscapedError();

    // ---- pages and their checks ----
    // Leaving a page: the dataset acceptance on page2, the file check on
    // page4; sets allowChange.
    void Wizard1NextClicking(QObject* sender, bool finalState, bool& allowChange);
    // The last page's press: creates the file.
    void Wizard1NextClick(QObject* sender, bool finalState);
    void Wizard1PageChanged();
    // The file field's "参照": the save dialog.
    void BitBtn4aClick();

    // ---- the dataset ----
    // "データ選択を開く": lets go of the dataset, selects and connects one and
    // lists its particulars.
    void btnDataSentakuClick();
    // 1 when a new dataset was chosen and connected, else 0.
    int SelectAndConnect(int syoriType);
    // Fetches the chosen dataset from its share when it lives there: 1 ready.
    int ReceiveSharedData();
    // Sends a fetched shared dataset back to its share: 1 nothing to do or sent.
    int SendSharedData();
    // The data module's DataCheckHook: validates the dataset's database and
    // marks it damaged; 1 no damage found, 0 damage.
    int VerifyDataset(const std::string& host, const std::string& folder, int quiet);
    bool Damaged() const { return m_damaged; }
    // Whether the last verification of `folder` found it damaged.
    bool FoundDamaged(const std::string& folder) const;

    // ---- the summary and the file ----
    // Fills the summary memo and settles the file in the export object.
    void BuildSummary();
    // Finish status of CreateExportFile.
    static constexpr int kFinishCreated = 1;
    static constexpr int kFinishStopped = 3;
    static constexpr int kFinishFailed = 4;
    int CreateExportFile();
    // "内容確認": the schedule that the file will hold, in a window that can
    // print it or save it as PDF.
    void ShowSchedulePreview();
    // Computes the file's contents into a private folder under the progress
    // window, so that what the ledger holds beyond the file is on the summary
    // page before 完了 (and the preview shows it without computing again).
    // False when the computation failed (the message has been shown).
    bool CheckLedger();

signals:
    // The first showing ended and the application must end.
    void Terminated();
    // The operator has just logged on (the system database is attached).
    void OperatorLoggedOn();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Enter presses the focused button, else 次へ/完了 (the wizard's default
    // button on every page); Esc is ｷｬﾝｾﾙ.
    void keyPressEvent(QKeyEvent* event) override;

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
    void fillDataInfo();
    void releaseDataset();
    void showProgress(const QString& caption, const QString& text);
    void closeProgress();
    bool datasetAccepted();
    bool fileAccepted();
    void finish();
    TDataSentakuListCtl& dataList();
    TDataInfomation& dataInfo();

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
    // Set when the wizard must end after an error it cannot recover from.
    bool m_ending = false;
    std::unique_ptr<TSyotokuzeiGenkaDataExport> m_export;
    std::string m_initMessage;
    std::string m_documents;
    std::string m_programFolder;  // where progress.avi lies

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
    QPushButton* btnPreview = nullptr;  // "内容確認"
    TFindingsView* m_findingsView = nullptr;
    // The contents computed by CheckLedger for the summary page.
    std::unique_ptr<TPreviewFolder> m_checkedFolder;
    std::string m_checkedFile;
    std::unique_ptr<TDataSentakuListCtl> m_dataList;
    std::unique_ptr<TDataInfomation> m_dataInfo;
    bool m_damaged = false;
    // The folders whose last verification found damage: what may go back
    // to a share is decided on the dataset's own verification.
    std::set<std::string> m_damagedFolders;
    // The file is being written on the worker thread: the window cannot be
    // closed meanwhile (its close query would take the dataset away).
    bool m_working = false;
    TxAnimeProgressDialog* xAnimeProgressDialog1 = nullptr;
};

}  // namespace rendo
