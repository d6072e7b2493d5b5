#pragma once

#include <QDialog>
#include <QString>

#include "app/TIntermediateFileSummary.h"

class QLabel;
class QTableWidget;
class QTextDocument;

namespace rendo {

class TFindingsView;

// "内容確認": the depreciation schedule that goes to the tax-return program,
// laid out like the depreciation section of the blue-return statement (asset,
// acquisition, cost, method, life, rate, months, ordinary depreciation,
// business share, amount into expenses, closing balance) with its totals. The
// rows are read back from an intermediate file written by the same
// computation as the real one, so the table shows what the file holds. The
// schedule can be printed or saved as PDF.
class TSchedulePreview : public QDialog {
    Q_OBJECT
public:
    TSchedulePreview(TIntermediateFileSummary summary, QWidget* parent = nullptr);
    ~TSchedulePreview() override;

    const TIntermediateFileSummary& Summary() const { return m_summary; }
    QTableWidget* Table() const { return m_table; }

    // What the computation found in the ledger, shown above the table: the
    // counts, and every line in a view of its own height that scrolls.
    void SetFindings(const QString& counts, const QString& list);

    // The schedule as it is printed: A4 landscape, a heading, the table with
    // its totals. Writes the PDF; false (and a message) when it cannot.
    bool SaveAsPdf(const QString& path);

private:
    void buildTable();
    void printClicked();
    void pdfClicked();
    QTextDocument* document();

    TIntermediateFileSummary m_summary;
    QTableWidget* m_table = nullptr;
    QTextDocument* m_document = nullptr;
    TFindingsView* m_findings = nullptr;
};

}  // namespace rendo
