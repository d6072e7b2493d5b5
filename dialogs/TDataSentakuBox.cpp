/*
 * A data selection dialog run as a process form. The launcher creates it through the factory that
 * Register installs, passes parameters to SetParams, and then calls Execute. PrepareContents loads
 * the server data places and the operator's stored sort and search record, or the caller's
 * condition, and fills the grid through loadList. updateKeys decides for the focused row whether
 * F12 and the shared-data buttons are enabled, and showHint explains a row that cannot be chosen.
 * select checks the folder and, on success, sets CurrentDataPath and SelectedListPath in the
 * shared settings. Every close goes through done, which saves the sort record and the system
 * definition.
 */
#include "dialogs/TDataSentakuBox.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/DbErrorReport.h"
#include "data/TDM.h"
#include "data/TRegValue.h"
#include "db/FbError.h"
#include "dialogs/TDataSentakuGridModel.h"
#include "dialogs/TProcessLauncher.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

// The heading of every error that guarded catches.
constexpr const char* kActionFailed = "基本情報の取得に失敗しました。";
// Shown by Execute when the SyoriType parameter is above 5.
constexpr const char* kTypeOutOfRange = "処理タイプに範囲外の値が設定されました。";
constexpr const char* kStoredOnShare =
    "このデータは共有サーバーに保管されています。\n共有取得を実行してから選択して下さい。";
constexpr const char* kSharedNotReceivedHint =
    "このデータは共有サーバーに保管されています。[共有取得]で取得するか、"
    "「共有データの取得と保管を自動化する」をチェックしてから選択して下さい。";
constexpr const char* kDamagedHint =
    "このデータは破損しているため選択できません。[情報]でデータの状態を確かめて下さい。";
// The variable under which done stores the operator's chosen server data place, in server mode.
constexpr const char* kServerDataPlaceVariable = "サーバのデータの場所";
// Incremental code search: at most 8 characters are kept. Each keystroke lengthens the wait by 500
// ms, up to 1000 ms, before the search runs.
constexpr int kMaxSearchLength = 8;
constexpr int kSearchStepMs = 500;
constexpr int kSearchLongestMs = 1000;
constexpr int kClientWidth = 992;
constexpr int kClientHeight = 564;
// Widths of the first seven grid columns; build gives any later column 0 and hides it.
constexpr int kColumnWidths[] = {52, 70, 236, 80, 180, 200, 90};

// The data module handed to Register; until Register has run, createForm returns nullptr and no
// form is made.
TDM* g_registeredDm = nullptr;

QObject* createForm() {
    return g_registeredDm ? new TDataSentakuBox(*g_registeredDm) : nullptr;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& text,
                         const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(76);
    return button;
}

