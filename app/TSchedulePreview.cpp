#include "app/TSchedulePreview.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "controls/TFindingsView.h"
#include "controls/TSaveDialog.h"
#include "platform/KnownFolders.h"
#include "platform/MessageDialog.h"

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
};

const TColumn kColumns[] = {
    {"減価償却資産の名称等", false},
    {"取得年月", false},
    {"取得価額", true},
    {"償却方法", false},
    {"耐用年数", true},
    {"償却率", true},
    {"本年中の償却期間", true},
    {"本年分の普通償却費", true},
    {"事業専用割合", true},
    {"本年分の必要経費算入額", true},
    {"未償却残高（期末残高）", true},
};
constexpr int kColumnCount = int(std::size(kColumns));

QStringList cellsOf(const TScheduleRow& r) {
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

QStringList totalsOf(const TIntermediateFileSummary& s) {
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

// The summary's lines as a grid of label and value, so that the colons line
// up whatever the font (their blanks align them only in a fixed-pitch one).
QString headingTable(const std::string& text) {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
    for (const QString& line : q(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString label = line.left(colon).trimmed();
        const QString value = colon < 0 ? QString() : line.mid(colon + 1).trimmed();
        html += QStringLiteral("<tr><td>%1</td><td>&nbsp;:&nbsp;%2</td></tr>")
                    .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    }
    return html + QStringLiteral("</table>");
}

}  // namespace

TSchedulePreview::TSchedulePreview(TIntermediateFileSummary summary, QWidget* parent)
    : QDialog(parent), m_summary(std::move(summary)) {
    setObjectName(QStringLiteral("TSchedulePreview"));
    setWindowTitle(QStringLiteral("内容確認 － 減価償却費の計算"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(headingTable(m_summary.Text()), this);
    heading->setObjectName(QStringLiteral("lblSummary"));
    heading->setTextFormat(Qt::RichText);
    layout->addWidget(heading);
    m_findings = new TFindingsView(this);
    m_findings->setMaximumHeight(180);
    layout->addWidget(m_findings);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tblSchedule"));
    buildTable();
    layout->addWidget(m_table, 1);
    auto* note = new QLabel(
        QStringLiteral("償却率の「－」: 定額法・定率法の償却率は、取込側で耐用年数から求めます。"),
        this);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("印刷(&P)..."), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    auto* pdf = new QPushButton(QStringLiteral("PDF保存(&S)..."), this);
    pdf->setObjectName(QStringLiteral("btnPdf"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    for (QPushButton* b : {print, pdf, close}) {
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Wide enough for every column, within the screen.
    int width = m_table->frameWidth() * 2 + m_table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_table->columnCount(); ++c) {
        width += m_table->columnWidth(c);
    }
    width += layout->contentsMargins().left() + layout->contentsMargins().right();
    const QRect screen =
        (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
            ->availableGeometry();
    resize(std::min(std::max(width, 980), screen.width() - 40),
           std::min(560, screen.height() - 60));
    connect(print, &QPushButton::clicked, this, &TSchedulePreview::printClicked);
    connect(pdf, &QPushButton::clicked, this, &TSchedulePreview::pdfClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

TSchedulePreview::~TSchedulePreview() = default;

void TSchedulePreview::SetFindings(const QString& counts, const QString& list) {
    m_findings->SetFindings(
        counts.isEmpty()
            ? QString()
            : QStringLiteral("会計データについて、確かめていただきたい資産があります。\n") + counts,
        list);
}

void TSchedulePreview::buildTable() {
    m_table->setColumnCount(kColumnCount);
    QStringList headings;
    for (const TColumn& c : kColumns) {
        headings << QString::fromUtf8(c.heading);
    }
    m_table->setHorizontalHeaderLabels(headings);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    auto addRow = [this](const QStringList& cells, bool total) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        for (int c = 0; c < kColumnCount; ++c) {
            auto* item = new QTableWidgetItem(cells.value(c));
            item->setTextAlignment(Qt::AlignVCenter |
                                   (kColumns[c].number ? Qt::AlignRight : Qt::AlignLeft));
            if (total) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            m_table->setItem(row, c, item);
        }
    };
    for (const TScheduleRow& r : m_summary.Rows) {
        addRow(cellsOf(r), false);
    }
    addRow(totalsOf(m_summary), true);
    m_table->resizeColumnsToContents();
}

QTextDocument* TSchedulePreview::document() {
    if (m_document) {
        return m_document;
    }
    auto cell = [](const QString& text, bool number, bool heading = false) {
        const QString tag = heading ? QStringLiteral("th") : QStringLiteral("td");
        return QStringLiteral("<%1 align=\"%2\">%3</%1>")
            .arg(tag, number && !heading ? QStringLiteral("right") : QStringLiteral("left"),
                 text.toHtmlEscaped());
    };
    QString html = QStringLiteral(
        "<html><body style=\"font-family:'Noto Sans CJK JP'; font-size:8pt\">"
        "<h3>減価償却費の計算</h3>");
    html += headingTable(m_summary.Text());
    html += QStringLiteral(
        "<p></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    for (const TColumn& c : kColumns) {
        html += cell(QString::fromUtf8(c.heading), c.number, true);
    }
    html += QStringLiteral("</tr>");
    auto row = [&](const QStringList& cells, bool total) {
        html += total ? QStringLiteral("<tr style=\"font-weight:bold\">") : QStringLiteral("<tr>");
        for (int c = 0; c < kColumnCount; ++c) {
            html += cell(cells.value(c), kColumns[c].number);
        }
        html += QStringLiteral("</tr>");
    };
    for (const TScheduleRow& r : m_summary.Rows) {
        row(cellsOf(r), false);
    }
    row(totalsOf(m_summary), true);
    html += QStringLiteral(
        "</table><p>償却率の「－」: 定額法・定率法の償却率は、取込側で耐用年数から求めます。"
        "</p></body></html>");
    m_document = new QTextDocument(this);
    m_document->setHtml(html);
    return m_document;
}

bool TSchedulePreview::SaveAsPdf(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    writer.setTitle(windowTitle());
    writer.setCreator(QStringLiteral("soranis-rendo"));
    document()->print(&writer);
    // QPdfWriter reports no failure of its own: the file tells.
    QFile written(path);
    if (!written.exists() || written.size() == 0) {
        platform::showMessage("PDFファイルを保存できませんでした。\n" + path.toStdString(),
                              platform::MsgType::Error);
        return false;
    }
    return true;
}

void TSchedulePreview::printClicked() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    if (dialog.exec() == QDialog::Accepted) {
        document()->print(&printer);
    }
}

void TSchedulePreview::pdfClicked() {
    TSaveDialog::TOptions options;
    options.title = QStringLiteral("PDFファイルの保存");
    options.folder = QString::fromStdString(platform::KnownFolders::documents());
    options.filter = TSaveDialog::QtFilter(QStringLiteral("PDFファイル (*.pdf)|*.pdf"));
    options.defaultSuffix = QStringLiteral("pdf");
    const std::optional<QString> chosen = TSaveDialog::GetSaveFileName(this, options);
    if (chosen) {
        SaveAsPdf(*chosen);
    }
}

}  // namespace rendo
