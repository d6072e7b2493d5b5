/*
 * Builds the preview's cells once from the summary's rows and a totals row, in the printed
 * schedule's texts, and picks for each column the few rows whose texts look widest. Prepare does
 * all the work and touches no widget; the model takes the finished content and serves it to a
 * view, reading the same flat vector in Text, data and WidestRows. Cells are stored row by row, so
 * a cell sits at row times columns plus column, and the totals are always the last row.
 */
#include "app/TScheduleTableModel.h"

#include <QFontMetricsF>
#include <algorithm>
#include <utility>

#include "app/TSchedulePrint.h"

namespace rendo {

namespace {

// A font's advance of each character, measured once: a text's width as the
// sum of its characters' (without kerning, which moves it by a pixel or two).
class TAdvances {
public:
    explicit TAdvances(const QFont& font) : m_metrics(font) {}
    // Sums cached advances, one UTF-16 code unit at a time; each unit is measured with the font
    // only the first time it appears.
    qreal Width(const QString& text) {
        qreal width = 0;
        for (const QChar ch : text) {
            qreal& advance = m_advances[ch.unicode()];
            if (advance < 0) {
                advance = m_metrics.horizontalAdvance(ch);
            }
            width += advance;
        }
        return width;
    }

private:
    QFontMetricsF m_metrics;
    // One slot per UTF-16 code unit; -1 marks a unit not yet measured, since a real advance is
    // never negative.
    std::vector<qreal> m_advances = std::vector<qreal>(0x10000, -1);
};

}  // namespace

TScheduleTableModel::TContent TScheduleTableModel::Prepare(const TIntermediateFileSummary& summary,
                                                           const QFont& font) {
    TContent content;
    const QStringList headings = TSchedulePrint::Headings();
    content.columns = int(headings.size());
    // One row more than the file holds, for the totals; an empty summary still gives a single
    // totals row.
    content.rows = int(summary.Rows.size()) + 1;
    content.cells.reserve(std::size_t(content.rows) * std::size_t(content.columns));
    // QStringList::value gives an empty text for a missing cell, and cells beyond the headings are
    // dropped, so every row has exactly `columns` entries.
    auto add = [&content](const QStringList& cells) {
        for (int c = 0; c < content.columns; ++c) {
            content.cells.push_back(cells.value(c));
        }
    };
    for (const TScheduleRow& r : summary.Rows) {
        add(TSchedulePrint::Cells(r));
    }
    add(TSchedulePrint::Totals(summary));

    // The widest few texts of each column, in the view's font (bold for the
    // totals), estimated as the sum of their characters' advances: measuring
    // a million texts with the font itself takes seconds, and the view
    // measures the few candidates exactly. Equal texts measure alike: the
    // first of them stands for all.
    TAdvances plain(font);
    QFont boldFont = font;
    boldFont.setBold(true);
    TAdvances bold(boldFont);
    content.widest.resize(std::size_t(content.columns));
    for (int c = 0; c < content.columns; ++c) {
        std::vector<std::pair<qreal, int>> best;  // (width, row), widest first
        for (int r = 0; r < content.rows; ++r) {
            const bool totals = r == content.rows - 1;
            const QString& text = content.cells[std::size_t(r * content.columns + c)];
            const qreal width = (totals ? bold : plain).Width(text);
            // When the list is full, a text no wider than the narrowest kept one is skipped, so on
            // equal widths the earlier row stays: with widths 50, 40, 30 kept, a new 30 is skipped
            // and a new 45 pushes out the 30.
            if (int(best.size()) == kWidthCandidates && width <= best.back().first) {
                continue;
            }
            // Duplicates count only within the same kind of row, because the totals are measured
            // in bold and the same text there may be wider.
            const bool seen = std::any_of(best.begin(), best.end(), [&](const auto& b) {
                return (b.second == content.rows - 1) == totals &&
                       content.cells[std::size_t(b.second * content.columns + c)] == text;
            });
            if (seen) {
                continue;
            }
            best.emplace_back(width, r);
            // Stable, so rows of equal width keep their row order.
            std::stable_sort(best.begin(), best.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            if (int(best.size()) > kWidthCandidates) {
                best.pop_back();
            }
        }
        // Stored widest first, as the row numbers only.
        for (const auto& b : best) {
            content.widest[std::size_t(c)].push_back(b.second);
        }
    }
    return content;
}

TScheduleTableModel::TScheduleTableModel(TContent content, QObject* parent)
    : QAbstractTableModel(parent),
      m_content(std::move(content)),
      m_headings(TSchedulePrint::Headings()) {}

int TScheduleTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
    return parent.isValid() ? 0 : m_content.rows;
}

int TScheduleTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_content.columns;
}

QString TScheduleTableModel::Text(int row, int column) const {
    if (row < 0 || row >= m_content.rows || column < 0 || column >= m_content.columns) {
        return {};
    }
    // Computed in size_t, since rows times columns can exceed what int holds for a large ledger.
    return m_content.cells[std::size_t(row) * std::size_t(m_content.columns) + std::size_t(column)];
}

const std::vector<int>& TScheduleTableModel::WidestRows(int column) const {
    // Throws std::out_of_range for a column outside the table.
    return m_content.widest.at(std::size_t(column));
}

QVariant TScheduleTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return Text(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return int(
                Qt::AlignVCenter |
                (TSchedulePrint::NumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
        case Qt::FontRole:
            // Only the totals row gets a font; other rows return none, so the view's own font
            // applies.
            if (TotalsRow(index.row())) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        default:
            return {};
    }
}

QVariant TScheduleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headings.size()) {
        return m_headings.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace rendo