// Reads the int with red in the low byte, then green, then blue. Example: 0x0000FF gives red and
// 0xFF0000 gives blue.
QColor fromColorRef(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

TDataSentakuBox::TDataSentakuBox(TDM& dm, QWidget* parent)
    : TDataSentakuBox(dm, platform::MountTable::current(), parent) {}

// The mount table is passed in, so a caller can choose the path mapping; the one-argument
// constructor uses MountTable::current().
TDataSentakuBox::TDataSentakuBox(TDM& dm, platform::MountTable mounts, QWidget* parent)
    : TProcessForm(dm.OpenProcessCountHook, parent),
      m_dm(dm),
      m_list(dm, frameworkSettings().ConnectMode, false, mounts),
      m_info(frameworkSettings().ConnectMode, mounts),
      m_check(dm, m_info),
      m_store(dm) {
    // The wizard opens the selection while its own processing runs.
    m_skipOpenProcessCheck = true;
    build();
}

TDataSentakuBox::~TDataSentakuBox() = default;

void TDataSentakuBox::Register(TProcessLauncher& launcher, TDM& dm) {
    g_registeredDm = &dm;
    launcher.RegisterProcessForm(&createForm, kProcessName);
}

// ConnectMode 1 (server) shows the data place row and the lock column; any other mode shows the
// shared-data check box, buttons and share column.
void TDataSentakuBox::build() {
    const bool server = frameworkSettings().ConnectMode == 1;
    setObjectName(QStringLiteral("TDataSentakuBox"));
    setWindowTitle(server ? QStringLiteral("データ選択（サーバー）")
                          : QStringLiteral("データ選択"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout;
    pnlDataMan = new QWidget(this);
    pnlDataMan->setObjectName(QStringLiteral("pnlDataMan"));
    auto* placeRow = new QHBoxLayout(pnlDataMan);
    placeRow->setContentsMargins(0, 0, 0, 0);
    placeRow->addWidget(new QLabel(QStringLiteral("データの場所:"), pnlDataMan));
    cmbDataMan = new QComboBox(pnlDataMan);
    cmbDataMan->setObjectName(QStringLiteral("cmbDataMan"));
    cmbDataMan->setMinimumWidth(220);
    cmbDataMan->setToolTip(QStringLiteral("一覧に表示するサーバーのデータの場所を選択します。"));
    placeRow->addWidget(cmbDataMan);
    btnDataMan = new QPushButton(QStringLiteral("設定"), pnlDataMan);
    btnDataMan->setObjectName(QStringLiteral("btnDataMan"));
    btnDataMan->setToolTip(QStringLiteral("データの場所の設定を行います。"));
    // The data place settings belong to the accounting product's own tools.
    btnDataMan->setEnabled(false);
    placeRow->addWidget(btnDataMan);
    pnlDataMan->setVisible(server);
    top->addWidget(pnlDataMan);

    cboxKyoyuDataAuto = new QCheckBox(QStringLiteral("共有データの取得と保管を自動化する"), this);
    cboxKyoyuDataAuto->setObjectName(QStringLiteral("cboxKyoyuDataAuto"));
    cboxKyoyuDataAuto->setToolTip(
        QStringLiteral("データの選択時に共有データを取得し、終了時に自動で保管します。"));
    cboxKyoyuDataAuto->setVisible(!server);
    top->addWidget(cboxKyoyuDataAuto);
    top->addStretch(1);

    btnKyoyuDataUp = speedButton(this, "btnKyoyuDataUp", QStringLiteral("共有保管"),
                                 QStringLiteral("取得した共有データを共有サーバーへ保管します。"));
    btnKyoyuDataDown = speedButton(this, "btnKyoyuDataDown", QStringLiteral("共有取得"),
                                   QStringLiteral("共有サーバーのデータを取得します。"));
    btnSearchCancel = speedButton(this, "btnSearchCancel", QStringLiteral("検索解除"),
                                  QStringLiteral("検索条件を解除します。"));
    btnSearch =
        speedButton(this, "btnSearch", QStringLiteral("検索"), QStringLiteral("検索条件の設定"));
    btnDataInfo = speedButton(this, "btnDataInfo", QStringLiteral("情報"),
                              QStringLiteral("データの詳細情報"));
    btnListUpdate = speedButton(this, "btnListUpdate", QStringLiteral("更新"),
                                QStringLiteral("データリストをデータの内容で更新します。"));
    // The shared-data buttons start disabled; updateKeys enables them row by row.
    for (QToolButton* button : {btnKyoyuDataUp, btnKyoyuDataDown}) {
        button->setVisible(!server);
        button->setEnabled(false);
    }
    btnSearchCancel->setEnabled(false);
    for (QToolButton* button : {btnKyoyuDataUp, btnKyoyuDataDown, btnSearchCancel, btnSearch,
                                btnDataInfo, btnListUpdate}) {
        top->addWidget(button);
    }
    layout->addLayout(top);

    txtIncSerch = new QLineEdit(this);
    txtIncSerch->setObjectName(QStringLiteral("txtIncSerch"));
    txtIncSerch->setReadOnly(true);
    txtIncSerch->setMaxLength(kMaxSearchLength);
    txtIncSerch->setFixedWidth(140);
    txtIncSerch->setFocusPolicy(Qt::NoFocus);
    txtIncSerch->setStyleSheet(QStringLiteral(
        "QLineEdit { color: white; font-weight: bold; background: palette(highlight); }"));
    txtIncSerch->setVisible(false);
    layout->addWidget(txtIncSerch);

    m_model = new TDataSentakuGridModel(this);
    QString dataFolder = QString::fromStdString(frameworkSettings().DataDir);
    m_model->SetDataFolder(dataFolder);
    PerfectGrid1 = new QTableView(this);
    PerfectGrid1->setObjectName(QStringLiteral("PerfectGrid1"));
    PerfectGrid1->setModel(m_model);
    PerfectGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    PerfectGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    PerfectGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PerfectGrid1->setAlternatingRowColors(false);
    PerfectGrid1->setWordWrap(false);
    // Tab moves on to the dialog's buttons: the arrows move in the list.
    PerfectGrid1->setTabKeyNavigation(false);
    PerfectGrid1->verticalHeader()->setVisible(false);
    PerfectGrid1->verticalHeader()->setDefaultSectionSize(22);
    PerfectGrid1->horizontalHeader()->setHighlightSections(false);
    PerfectGrid1->horizontalHeader()->setSectionsClickable(true);
    PerfectGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The list sorts itself (the stored order of the operator); the header
    // only shows by which column and which way.
    PerfectGrid1->horizontalHeader()->setSortIndicatorShown(true);
    PerfectGrid1->setAttribute(Qt::WA_InputMethodEnabled, true);
    PerfectGrid1->setToolTip(QStringLiteral(
        "処理するデータを選択して下さい。コードを入力すると該当するデータへ移動します。"));
    // Only the first seven columns get a width; every further model column is hidden.
    for (int column = 0; column < TDataSentakuGridModel::kColumnCount; ++column) {
        const int width = column < 7 ? kColumnWidths[column] : 0;
        PerfectGrid1->setColumnWidth(column, width);
        PerfectGrid1->setColumnHidden(column, width == 0);
    }
    // One icon column is shown for the mode, 32 px wide, headed 鍵 or 共有.
    const int iconColumn =
        server ? TDataSentakuGridModel::colLockIcon : TDataSentakuGridModel::colShareIcon;
    m_model->SetHeader(iconColumn, server ? QStringLiteral("鍵") : QStringLiteral("共有"));
    PerfectGrid1->setColumnHidden(iconColumn, false);
    PerfectGrid1->setColumnWidth(iconColumn, 32);
    // The filter sees Enter, Home, End and typed text before the table does (see eventFilter).
    PerfectGrid1->installEventFilter(this);
    layout->addWidget(PerfectGrid1, 1);

    HintArea = new QPlainTextEdit(this);
    HintArea->setObjectName(QStringLiteral("HintArea"));
    HintArea->setReadOnly(true);
    HintArea->setFocusPolicy(Qt::NoFocus);
    HintArea->setFixedHeight(40);
    layout->addWidget(HintArea);

    auto* keys = new QHBoxLayout;
    keys->setSpacing(2);
    ESC = new QPushButton(QStringLiteral("ESC:ｷｬﾝｾﾙ"), this);
    ESC->setObjectName(QStringLiteral("ESC"));
    ESC->setToolTip(QStringLiteral("データを選択せずに閉じます。"));
    keys->addWidget(ESC);
    for (int n = 1; n <= 8; ++n) {
        const QString name = n == 1   ? QStringLiteral("ヘルプ")
                             : n == 8 ? QStringLiteral("印刷")
                                      : QString();
        auto* key = new QPushButton(QStringLiteral("F%1:").arg(n) + name, this);
        key->setObjectName(QStringLiteral("F%1").arg(n));
        key->setEnabled(false);
        key->setFocusPolicy(Qt::NoFocus);
        FKeys.push_back(key);
        keys->addWidget(key);
    }
    F12 = new QPushButton(QStringLiteral("F12:選択"), this);
    F12->setObjectName(QStringLiteral("F12"));
    F12->setToolTip(QStringLiteral("フォーカスのあるデータを選択します。"));
    keys->addWidget(F12);
    // Without focus these keys leave it on the list, so typed codes keep going to the search.
    for (QPushButton* key : std::vector<QPushButton*>{ESC, F12}) {
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
    }
    layout->addLayout(keys);

    // Single shot and restarted by each keystroke, so finishSearch runs once, after typing pauses.
    IncSerchTimer = new QTimer(this);
    IncSerchTimer->setObjectName(QStringLiteral("IncSerchTimer"));
    IncSerchTimer->setSingleShot(true);
    connect(IncSerchTimer, &QTimer::timeout, this, [this] { finishSearch(); });

    connect(ESC, &QPushButton::clicked, this, [this] { done(2); });
    // The button, the F12 shortcut and a double click all select through guarded.
    connect(F12, &QPushButton::clicked, this, [this] { guarded("Select", [this] { select(); }); });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, [this] { guarded("Select", [this] { select(); }); });
    connect(PerfectGrid1, &QTableView::doubleClicked, this,
            [this](const QModelIndex&) { guarded("Select", [this] { select(); }); });
    // Only a click on the lock column in server mode reaches lockClicked, with that row.
    connect(PerfectGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == TDataSentakuGridModel::colLockIcon &&
            frameworkSettings().ConnectMode == 1) {
            guarded("DataLock", [this, row = index.row()] { lockClicked(row); });
        }
    });
    connect(PerfectGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded("Sort", [this, column] { sortBy(column); }); });
    connect(PerfectGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { rowChanged(); });
    connect(cboxKyoyuDataAuto, &QCheckBox::toggled, this, [this](bool on) {
        frameworkSettings().AutoShareTransfer = on;
        updateKeys();
    });
    // A chosen place stores its REC in the settings and reloads the list from it; an index outside
    // m_places is ignored.
    connect(cmbDataMan, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < m_places.size()) {
            frameworkSettings().ServerDataPlace = m_places[std::size_t(index)].REC;
            m_list.SetDataPlace(frameworkSettings().ServerDataPlace);
            loadList();
        }
    });
    connect(btnKyoyuDataDown, &QToolButton::clicked, this,
            [this] { guarded("KyoyuDataDown", [this] { receiveShared(); }); });
    connect(btnKyoyuDataUp, &QToolButton::clicked, this,
            [this] { guarded("KyoyuDataUp", [this] { sendShared(); }); });
    connect(btnDataInfo, &QToolButton::clicked, this,
            [this] { guarded("DataInfo", [this] { showInfo(); }); });
    connect(btnListUpdate, &QToolButton::clicked, this,
            [this] { guarded("DataListRefresh", [this] { refreshList(); }); });
    // Any focus move inside the dialog refreshes the hint line.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now)) {
            showHint();
        }
    });
    // The list uses the place stored in the settings until PrepareContents picks one.
    m_list.SetDataPlace(frameworkSettings().ServerDataPlace);
}

