/*
 * Builds the schedule preview dialog: a summary heading, the findings view, a read-only table over
 * cells prepared beforehand, the rate note, and buttons to print, save as PDF or close. Printing
 * and PDF saving both go through TSchedulePrint, with the same summary and the notes from
 * printedNotes(), so paper and file carry the same content. SetFindings keeps the counts so that
 * they reach those printed notes as well. The window's size is read from and written to an INI
 * file in the user's config folder by RestoreSize and StoreSize.
 */
#include "app/TSchedulePreview.h"

#include <QApplication>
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
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "app/TSchedulePrint.h"
#include "controls/TFindingsView.h"
#include "controls/TSaveDialog.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"

namespace rendo {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The INI section that holds the stored WIDTH and HEIGHT.
constexpr const char* kSizeSection = "PREVIEW";

// Shown under the table, and always the first printed note.
constexpr const char* kRateNote =
    "償却率の「－」: 定額法・定率法の償却率は、取込側で耐用年数から求めます。";

// The summary's lines as a grid of label and value, so that the colons line
// up whatever the font (their blanks align them only in a fixed-pitch one).
QString headingTable(const std::string& text) {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
    for (const QString& line : q(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line without a colon gives -1, so left(-1) keeps the whole line as the label and the
        // value stays empty.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString label = line.left(colon).trimmed();
        const QString value = colon < 0 ? QString() : line.mid(colon + 1).trimmed();
        // Both parts are escaped, so a client name containing < or & shows as text rather than as
        // markup.
        html += QStringLiteral("<tr><td>%1</td><td>&nbsp;:&nbsp;%2</td></tr>")
                    .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    }
    return html + QStringLiteral("</table>");
}

}  // namespace

// Prepares the cells here, with the table's own font, and then builds the dialog exactly as the
// other constructor does.
TSchedulePreview::TSchedulePreview(TIntermediateFileSummary summary, QWidget* parent)
    : TSchedulePreview(summary, TScheduleTableModel::Prepare(summary, TableFont()), parent) {}

TSchedulePreview::TSchedulePreview(TIntermediateFileSummary summary,
                                   TScheduleTableModel::TContent table, QWidget* parent)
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
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tblSchedule"));
    // Must come before the width sum below, which reads the column widths that buildTable sets.
    buildTable(std::move(table));
    layout->addWidget(m_table, 1);
    auto* note = new QLabel(QString::fromUtf8(kRateNote), this);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("印刷(&P)..."), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    auto* pdf = new QPushButton(QStringLiteral("PDF保存(&S)..."), this);
    pdf->setObjectName(QStringLiteral("btnPdf"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Enter closes the dialog rather than starting a print.
    close->setDefault(true);
    for (QPushButton* b : {print, pdf, close}) {
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Wide enough for every column, within the screen.
    int width = m_table->frameWidth() * 2 + m_table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        width += m_table->columnWidth(c);
    }
    width += layout->contentsMargins().left() + layout->contentsMargins().right();
    const QRect screen =
        (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
            ->availableGeometry();
    // Width is at least 980 and at most the screen less 40; height is 560 unless the screen is
    // smaller. On an area of 1366 by 728, a table summing to 1500 gives 1326 by 560.
    resize(std::min(std::max(width, 980), screen.width() - 40),
           std::min(560, screen.height() - 60));
    connect(print, &QPushButton::clicked, this, &TSchedulePreview::printClicked);
    connect(pdf, &QPushButton::clicked, this, &TSchedulePreview::pdfClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

TSchedulePreview::~TSchedulePreview() = default;

// Empty counts clear the heading text, while the list still goes to the view.
void TSchedulePreview::SetFindings(const QString& counts, const QString& list) {
    m_findingsCounts = counts;
    m_findings->SetFindings(
        counts.isEmpty()
            ? QString()
            : QStringLiteral("会計データについて、確かめていただきたい資産があります。\n") + counts,
        list);
}

// The application's font for QTableView, so that cells measured elsewhere match what the view
// draws.
QFont TSchedulePreview::TableFont() {
    return QApplication::font("QTableView");
}

void TSchedulePreview::buildTable(TScheduleTableModel::TContent content) {
    // Parented to the table, so the model is deleted along with it.
    m_model = new TScheduleTableModel(std::move(content), m_table);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // Each column as wide as its widest cell or its heading, as the view's
    // own sizing would make it; measured on the few widest texts rather than
    // on every row, which takes seconds for a large ledger.
    const int grid = m_table->showGrid() ? 1 : 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int width = 0;
        for (const int r : m_model->WidestRows(c)) {
            width = std::max(width, m_table->sizeHintForIndex(m_model->index(r, c)).width());
        }
        // The header's hint wins when a heading is wider than the column's widest cell.
        m_table->setColumnWidth(
            c, std::max(width + grid, m_table->horizontalHeader()->sectionSizeHint(c)));
    }
}

// The findings heading and each non-empty count line follow the rate note only when SetFindings
// was given counts.
QStringList TSchedulePreview::printedNotes() const {
    QStringList notes{QString::fromUtf8(kRateNote)};
    if (!m_findingsCounts.isEmpty()) {
        notes << QStringLiteral("会計データについて、確かめていただきたい資産があります。");
        notes << m_findingsCounts.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return notes;
}

std::string TSchedulePreview::SizeSettingsFile() {
    return platform::joinPath(platform::joinPath(platform::KnownFolders::config(), "soranis-rendo"),
                              "windows.ini");
}

void TSchedulePreview::RestoreSize() {
    const std::string file = SizeSettingsFile();
    // No file yet: the size set by the constructor stays.
    if (!platform::fileExists(file)) {
        return;
    }
    try {
        const platform::IniFile ini(file);
        // Missing keys read as 0, which fails the minimum-size check below, so nothing is resized.
        const QSize stored(ini.readInteger(kSizeSection, "WIDTH", 0),
                           ini.readInteger(kSizeSection, "HEIGHT", 0));
        QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect area = shownOn->availableGeometry();
        // Accepted only between the minimum size hint and the available area; a stored width of
        // 2400 on a 1920-wide screen is ignored.
        if (stored.width() >= minimumSizeHint().width() &&
            stored.height() >= minimumSizeHint().height() && stored.width() <= area.width() &&
            stored.height() <= area.height()) {
            resize(stored);
        }
    } catch (const std::exception&) {
        // An unreadable settings file: the window opens at its own size.
    }
}

void TSchedulePreview::StoreSize() const {
    const std::string file = SizeSettingsFile();
    try {
        // Creates the settings folder on the first store.
        platform::makeFolder(platform::extractFileDir(file));
        platform::IniFile ini(file);
        ini.update([&] {
            ini.writeString(kSizeSection, "WIDTH", std::to_string(width()));
            ini.writeString(kSizeSection, "HEIGHT", std::to_string(height()));
        });
    } catch (const std::exception&) {
        // Not worth a message: the next preview opens at its own size.
    }
}

QString TSchedulePreview::ProposedPdfName() const {
    // The client and the year, so that a folder of schedules reads as a list.
    QString client = QString::fromStdString(m_summary.ClientName).trimmed();
    // A slash would split the name into folders; "A/B" becomes "A_B".
    client.replace(QLatin1Char('/'), QLatin1Char('_'));
    // The first four characters of the period's end; "2024-12-31" yields "2024" and the name ends
    // "_2024年分.pdf", while a shorter or empty PeriodTo adds no year.
    const QString year = QString::fromStdString(m_summary.PeriodTo.substr(0, 4));
    QString name = QStringLiteral("減価償却費の計算");
    if (!client.isEmpty()) {
        name += QLatin1Char('_') + client;
    }
    if (year.size() == 4) {
        name += QLatin1Char('_') + year + QStringLiteral("年分");
    }
    return name + QStringLiteral(".pdf");
}

bool TSchedulePreview::SaveAsPdf(const QString& path) {
    bool painted = false;
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        writer.setTitle(windowTitle());
        writer.setCreator(QStringLiteral("soranis-rendo"));
        painted = TSchedulePrint(m_summary, printedNotes()).Print(writer);
    }
    // QPdfWriter reports no failure of its own: the file tells.
    QFile written(path);
    // Fails when painting failed, or when the file is missing or empty.
    if (!painted || !written.exists() || written.size() == 0) {
        platform::showMessage("PDFファイルを保存できませんでした。\n" + path.toStdString(),
                              platform::MsgType::Error);
        return false;
    }
    return true;
}

void TSchedulePreview::printClicked() {
    // Landscape is preset; the dialog may still change it, and the layout is measured on whatever
    // the printer ends up with.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    // A cancelled dialog prints nothing.
    if (dialog.exec() == QDialog::Accepted) {
        TSchedulePrint(m_summary, printedNotes()).Print(printer);
    }
}

void TSchedulePreview::pdfClicked() {
    TSaveDialog::TOptions options;
    options.title = QStringLiteral("PDFファイルの保存");
    options.folder = QString::fromStdString(platform::KnownFolders::documents());
    options.filter = TSaveDialog::QtFilter(QStringLiteral("PDFファイル (*.pdf)|*.pdf"));
    options.defaultSuffix = QStringLiteral("pdf");
    options.proposedName = ProposedPdfName();
    options.confirmReplace = true;
    const std::optional<QString> chosen = TSaveDialog::GetSaveFileName(this, options);
    // Without a chosen path nothing is written.
    if (chosen) {
        // SaveAsPdf shows its own message on failure, so its result is not needed here.
        SaveAsPdf(*chosen);
    }
}

}  // namespace rendo
