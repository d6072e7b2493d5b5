#include "app/TSchedulePrint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace rendo {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString yen(std::int64_t amount) {
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(qlonglong(amount));
}

// The file writes "9.999" where the importer takes the rate from the life,
// and "0.000" for the methods that have no rate (equal instalments, the
// lease period), which shows as nothing rather than as a rate of zero.
QString rateText(const std::string& rate) {
    if (rate == "9.999") {
        return QStringLiteral("－");
    }
    return rate == "0.000" ? QString() : q(rate);
}

// The life in years; a lease's term, which the file gives in months, in months.
QString lifeText(const TScheduleRow& r) {
    if (r.Life.empty()) {
        return {};
    }
    return q(r.Life) + (r.Method == "リース" ? QStringLiteral("ヶ月") : QStringLiteral("年"));
}

struct TColumn {
    const char* heading;
    bool number;
    int weight;  // share of the printed width
};

const TColumn kColumns[] = {
    {"減価償却資産の名称等", false, 22},
    {"取得年月", false, 9},
    {"取得価額", true, 10},
    {"償却方法", false, 8},
    {"耐用年数", true, 6},
    {"償却率", true, 6},
    {"本年中の償却期間", true, 7},
    {"本年分の普通償却費", true, 10},
    {"事業専用割合", true, 6},
    {"本年分の必要経費算入額", true, 10},
    {"未償却残高（期末残高）", true, 11},
};
constexpr int kColumnCount = int(std::size(kColumns));

const QString kFontFamily = QStringLiteral("Noto Sans CJK JP");
constexpr qreal kBodyPoints = 8;
constexpr qreal kTitlePoints = 12;

QFont font(qreal points, bool bold = false) {
    QFont f(kFontFamily);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The client's lines as label and value.
std::vector<std::pair<QString, QString>> headingLines(const TIntermediateFileSummary& s) {
    std::vector<std::pair<QString, QString>> lines;
    for (const QString& line : q(s.Text()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        lines.emplace_back(line.left(colon).trimmed(),
                           colon < 0 ? QString() : line.mid(colon + 1).trimmed());
    }
    return lines;
}

}  // namespace

// Sizes in the device's pixels.
struct TSchedulePrint::TMetrics {
    qreal width = 0, height = 0;
    qreal line = 0;              // one line of body text
    qreal titleLine = 0;         // the title's line
    qreal headBlock = 0;         // title, client lines, gap, column headings
    qreal headingRow = 0;        // the column headings (two lines)
    qreal row = 0;               // every row, the totals too
    qreal notes = 0;             // the notes after the totals
    qreal pad = 0;               // inside a cell
    std::vector<qreal> columnX;  // left edges, and the right edge last
};

TSchedulePrint::TSchedulePrint(const TIntermediateFileSummary& summary, QStringList notes)
    : m_summary(summary), m_notes(std::move(notes)) {}

QStringList TSchedulePrint::Headings() {
    QStringList headings;
    for (const TColumn& c : kColumns) {
        headings << QString::fromUtf8(c.heading);
    }
    return headings;
}

bool TSchedulePrint::NumberColumn(int column) {
    return column >= 0 && column < kColumnCount && kColumns[column].number;
}

QStringList TSchedulePrint::Cells(const TScheduleRow& r) {
    return {q(r.Name),
            q(r.Acquired),
            yen(r.Cost),
            q(r.Method),
            lifeText(r),
            rateText(r.Rate),
            r.Months.empty() ? QString() : q(r.Months) + QStringLiteral("／12"),
            yen(r.Ordinary),
            r.Share.empty() ? QString() : q(r.Share) + QStringLiteral("％"),
            yen(r.NecessaryExpenses),
            yen(r.Undepreciated)};
}

QStringList TSchedulePrint::Totals(const TIntermediateFileSummary& s) {
    return {QStringLiteral("計"),
            QString(),
            yen(s.AcquisitionCost),
            QString(),
            QString(),
            QString(),
            QString(),
            yen(s.OrdinaryDepreciation),
            QString(),
            yen(s.NecessaryExpenses),
            yen(s.Undepreciated)};
}

TSchedulePrint::TMetrics TSchedulePrint::metrics(const QPagedPaintDevice& device) const {
    TMetrics m;
    m.width = device.width();
    m.height = device.height();
    // Font sizes in points, on the device's resolution.
    const QFontMetricsF body(font(kBodyPoints), &device);
    const QFontMetricsF title(font(kTitlePoints, true), &device);
    m.line = body.lineSpacing();
    m.titleLine = title.lineSpacing();
    m.pad = std::ceil(m.line * 0.25);
    m.row = std::ceil(m.line + 2 * m.pad);
    m.headingRow = std::ceil(2 * m.line + 2 * m.pad);
    m.headBlock = m.titleLine + m.line * 0.5 + qreal(headingLines(m_summary).size()) * m.line +
                  m.line + m.headingRow;
    m.notes = m.line * 0.5 + qreal(m_notes.size()) * m.line;
    int weights = 0;
    for (const TColumn& c : kColumns) {
        weights += c.weight;
    }
    qreal x = 0;
    for (const TColumn& c : kColumns) {
        m.columnX.push_back(x);
        x += m.width * c.weight / weights;
    }
    m.columnX.push_back(m.width);
    return m;
}

std::vector<TSchedulePrint::TPage> TSchedulePrint::Layout(const QPagedPaintDevice& device) const {
    const TMetrics m = metrics(device);
    const int total = int(m_summary.Rows.size());
    const int perPage = std::max(1, int((m.height - m.headBlock) / m.row));
    // The last page also holds the totals row and the notes; it keeps one
    // row at least, so that the totals never stand alone.
    const int onLastPage = std::max(1, int((m.height - m.headBlock - m.row - m.notes) / m.row));
    std::vector<TPage> pages;
    int next = 0;
    while (total - next > onLastPage) {
        // Full pages; when the rest would fit as rows but not with the
        // totals, all but one row, which goes over with them.
        const int take = std::min(perPage, total - next - 1);
        pages.push_back({next, take, false});
        next += take;
    }
    pages.push_back({next, total - next, true});
    return pages;
}

bool TSchedulePrint::Print(QPagedPaintDevice& device) const {
    const std::vector<TPage> pages = Layout(device);
    const TMetrics m = metrics(device);
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            device.newPage();
        }
        paintPage(painter, m, pages[i], int(i) + 1, int(pages.size()));
    }
    return painter.end();
}