void TDataSentakuBox::guarded(const char* action, const std::function<void()>& body) {
    // An error that a step lets through (a dataset whose tables are not the
    // ones this program knows) ends the action, never the dialog: it is
    // reported, and the dialog stays as usable as it was.
    const std::string context = std::string("TDataSentakuBox.") + action;
    try {
        body();
    } catch (const db::FbError& error) {
        ReportDbError(error, context, kActionFailed, true);
    } catch (const std::exception& error) {
        ShowErrorDetails(kActionFailed, error.what(), platform::MsgType::Error);
    }
    // Runs whether or not the body threw. isVisible skips the refresh when the body closed the
    // dialog, as select does through done(1).
    m_listResponsive = true;
    if (isVisible()) {
        updateKeys();
        // The list is where the user works: after an action (its questions
        // and progress windows took the focus) typing a code and Enter act
        // on the list again.
        PerfectGrid1->setFocus();
    }
}

// Only a SyoriType above 5 is remembered as out of range; a missing or non-numeric value passes
// here. A caller's search condition found in the lines is kept for PrepareContents.
void TDataSentakuBox::SetParams(const std::vector<std::string>& lines) {
    TProcessForm::SetParams(lines);
    if (const auto type = platform::parseInteger(Param("SyoriType")); type && *type > 5) {
        m_typeOutOfRange = true;
    }
    m_callerJyoken = TDataKensakuRec::FromParams(lines);
}

