#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "app/TIntermediateFileSummary.h"

namespace rendo {

// The preview's schedule as a table model: the rows of the intermediate file
// and their totals, in the cells that the printed schedule shows. A ledger of
// a hundred thousand assets makes over a million cells; they are prepared
// once, on the worker (Prepare, which touches no widget), and the view only
// asks for the few it paints. The totals are the last row, in bold.
class TScheduleTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How many of the widest texts of a column are kept as candidates for
    // its width: a few, because the view's own measure (its style's text
    // layout, with kerning) may order near-equal widths otherwise than the
    // sum of advances estimated off the user-interface thread.
    static constexpr int kWidthCandidates = 3;

    // The cells and, per column, the rows with its widest texts. Made by
    // Prepare on any thread; handed to the model on the user-interface thread.
    struct TContent {
        int rows = 0;
        int columns = 0;
        std::vector<QString> cells;  // row by row; the totals last
        std::vector<std::vector<int>> widest;
    };

    // `font` is the font the view will show the cells in (the totals in its
    // bold): only used to pick the widest texts of each column.
    static TContent Prepare(const TIntermediateFileSummary& summary, const QFont& font);

    explicit TScheduleTableModel(TContent content, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QString Text(int row, int column) const;
    bool TotalsRow(int row) const { return row == m_content.rows - 1; }
    // The rows whose texts are the widest of `column` (the totals among them
    // when they may be), so that a view measures a few cells, not all.
    const std::vector<int>& WidestRows(int column) const;

private:
    TContent m_content;
    QStringList m_headings;
};

}  // namespace rendo
