#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/TDataFolderCheck.h"
#include "data/TDataInfomation.h"
#include "data/TDataKensakuRec.h"
#include "data/TDataPlaceList.h"
#include "data/TDataSentakuListCtl.h"
#include "dialogs/TProcessForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;
class QWidget;

namespace rendo {

class TDM;
class TProcessLauncher;
class TDataSentakuGridModel;
class TDataSyosaiInfoBox;

// The data selection screen "データ選択": the datasets of the installation in
// a grid, from which the user picks one. A processing form of the launcher
// under the name "HmDataSenkaku". On result 1 the chosen dataset's local
// folder is CurrentDataPath and its registered path SelectedListPath; on 2
// CurrentDataPath is the folder that was current when it opened (when that
// still holds a dataset) or left as it was.
//
// Besides selecting, the user sorts by a column header, searches by typing
// the start of a code, and acts on the focused row (lock, shared-data
// transfer, detail information, refresh of the list).
class TDataSentakuBox : public TProcessForm {
    Q_OBJECT
public:
    static constexpr const char* kProcessName = "HmDataSenkaku";

    explicit TDataSentakuBox(TDM& dm, QWidget* parent = nullptr);
    // With a given mount table (tests; otherwise this machine's).
    TDataSentakuBox(TDM& dm, platform::MountTable mounts, QWidget* parent = nullptr);
    ~TDataSentakuBox() override;

    // Registers the form with the launcher; it works on `dm`, which outlives
    // every launch.
    static void Register(TProcessLauncher& launcher, TDM& dm);

    void SetParams(const std::vector<std::string>& lines) override;
    int Execute(bool modal) override;

    // Controls, by the names the framework gives them.
    QWidget* pnlDataMan = nullptr;
    QComboBox* cmbDataMan = nullptr;
    QPushButton* btnDataMan = nullptr;
    QCheckBox* cboxKyoyuDataAuto = nullptr;
    QToolButton* btnKyoyuDataUp = nullptr;
    QToolButton* btnKyoyuDataDown = nullptr;
    QToolButton* btnSearchCancel = nullptr;
    QToolButton* btnSearch = nullptr;
    QToolButton* btnDataInfo = nullptr;
    QToolButton* btnListUpdate = nullptr;
    QTableView* PerfectGrid1 = nullptr;
    QLineEdit* txtIncSerch = nullptr;
    QPlainTextEdit* HintArea = nullptr;
    QPushButton* ESC = nullptr;
    std::vector<QPushButton*> FKeys;  // F1 ... F8
    QPushButton* F12 = nullptr;
    QTimer* IncSerchTimer = nullptr;

    TDataSentakuGridModel* Model() const { return m_model; }
    // Called with the detail information window before it opens (tests).
    std::function<void(TDataSyosaiInfoBox&)> PrepareInfoBox;
    const TDataKensakuRec& Jyoken() const { return m_jyoken; }
    int CurrentRow() const;

protected:
    void PrepareContents() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // Runs an action of the dialog so that no error leaves it through the
    // event loop: a database error is reported (context
    // "TDataSentakuBox.<action>"), any other shown.
    void guarded(const char* action, const std::function<void()>& body);
    // Lists the datasets in the current order; the row of `keepRec` (a list
    // number) stays current when it is listed, else the current dataset's.
    void loadList(int keepRec = 0);
    void setCurrentRow(int row);
    void rowChanged();
    void updateKeys();
    // Why the current row cannot be chosen; empty when it can.
    QString rowHint() const;
    // The hint line: the focused control's hint, or why the row is refused.
    void showHint();
    void select();
    void sortBy(int column);
    void addSearchText(const QString& text);
    void finishSearch();
    bool autoTransfer() const;
    // The folder whose dataset a row stands for when selected.
    std::string checkedFolder(const TDataSentakuRec& rec) const;

    // Actions on the focused row.
    // Reads the row afresh from the list into the grid; false (the grid
    // reloaded when the number now names another folder) when it cannot.
    bool rereadRow(int row);
    void lockClicked(int row);
    void receiveShared();
    void sendShared();
    void showInfo();
    void refreshList();

    TDM& m_dm;
    TDataSentakuListCtl m_list;
    TDataInfomation m_info;
    TDataFolderCheck m_check;
    TDataKensakuStore m_store;
    TDataKensakuRec m_jyoken;
    std::optional<TDataKensakuRec> m_callerJyoken;
    std::vector<TDataPlace> m_places;
    TDataSentakuGridModel* m_model = nullptr;
    std::string m_previousPath;
    QString m_incText;
    int m_incInterval = 0;
    bool m_typeOutOfRange = false;
    bool m_listResponsive = true;
};

}  // namespace rendo