void TSchedulePrint::paintPage(QPainter& painter, const TMetrics& m, const TPage& page, int number,
                               int count) const {
    const QPen grid(Qt::black, std::max<qreal>(1, m.line / 16));
    qreal y = 0;
    painter.setPen(Qt::black);
    painter.setFont(font(kTitlePoints, true));
    painter.drawText(QRectF(0, y, m.width, m.titleLine), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("減価償却費の計算"));
    painter.setFont(font(kBodyPoints));
    painter.drawText(QRectF(0, y, m.width, m.titleLine), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 / %2").arg(number).arg(count));
    y += m.titleLine + m.line * 0.5;

    // The client, the year and the file, on every page.
    const auto lines = headingLines(m_summary);
    qreal labelWidth = 0;
    const QFontMetricsF body(painter.font(), painter.device());
    for (const auto& [label, value] : lines) {
        labelWidth = std::max(labelWidth, body.horizontalAdvance(label));
    }
    for (const auto& [label, value] : lines) {
        painter.drawText(QRectF(0, y, labelWidth, m.line), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.drawText(QRectF(labelWidth, y, m.width - labelWidth, m.line),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(" : ") + value);
        y += m.line;
    }
    y += m.line;

    auto cellRect = [&](int c, qreal top, qreal height) {
        return QRectF(m.columnX[std::size_t(c)], top,
                      m.columnX[std::size_t(c) + 1] - m.columnX[std::size_t(c)], height);
    };
    auto drawRow = [&](const QStringList& cells, qreal top, qreal height, bool heading) {
        for (int c = 0; c < kColumnCount; ++c) {
            const QRectF cell = cellRect(c, top, height);
            if (heading) {
                painter.fillRect(cell, QColor(230, 230, 230));
            }
            painter.setPen(grid);
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            const QRectF inner = cell.adjusted(m.pad, m.pad, -m.pad, -m.pad);
            if (heading) {
                painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, cells.value(c));
                continue;
            }
            const QString text = QFontMetricsF(painter.font(), painter.device())
                                     .elidedText(cells.value(c), Qt::ElideRight, inner.width());
            painter.drawText(
                inner, Qt::AlignVCenter | (kColumns[c].number ? Qt::AlignRight : Qt::AlignLeft),
                text);
        }
    };
    drawRow(Headings(), y, m.headingRow, true);
    y += m.headingRow;
    for (int r = page.firstRow; r < page.firstRow + page.rows; ++r) {
        drawRow(Cells(m_summary.Rows[std::size_t(r)]), y, m.row, false);
        y += m.row;
    }
    if (!page.last) {
        return;
    }
    painter.setFont(font(kBodyPoints, true));
    drawRow(Totals(m_summary), y, m.row, false);
    painter.setFont(font(kBodyPoints));
    y += m.row + m.line * 0.5;
    for (const QString& note : m_notes) {
        painter.drawText(QRectF(0, y, m.width, m.line), Qt::AlignLeft | Qt::AlignVCenter, note);
        y += m.line;
    }
}

}  // namespace rendo
