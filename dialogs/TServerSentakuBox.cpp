/*
 * Lists the shared datasets found by TSharedDatasetList::Find in a read-only table that selects
 * one row at a time, and returns the chosen row's folder and name. The dataset vector is filled
 * once in the initializer, and its order is the row order. take() relies on that order to map the
 * current row back to a dataset. OK and a double click both go through take(), which accepts only
 * for a valid row. Cancel rejects, and ChosenFolder and ChosenName stay empty.
 */
#include "dialogs/TServerSentakuBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/StringUtil.h"

namespace rendo {

TServerSentakuBox::TServerSentakuBox(TDM& dm, TDataInfomation& info, const std::string& lastFolder,
                                     QWidget* parent)
    : QDialog(parent), m_datasets(TSharedDatasetList::Find(dm, info)) {
    setObjectName(QStringLiteral("TServerSentakuBox"));
    setWindowTitle(QStringLiteral("共有データの選択"));
    // Only a title and a close button; no minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(720, 400);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("登録する共有データを選択して下さい。"), this));
    grdShare = new QTableWidget(int(m_datasets.size()), 4, this);
    grdShare->setObjectName(QStringLiteral("grdShare"));
    grdShare->setHorizontalHeaderLabels({QStringLiteral("データ名"), QStringLiteral("コード"),
                                         QStringLiteral("会計期間"),
                                         QStringLiteral("共有データフォルダ")});
    grdShare->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdShare->setSelectionMode(QAbstractItemView::SingleSelection);
    grdShare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdShare->verticalHeader()->setVisible(false);
    grdShare->horizontalHeader()->setStretchLastSection(true);
    // Row 0 is preselected unless a dataset's folder matches lastFolder. With no datasets, nothing
    // is selected and OK stays disabled.
    int current = m_datasets.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_datasets.size(); ++i) {
        const TSharedDataset& d = m_datasets[i];
        const int row = int(i);
        QString name = QString::fromStdString(d.Name);
        // Status 2 only adds a label to the name; the row can still be chosen.
        if (d.ShareStatus == 2) {
            name += QStringLiteral("（取得中）");
        }
        grdShare->setItem(row, 0, new QTableWidgetItem(name));
        grdShare->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(d.Code)));
        grdShare->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(d.PeriodText)));
        grdShare->setItem(row, 3, new QTableWidgetItem(QString::fromStdString(d.Folder)));
        // Compared without case; if several rows match, the last one wins.
        if (!lastFolder.empty() && platform::equalsIgnoreCase(d.Folder, lastFolder)) {
            current = row;
        }
    }
    grdShare->setColumnWidth(0, 220);
    grdShare->setColumnWidth(1, 80);
    grdShare->setColumnWidth(2, 190);
    if (current >= 0) {
        grdShare->selectRow(current);
    }
    layout->addWidget(grdShare, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(current >= 0);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { take(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdShare, &QTableWidget::cellDoubleClicked, this, [this] { take(); });
}

void TServerSentakuBox::take() {
    const int row = grdShare->currentRow();
    // Guards against a table with no current row (-1) and against rows past the dataset list.
    if (row < 0 || std::size_t(row) >= m_datasets.size()) {
        return;
    }
    m_folder = m_datasets[std::size_t(row)].Folder;
    m_name = m_datasets[std::size_t(row)].Name;
    // Folder and name are stored before accept, so they are ready when exec returns.
    accept();
}

}  // namespace rendo