// An out-of-range type shows the error and returns -1 without showing the form, which frees itself
// unless ManualFree is set.
int TDataSentakuBox::Execute(bool modal) {
    if (m_typeOutOfRange) {
        platform::showMessage(kTypeOutOfRange, platform::MsgType::Error);
        if (!ManualFree()) {
            deleteLater();
        }
        return -1;
    }
    return TProcessForm::Execute(modal);
}

bool TDataSentakuBox::autoTransfer() const {
    return frameworkSettings().AutoShareTransfer;
}

void TDataSentakuBox::PrepareContents() {
    auto& settings = frameworkSettings();
    // The place whose REC matches the stored ServerDataPlace is chosen, else the first. With no
    // places the setting is left as it was.
    if (settings.ConnectMode == 1) {
        m_places = LoadDataPlaces(m_dm);
        cmbDataMan->clear();
        int chosen = 0;
        for (std::size_t i = 0; i < m_places.size(); ++i) {
            cmbDataMan->addItem(QString::fromStdString(m_places[i].NAME));
            if (m_places[i].REC == settings.ServerDataPlace) {
                chosen = int(i);
            }
        }
        if (!m_places.empty()) {
            cmbDataMan->setCurrentIndex(chosen);
            settings.ServerDataPlace = m_places[std::size_t(chosen)].REC;
        }
        m_list.SetDataPlace(settings.ServerDataPlace);
    }

    TDataKensakuRec stored;
    // The operator's record 0 holds the list and sort settings; when there is none, a blank record
    // starts under the operator's code.
    if (!m_store.SelectRecord(settings.Sys.OperatorCode, 0, stored)) {
        stored.OPCODE = settings.Sys.OperatorCode;
    }
    // JYOKENUSE 0 means no search is in force, so stored filters are dropped.
    if (stored.JYOKENUSE == 0) {
        stored.ClearFilters();
    }
    m_jyoken = stored;
    // The caller's condition replaces the filters but keeps the operator's code, list type and
    // sort, so the order stays the operator's.
    if (m_callerJyoken) {
        m_jyoken = *m_callerJyoken;
        m_jyoken.OPCODE = stored.OPCODE;
        m_jyoken.LISTTYPE = stored.LISTTYPE;
        m_jyoken.SortColumn = stored.SortColumn;
        m_jyoken.SORTTYPE = stored.SORTTYPE;
    }
    // The search dialog and its cancel belong to the management types; the
    // wizard's selection (type 3) keeps the caller's condition.
    btnSearchCancel->setEnabled(m_jyoken.JYOKENUSE == 1 && SyoriType() != 3);
    btnSearch->setEnabled(false);

    // Blocked so that setting the box does not run its toggled handler, which would write the
    // setting back and update keys before the list is loaded.
    const QSignalBlocker blocker(cboxKyoyuDataAuto);
    cboxKyoyuDataAuto->setChecked(settings.AutoShareTransfer);
    // Remembered so that done can return to this dataset when the dialog closes without a choice.
    m_previousPath = settings.Sys.CurrentDataPath;

    const QColor active = settings.ConnectMode == 1 ? TDataSentakuGridModel::kServerActiveText
                                                    : fromColorRef(m_dm.SysDef().PLineColor1);
    m_model->SetActiveColor(active);
    loadList();
    PerfectGrid1->setFocus();
}

