#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "data/TSharedDatasetList.h"

class QPushButton;
class QTableWidget;

namespace rendo {

class TDM;
class TDataInfomation;

// "共有データの選択": the datasets on the network shares mounted here, of which
// the user picks one to register in an empty local area. Opens on the shared
// folder chosen last; OK gives the chosen dataset's folder (universal name)
// and name.
class TServerSentakuBox : public QDialog {
    Q_OBJECT
public:
    TServerSentakuBox(TDM& dm, TDataInfomation& info, const std::string& lastFolder,
                      QWidget* parent = nullptr);

    const std::string& ChosenFolder() const { return m_folder; }
    const std::string& ChosenName() const { return m_name; }

    QTableWidget* grdShare = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void take();

    std::vector<TSharedDataset> m_datasets;
    std::string m_folder;
    std::string m_name;
};

}  // namespace rendo
