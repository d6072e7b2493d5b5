#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <string>

#include "app/TIntermediateFileSummary.h"
#include "app/TScheduleTableModel.h"

class QLabel;
class QTableView;

namespace rendo {

class TFindingsView;

// "内容確認": the depreciation schedule that goes to the tax-return program,
// laid out like the depreciation section of the blue-return statement (asset,
// acquisition, cost, method, life, rate, months, ordinary depreciation,
// business share, amount into expenses, closing balance) with its totals. The
// rows are read back from an intermediate file written by the same
// computation as the real one, so the table shows what the file holds. The
// schedule can be printed or saved as PDF. The table's cells come prepared
// (TScheduleTableModel::Prepare, on the worker for a large ledger), so that
// opening the window builds no cell of its own.
class TSchedulePreview : public QDialog {
    Q_OBJECT
public:
    TSchedulePreview(TIntermediateFileSummary summary, TScheduleTableModel::TContent table,
                     QWidget* parent = nullptr);
    // Prepares the cells itself, on this thread: for a few rows.
    explicit TSchedulePreview(TIntermediateFileSummary summary, QWidget* parent = nullptr);
    ~TSchedulePreview() override;

    const TIntermediateFileSummary& Summary() const { return m_summary; }
    QTableView* Table() const { return m_table; }
    TScheduleTableModel* Model() const { return m_model; }
    // The font the table shows its cells in, for preparing them elsewhere.
    static QFont TableFont();

    // What the computation found in the ledger, shown above the table: the
    // counts, and every line in a view of its own height that scrolls.
    void SetFindings(const QString& counts, const QString& list);

    // The schedule as it is printed (TSchedulePrint): A4 landscape, every
    // page with its heading and column headings, the totals and the notes
    // at the end. Writes the PDF; false (and a message) when it cannot.
    bool SaveAsPdf(const QString& path);
    // The size the user last left the window at (this user's settings), when
    // it fits the screen; and the size to store when it closes.
    void RestoreSize();
    void StoreSize() const;
    static std::string SizeSettingsFile();
    // The name the PDF save dialog proposes: from the client and the year.
    QString ProposedPdfName() const;

private:
    void buildTable(TScheduleTableModel::TContent content);
    void printClicked();
    void pdfClicked();
    // What is printed after the totals: the rate note and the findings.
    QStringList printedNotes() const;

    TIntermediateFileSummary m_summary;
    QTableView* m_table = nullptr;
    TScheduleTableModel* m_model = nullptr;
    QString m_findingsCounts;
    TFindingsView* m_findings = nullptr;
};

}  // namespace rendo