int TDataSentakuBox::CurrentRow() const {
    const QModelIndex index = PerfectGrid1->currentIndex();
    return index.isValid() ? index.row() : -1;
}

// Rows come already sorted from m_list. Filtering applies only while a search is in force (search
// cancel enabled) or for type 3. The focus goes to the row whose REC is keepRec. Failing that, it
// goes to the row whose local path equals the current data path, ignoring case and a trailing
// delimiter. Failing that, it goes to the first row, or to none.
void TDataSentakuBox::loadList(int keepRec) {
    const int sortType = TDataKensakuRec::SortTypeOfColumn(m_jyoken.SortColumn);
    std::vector<TDataSentakuRec> rows;
    if (m_list.Execute(false, sortType, {}, m_jyoken.SORTTYPE != 0)) {
        const bool filter = btnSearchCancel->isEnabled() || SyoriType() == 3;
        rows.reserve(m_list.Entries().size());
        for (const TDataSentakuRec& entry : m_list.Entries()) {
            if (!filter || m_jyoken.Matches(entry)) {
                rows.push_back(entry);
            }
        }
    }
    m_model->SetRows(std::move(rows));
    // The indicator stays on the seven shown columns: a stored SortColumn of 9 shows on column 6.
    const int shownColumn = std::clamp(m_jyoken.SortColumn, 0, 6);
    PerfectGrid1->horizontalHeader()->setSortIndicator(
        shownColumn, m_jyoken.SORTTYPE == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    int current = m_model->rowCount() > 0 ? 0 : -1;
    const std::string& path = frameworkSettings().Sys.CurrentDataPath;
    if (keepRec != 0) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->Row(row).REC == keepRec) {
                setCurrentRow(row);
                return;
            }
        }
    }
    if (!path.empty()) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            TDataListRec rec = m_model->Row(row);
            if (platform::equalsIgnoreCase(TDataSentakuListCtl::ApplyLocalPath(rec),
                                           platform::withoutTrailingDelimiter(path))) {
                current = row;
                break;
            }
        }
    }
    setCurrentRow(current);
}

