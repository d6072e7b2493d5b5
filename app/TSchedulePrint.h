#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/TIntermediateFileSummary.h"

class QPagedPaintDevice;
class QPainter;

namespace rendo {

// The depreciation schedule on paper (a printer or a PDF): every page
// repeats the title, the client's lines and the column headings; every row
// has the same height, whatever the number of rows on its page; the totals
// and the notes (what the ledger holds beyond the file) follow the last
// row. The cells are the preview's, so that paper and screen agree.
class TSchedulePrint {
public:
    // One printed page: which rows it holds, and whether the totals and the
    // notes close it.
    struct TPage {
        int firstRow = 0;
        int rows = 0;
        bool last = false;
    };

    // `notes`: lines printed after the totals (the rate note, the findings).
    TSchedulePrint(const TIntermediateFileSummary& summary, QStringList notes);

    // The column headings, and whether a column holds numbers (right-aligned).
    static QStringList Headings();
    static bool NumberColumn(int column);
    // A row's cells and the totals' cells, as the preview shows them.
    static QStringList Cells(const TScheduleRow& row);
    static QStringList Totals(const TIntermediateFileSummary& summary);

    // The pages on `device` (its page size, margins and resolution).
    std::vector<TPage> Layout(const QPagedPaintDevice& device) const;
    // Paints every page on `device`; false when it cannot be painted on.
    bool Print(QPagedPaintDevice& device) const;

private:
    struct TMetrics;
    TMetrics metrics(const QPagedPaintDevice& device) const;
    void paintPage(QPainter& painter, const TMetrics& m, const TPage& page, int number,
                   int count) const;

    const TIntermediateFileSummary& m_summary;
    QStringList m_notes;
};

}  // namespace rendo
