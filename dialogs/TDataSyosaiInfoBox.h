#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "data/TDataInfomationRec.h"
#include "data/TDataListRec.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rendo {

class TDM;
class TDataInfomation;
class TDataRebuild;

// "データの詳細情報": the particulars of one dataset of the selection list, where
// the user changes the list name and the update lock, clears a state left
// behind (使用中 after an abnormal end) and rebuilds the dataset (F7).
// Results after OK: ListName, UpdateLock, ClearState; after any close:
// ClearDamage (set by a successful rebuild).
class TDataSyosaiInfoBox : public QDialog {
    Q_OBJECT
public:
    // `folder` upper-cased as the opener gives it; `listName` and
    // `updateLock` the row's; `openMode` 0 from the data selection dialog.
    TDataSyosaiInfoBox(TDM& dm, TDataInfomation& info, const TDataListRec& row,
                       const std::string& folder, const std::string& listName, int updateLock,
                       int openMode, QWidget* parent = nullptr);

    const std::string& ListName() const { return m_listName; }
    int UpdateLock() const { return m_updateLock; }
    bool ClearState() const { return m_clearState; }
    bool ClearDamage() const { return m_clearDamage; }
    const TDataInfomationRec& State() const { return m_state; }

    // A test's hold on the rebuild's worker (it injects failures there).
    std::function<void(TDataRebuild&)> PrepareRebuild;

    QLineEdit* txtDataPath = nullptr;
    QLabel* lblStatus = nullptr;
    QCheckBox* cboxStatusClear = nullptr;
    QCheckBox* cboxDataUpdateLock = nullptr;
    QLabel* lblDataSeigenMessage = nullptr;
    QLabel* lblCode = nullptr;
    QLabel* lblDataKbn = nullptr;
    QLabel* lblName = nullptr;
    QLabel* lblKana = nullptr;
    QLineEdit* txtListName = nullptr;
    QLabel* lblNendo = nullptr;
    QLabel* lblKikan = nullptr;
    QLabel* lblTanto = nullptr;
    QLabel* lblBumonKanri = nullptr;
    QLabel* lblSitenKanri = nullptr;
    QLabel* lblSiwakeKensu = nullptr;
    QPushButton* F7 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The data kind of a (DATAKBN, CODEKBN) pair; "" for an unknown one.
    static QString DataKindName(int dataKbn, int codeKbn);

private:
    void build();
    void loadContents();
    void okClicked();
    void rebuild();
    bool readOnly() const;

    TDM& m_dm;
    TDataInfomation& m_info;
    TDataListRec m_row;
    std::string m_folder;
    std::string m_initialName;
    int m_initialLock = 0;
    int m_openMode = 0;
    TDataInfomationRec m_state;
    bool m_clearOffered = false;
    std::string m_listName;
    int m_updateLock = 0;
    bool m_clearState = false;
    bool m_clearDamage = false;
};

}  // namespace rendo