// -1 clears the current index; rowChanged runs in both cases, so the keys and the active-row mark
// follow.
void TDataSentakuBox::setCurrentRow(int row) {
    if (row < 0) {
        PerfectGrid1->setCurrentIndex({});
        rowChanged();
        return;
    }
    const QModelIndex index = m_model->index(row, TDataSentakuGridModel::colName);
    PerfectGrid1->setCurrentIndex(index);
    PerfectGrid1->scrollTo(index);
    rowChanged();
}

void TDataSentakuBox::rowChanged() {
    m_model->SetActiveRow(CurrentRow());
    updateKeys();
}

// Gives a reason only while F12 is disabled; damaged is reported before shared but not received.
QString TDataSentakuBox::rowHint() const {
    const int row = CurrentRow();
    if (row < 0 || F12->isEnabled()) {
        return {};
    }
    const TDataSentakuRec& rec = m_model->Rows()[std::size_t(row)];
    if (rec.DATA_STATUS == 1) {
        return QString::fromUtf8(kDamagedHint);
    }
    if (rec.NETDRIVE == 1 && rec.KYOYULOCK == 0) {
        return QString::fromUtf8(kSharedNotReceivedHint);
    }
    return {};
}

void TDataSentakuBox::showHint() {
    // The hint line explains the focused control; on the list, a row that
    // cannot be chosen says why instead.
    QWidget* focused = QApplication::focusWidget();
    // With the focus outside the dialog, the hint explains the list.
    if (!focused || !isAncestorOf(focused)) {
        focused = PerfectGrid1;
    }
    const QString why = focused == PerfectGrid1 ? rowHint() : QString();
    HintArea->setPlainText(why.isEmpty() ? focused->toolTip() : why);
}

