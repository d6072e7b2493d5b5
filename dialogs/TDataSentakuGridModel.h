#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <vector>

#include "data/TDataListRec.h"

namespace rendo {

// The rows of the data selection grid: the selection entries that pass the
// search condition, with the columns of the list (0 No ... 6 バージョン, the
// icon columns 7 鍵 and 8 共有, and the hidden value columns 9 to 16).
class TDataSentakuGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        colNo = 0,
        colCode = 1,
        colName = 2,
        colNendo = 3,
        colKikan = 4,
        colFolder = 5,
        colVersion = 6,
        colLockIcon = 7,
        colShareIcon = 8,
        colLock = 9,
        colShare = 10,
        colVersionNumbers = 11,
        colUpdate = 12,
        colGassan = 13,
        colSpare14 = 14,
        colSpare15 = 15,
        colStatus = 16,
        kColumnCount = 17
    };
    // The grey of a row whose data version needs the database update (8421504).
    static const QColor kGreyText;
    // The focused row's text in client/server mode (8404992).
    static const QColor kServerActiveText;

    explicit TDataSentakuGridModel(QObject* parent = nullptr);

    void SetRows(std::vector<TDataSentakuRec> rows);
    const std::vector<TDataSentakuRec>& Rows() const { return m_rows; }
    TDataSentakuRec& Row(int row) { return m_rows.at(std::size_t(row)); }
    // Repaints one row after its record changed.
    void RowChanged(int row);
    // The focused row, drawn in the active colour.
    void SetActiveRow(int row);
    void SetActiveColor(const QColor& color) { m_activeColor = color; }
    // The "データ更新" value of a row (set when it is drawn grey).
    bool Grey(int row) const;
    // The application's data folder that the folder column shows as "~".
    void SetDataFolder(const QString& folder) { m_dataFolder = folder; }
    // Whether a name is an empty area's ("", "空き領域", "新しい領域").
    static bool EmptyArea(const std::string& name);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void SetHeader(int column, const QString& text);

private:
    QString text(const TDataSentakuRec& rec, int column) const;

    std::vector<TDataSentakuRec> m_rows;
    std::vector<QString> m_headers;
    int m_activeRow = -1;
    QColor m_activeColor;
    QString m_dataFolder;
    QIcon m_lockIcon, m_shareIcon, m_receivedIcon;
};

}  // namespace rendo
