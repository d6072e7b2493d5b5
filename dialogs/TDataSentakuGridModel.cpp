/*
 * Serves the data selection grid from a vector of TDataSentakuRec rows, which SetRows replaces as
 * a whole and RowChanged repaints one at a time. data() derives each cell's text from its record
 * and column, picks a drawn icon for the lock and share columns, and colours rows: alternating
 * backgrounds, red for damaged rows, and a highlight for the active row. SetActiveRow moves that
 * highlight by repainting the old and the new row. SetRows clears the active row, so it must be
 * set again after each reload.
 */
#include "dialogs/TDataSentakuGridModel.h"

#include <QPainter>
#include <QPixmap>

#include "data/TDataSentakuListCtl.h"

namespace rendo {

namespace {

// Windows colour values (0x00BBGGRR) as the settings store them.
QColor fromColorRef(int value) {
    // The low byte is red, the next green, the third blue: 0x0000FF gives QColor(255, 0, 0).
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

const QColor kRowColor1(255, 255, 255);
const QColor kRowColor2(240, 245, 250);
// Damaged rows take this colour in place of the alternating ones.
const QColor kDamagedColor(255, 160, 160);

// The icons are painted once, when the model is built, onto a 16x16 transparent pixmap rather than
// loaded from files.
QIcon drawnIcon(void (*draw)(QPainter&)) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

void drawLock(QPainter& p) {
    p.setPen(QPen(QColor(120, 90, 0), 2));
    // Arc angles are in sixteenths of a degree, so 180 * 16 is the half circle of the shackle.
    p.drawArc(QRectF(4, 1, 8, 9), 0, 180 * 16);
    p.drawLine(QPointF(4, 5.5), QPointF(4, 8));
    p.drawLine(QPointF(12, 5.5), QPointF(12, 8));
    p.setPen(QColor(120, 90, 0));
    p.setBrush(QColor(230, 180, 30));
    p.drawRect(QRectF(2.5, 7.5, 11, 7.5));
}

void drawShare(QPainter& p) {
    p.setPen(QColor(30, 80, 160));
    p.setBrush(QColor(120, 170, 230));
    p.drawRect(QRectF(1.5, 3.5, 13, 8));
    p.drawLine(QPointF(8, 11.5), QPointF(8, 14.5));
    p.drawLine(QPointF(3, 14.5), QPointF(13, 14.5));
}

// The share icon with a green check mark over it, shown when the dataset's KYOYULOCK is 1.
void drawReceived(QPainter& p) {
    drawShare(p);
    p.setPen(QPen(QColor(0, 130, 0), 2));
    p.drawLine(QPointF(4, 7), QPointF(7, 10));
    p.drawLine(QPointF(7, 10), QPointF(13, 3));
}

// The database update of older data versions is not part of this program:
// no version has an update step waiting, so no row is drawn grey.
bool versionNeedsUpdate(const TDataSentakuRec&) {
    return false;
}

}  // namespace

const QColor TDataSentakuGridModel::kGreyText = fromColorRef(8421504);
const QColor TDataSentakuGridModel::kServerActiveText = fromColorRef(8404992);

TDataSentakuGridModel::TDataSentakuGridModel(QObject* parent)
    : QAbstractTableModel(parent),
      m_headers{QStringLiteral("No"),
                QStringLiteral("コード"),
                QStringLiteral("データ名  "),
                QStringLiteral("会計年度"),
                QStringLiteral("会計期間"),
                QStringLiteral("データフォルダ"),
                QStringLiteral("バージョン"),
                QString(),
                QString(),
                QStringLiteral("鍵"),
                QStringLiteral("共有"),
                QStringLiteral("バージョン"),
                QStringLiteral("データ更新"),
                QStringLiteral("合算区分"),
                QString(),
                QString(),
                QStringLiteral("データステータス")},
      m_lockIcon(drawnIcon(drawLock)),
      m_shareIcon(drawnIcon(drawShare)),
      m_receivedIcon(drawnIcon(drawReceived)) {}

bool TDataSentakuGridModel::EmptyArea(const std::string& name) {
    return name.empty() || name == TDataSentakuListCtl::kFreeArea ||
           name == TDataSentakuListCtl::kNewArea;
}

void TDataSentakuGridModel::SetRows(std::vector<TDataSentakuRec> rows) {
    // The reset makes views drop every index they hold. The active row goes back to -1 because an
    // old row number would now point at another record.
    beginResetModel();
    m_rows = std::move(rows);
    m_activeRow = -1;
    endResetModel();
}

void TDataSentakuGridModel::RowChanged(int row) {
    // Rows out of range, including the -1 of no active row, are ignored, so SetActiveRow can pass
    // either value unchecked.
    if (row >= 0 && row < rowCount()) {
        emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    }
}

void TDataSentakuGridModel::SetActiveRow(int row) {
    const int previous = m_activeRow;
    m_activeRow = row;
    // Both rows are repainted so the highlight leaves the old row and shows on the new one.
    RowChanged(previous);
    RowChanged(row);
}

bool TDataSentakuGridModel::Grey(int row) const {
    // at() throws std::out_of_range for a row outside the list.
    const TDataSentakuRec& rec = m_rows.at(std::size_t(row));
    return rec.UPDATE_LOCK == 1 && versionNeedsUpdate(rec);
}

int TDataSentakuGridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: no index has child rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TDataSentakuGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

void TDataSentakuGridModel::SetHeader(int column, const QString& text) {
    // at() throws for a column outside the headers; only that column's header is announced as
    // changed.
    m_headers.at(std::size_t(column)) = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QVariant TDataSentakuGridModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    // Only horizontal display text is given; the vertical header and other roles get an empty
    // QVariant.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kColumnCount) {
        return m_headers[std::size_t(section)];
    }
    return {};
}

QString TDataSentakuGridModel::text(const TDataSentakuRec& rec, int column) const {
    const bool emptyArea = EmptyArea(rec.ShownName);
    switch (column) {
        case colNo:
            // Five digits, as the numbers of the data folders are written.
            return QStringLiteral("%1").arg(rec.REC, 5, 10, QLatin1Char('0'));
        case colCode:
            return QString::fromStdString(rec.DATACODE);
        case colName:
            return QString::fromStdString(rec.ShownName);
        case colNendo:
            // An empty or free area shows no fiscal year and only "～" as its period.
            return emptyArea ? QString() : QStringLiteral("%1 期").arg(rec.NENDO);
        case colKikan:
            return emptyArea ? QStringLiteral("～") : QString::fromStdString(rec.PeriodText);
        case colFolder: {
            QString folder = QString::fromStdString(rec.PASNAME);
            // A path under the data folder is shortened, with case ignored: folder "C:\Data" and
            // PASNAME "c:\data\00042" show as "~\00042".
            if (!m_dataFolder.isEmpty() && folder.startsWith(m_dataFolder, Qt::CaseInsensitive)) {
                folder = QStringLiteral("~") + folder.mid(m_dataFolder.size());
            }
            return folder;
        }
        case colVersion:
            return QString::fromStdString(rec.VER_TEXT);
        case colLock:
            return QString::number(rec.DATALOCK);
        case colShare:
            return QString::number(rec.KYOYULOCK);
        case colVersionNumbers:
            // The three version parts joined with dots, e.g. 3, 1, 0 gives "3.1.0".
            return QStringLiteral("%1.%2.%3")
                .arg(rec.VER_MAJOR)
                .arg(rec.VER_MINOR1)
                .arg(rec.VER_MINOR2);
        case colUpdate:
            return QString::number(rec.UPDATE_LOCK == 1 && versionNeedsUpdate(rec) ? 1 : 0);
        case colGassan:
            return QString::number(rec.GASSAN);
        case colStatus:
            return QString::number(rec.DATA_STATUS);
        default:
            return {};
    }
}

QVariant TDataSentakuGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TDataSentakuRec& rec = m_rows[std::size_t(index.row())];
    const bool damaged = rec.DATA_STATUS == 1;
    switch (role) {
        case Qt::DisplayRole:
            return text(rec, index.column());
        case Qt::DecorationRole:
            // Any nonzero DATALOCK shows the lock, whichever operator holds it. A shared row shows
            // the checked icon once it has been received.
            if (index.column() == colLockIcon && rec.DATALOCK != 0) {
                return m_lockIcon;
            }
            if (index.column() == colShareIcon && rec.NETDRIVE == 1) {
                return rec.KYOYULOCK == 1 ? m_receivedIcon : m_shareIcon;
            }
            return {};
        case Qt::BackgroundRole:
            if (damaged) {
                return kDamagedColor;
            }
            // Row 0 is white and row 1 light blue, alternating from there.
            return index.row() % 2 == 0 ? kRowColor1 : kRowColor2;
        case Qt::ForegroundRole:
            // Grey text wins over the active colour. The active colour is not applied to damaged
            // rows, nor while it is not a valid colour.
            if (Grey(index.row())) {
                return kGreyText;
            }
            if (index.row() == m_activeRow && !damaged && m_activeColor.isValid()) {
                return m_activeColor;
            }
            return {};
        case Qt::TextAlignmentRole:
            // The number and the fiscal year are right-aligned; every other column is
            // left-aligned.
            if (index.column() == colNo || index.column() == colNendo) {
                return int(Qt::AlignRight | Qt::AlignVCenter);
            }
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

}  // namespace rendo