// A row can be chosen unless it is damaged (DATA_STATUS 1) or, in stand-alone mode without
// automatic transfer, shared and not received (NETDRIVE 1, KYOYULOCK 0).
void TDataSentakuBox::updateKeys() {
    const int row = CurrentRow();
    const bool standAlone = frameworkSettings().ConnectMode == 0;
    bool canSelect = row >= 0;
    if (canSelect) {
        const TDataSentakuRec& rec = m_model->Row(row);
        if (rec.DATA_STATUS == 1) {
            canSelect = false;
        }
        if (standAlone && !autoTransfer() && rec.NETDRIVE == 1 && rec.KYOYULOCK == 0) {
            canSelect = false;
        }
    }
    F12->setEnabled(canSelect);

    // The shared-data buttons follow the focused row while the transfer is by hand.
    bool down = false;
    bool up = false;
    // Example: in stand-alone mode with manual transfer, a shared row with a name and KYOYULOCK 1
    // enables only 共有保管, and with KYOYULOCK 0 only 共有取得. A local row enables receive only when its
    // ShownName is empty.
    if (standAlone && row >= 0 && !autoTransfer()) {
        const TDataSentakuRec& rec = m_model->Row(row);
        if (rec.NETDRIVE == 0) {
            down = rec.ShownName.empty();
        } else if (!TDataSentakuGridModel::EmptyArea(rec.ShownName)) {
            down = rec.KYOYULOCK == 0;
            up = rec.KYOYULOCK == 1;
        }
        if (rec.DATA_STATUS == 1) {
            up = false;
        }
    }
    btnKyoyuDataDown->setEnabled(down);
    btnKyoyuDataUp->setEnabled(up);
    showHint();
}

std::string TDataSentakuBox::checkedFolder(const TDataSentakuRec& rec) const {
    // A shared dataset that is not here yet is checked on its share; the
    // wizard receives it after the selection.
    if (rec.NETDRIVE == 1 && rec.KYOYULOCK == 0 && frameworkSettings().ConnectMode == 0) {
        return rec.PASNAME;
    }
    // ApplyLocalPath takes a TDataListRec, so a copy of the row is passed.
    TDataListRec copy = rec;
    return TDataSentakuListCtl::ApplyLocalPath(copy);
}

// Runs only while F12 is enabled, so updateKeys' rules also govern Enter and double clicks.
void TDataSentakuBox::select() {
    const int row = CurrentRow();
    if (!F12->isEnabled() || row < 0) {
        return;
    }
    TDataSentakuRec& rec = m_model->Row(row);
    TDataListRec copy = rec;
    const std::string local = TDataSentakuListCtl::ApplyLocalPath(copy);
    // Reached in server mode, where updateKeys lets such rows through; without automatic transfer
    // the row is not taken, and only server mode says why.
    if (rec.NETDRIVE == 1 && rec.KYOYULOCK == 0 && !autoTransfer()) {
        if (frameworkSettings().ConnectMode == 1) {
            platform::showMessage(kStoredOnShare, platform::MsgType::Warning);
        }
        return;
    }
    // If CheckFolder throws, a data check on the local path decides only between damaged and
    // refused, so the dataset is then not taken.
    int result = TDataFolderCheck::kRefused;
    try {
        result = m_check.CheckFolder(checkedFolder(rec));
    } catch (const std::exception&) {
        result = m_check.RunDataCheck(local, false) ? TDataFolderCheck::kDamaged
                                                    : TDataFolderCheck::kRefused;
    }
    // The row is marked damaged, so it can no longer be chosen and the hint explains why; the
    // dialog stays open.
    if (result == TDataFolderCheck::kDamaged) {
        rec.DATA_STATUS = 1;
        m_model->RowChanged(row);
        updateKeys();
        return;
    }
    if (result != TDataFolderCheck::kDataPresent) {
        return;
    }
    // On success the local path becomes current, the list path is kept, and the dialog closes with
    // 1.
    auto& sys = frameworkSettings().Sys;
    sys.CurrentDataPath = local;
    sys.SelectedListPath = rec.PASNAME;
    done(1);
}

// Every close ends here, and any result other than 1 becomes 2. The sort record, the server place
// in mode 1 and the system definition are saved either way. The search timer is stopped so
// finishSearch cannot run after closing.
void TDataSentakuBox::done(int result) {
    auto& settings = frameworkSettings();
    if (result != 1) {
        // Closing without a choice keeps the dataset that was current, when
        // it still holds a dataset; a check that fails leaves the path as it
        // was, and the dialog closes all the same.
        guarded("FormClose", [&] {
            if (m_check.CheckFolder(m_previousPath) == TDataFolderCheck::kDataPresent) {
                settings.Sys.CurrentDataPath = m_previousPath;
                settings.Sys.SelectedListPath.clear();
            }
        });
        result = 2;
    }
    IncSerchTimer->stop();
    m_store.UpdateRecordSortField(m_jyoken);
    if (settings.ConnectMode == 1) {
        m_dm.funcPutSysReg(kServerDataPlaceVariable, kRegInteger, settings.Sys.OperatorCode,
                           TRegValue(settings.ServerDataPlace));
    }
    m_dm.fnPutSysDef();
    TProcessForm::done(result);
}

// Clicking the current sort column reverses its direction, and another column sorts ascending.
// Example: column 2 ascending becomes descending on a click at 2; a click at 4 gives column 4
// ascending.
void TDataSentakuBox::sortBy(int column) {
    if (column < 0 || column > 6) {
        return;
    }
    // The row the user was on stays chosen in the new order.
    const int row = CurrentRow();
    const int keep = row >= 0 ? m_model->Rows()[std::size_t(row)].REC : 0;
    if (column == m_jyoken.SortColumn) {
        m_jyoken.SORTTYPE = m_jyoken.SORTTYPE == 0 ? 1 : 0;
    } else {
        m_jyoken.SortColumn = column;
        m_jyoken.SORTTYPE = 0;
    }
    loadList(keep);
}

// Enter selects. Printable, non-space text typed without Ctrl feeds the search, and so does text
// committed by an input method. Every other event goes on to the base filter.
bool TDataSentakuBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PerfectGrid1) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                select();
                return true;
            }
            // Home and End go to the first and the last dataset (the table
            // would move between the columns of a row).
            if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
                m_model->rowCount() > 0) {
                setCurrentRow(key->key() == Qt::Key_Home ? 0 : m_model->rowCount() - 1);
                return true;
            }
            const QString text = key->text();
            if (m_model->rowCount() > 0 && !text.isEmpty() && text.at(0).isPrint() &&
                !text.at(0).isSpace() && !(key->modifiers() & Qt::ControlModifier)) {
                addSearchText(text);
                return true;
            }
        } else if (event->type() == QEvent::InputMethod) {
            auto* input = static_cast<QInputMethodEvent*>(event);
            if (m_model->rowCount() > 0 && !input->commitString().isEmpty()) {
                addSearchText(input->commitString());
                return true;
            }
        }
    }
    return TProcessForm::eventFilter(watched, event);
}

// Example: A then B typed within the wait gives "AB", with a 500 ms wait after A and 1000 ms after
// B. A ninth character is cut off.
void TDataSentakuBox::addSearchText(const QString& text) {
    m_incText = (m_incText + text).left(kMaxSearchLength);
    txtIncSerch->setText(m_incText);
    txtIncSerch->setVisible(true);
    m_incInterval = std::min(m_incInterval + kSearchStepMs, kSearchLongestMs);
    IncSerchTimer->start(m_incInterval);
}

// Searches forward from the row after the focused one, wrapping around, for a DATACODE that starts
// with the typed text ignoring case; the focused row is tried last. With no current row, start is
// -1 and the search begins at row 0. The text and the wait are reset whether or not a row matched.
void TDataSentakuBox::finishSearch() {
    const int rows = m_model->rowCount();
    const int start = CurrentRow();
    for (int step = 1; step <= rows && !m_incText.isEmpty(); ++step) {
        const int row = (start + step) % rows;
        const QString code = QString::fromStdString(m_model->Row(row).DATACODE);
        if (code.startsWith(m_incText, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            break;
        }
    }
    m_incText.clear();
    m_incInterval = 0;
    txtIncSerch->clear();
    txtIncSerch->setVisible(false);
}

}  // namespace rendo
