// Leaving the wizard's pages (the dataset acceptance, the file check), the
// summary, finishing under the progress window, and the schedule preview.

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

#include "app/TBackgroundWork.h"
#include "app/TDatasetAcceptance.h"
#include "app/TForm1.h"
#include "app/TIntermediateFileSummary.h"
#include "app/TIntermediateFileWriting.h"
#include "app/TPreviewFolder.h"
#include "app/TSchedulePreview.h"
#include "app/TScheduleTableModel.h"
#include "app/TWizardSummary.h"
#include "controls/TFindingsView.h"
#include "controls/TSaveDialog.h"
#include "controls/TxAnimeProgressDialog.h"
#include "controls/TxWizard.h"
#include "data/TDM.h"
#include "depreciation/TACCINF.h"
#include "export/EDataExportError.h"
#include "export/TIntermediateFileTarget.h"
#include "export/TSyotokuzeiGenkaDataExport.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;
using platform::MsgType;
using platform::showMessage;

namespace {

// The hourglass while the file is made; the default cursor on every way out.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// An export error as the wizard tells it: message, detail; a notice as
// information, a failure as an error. True for a notice.
bool tellExportError(const EDataExportError& e) {
    const bool notice = e.IsNotice();
    showMessage(std::string(e.what()) + "\n" + e.Detail + "\n",
                notice ? MsgType::Information : MsgType::Error);
    return notice;
}

}  // namespace

void TForm1::Wizard1NextClicking(QObject* /*sender*/, bool /*finalState*/, bool& allowChange) {
    allowChange = false;
    const QString page = m_wizard->ActivePage();
    if (page == QLatin1String("page2")) {
        if (!datasetAccepted()) {
            return;
        }
        // The depreciation rounding of the dataset came with its basics.
        if (m_arguments.fromParent) {
            BuildSummary();
            if (!CheckLedger()) {
                return;
            }
        }
    } else if (page == QLatin1String("page4")) {
        if (!m_arguments.fromParent) {
            if (!fileAccepted()) {
                return;
            }
            BuildSummary();
            if (!CheckLedger()) {
                return;
            }
        }
    }
    allowChange = true;
}

void TForm1::Wizard1NextClick(QObject* /*sender*/, bool finalState) {
    if (finalState) {
        finish();
    }
}

void TForm1::Wizard1PageChanged() {
    const QString page = m_wizard->ActivePage();
    if (page == QLatin1String("page2") && listDataInfo->rowCount() == 0) {
        btnDataSentaku->setFocus();
    } else if (page == QLatin1String("page4") && Edit4a) {
        // The field keeps the last path used: selected, so that a name typed
        // replaces it rather than being added to its end.
        Edit4a->setFocus();
        Edit4a->selectAll();
    } else if (page == QLatin1String("page5")) {
        Button2->setFocus();
    }
}

bool TForm1::datasetAccepted() {
    if (platform::trim(frameworkSettings().Sys.CurrentDataPath).empty() ||
        listDataInfo->rowCount() == 0) {
        showMessage(
            "会計データの選択が行われていません。\n「データ選択を開く」ボタンを押して選択して下さい"
            "。",
            MsgType::Warning);
        btnDataSentaku->setFocus();
        return false;
    }
    m_export->TakeDatasetBasics(accInf());
    const TDatasetCheck kind = TDatasetAcceptance::CheckKind(m_export->DataType);
    if (!kind.Accepted()) {
        showMessage(kind.Message + "\n", MsgType::Warning);
        return false;
    }
    return true;
}

bool TForm1::fileAccepted() {
    const std::string field = Edit4a->text().toStdString();
    auto refuse = [this](const std::string& text) {
        showMessage(text, MsgType::Warning);
        Button2->setText(m_wizard->NextButtonCap);
        return false;
    };
    if (field.empty() || platform::extractFileName(field).empty()) {
        return refuse("中間ﾌｧｲﾙが指定されていません。\n指定してから[次へ]をｸﾘｯｸしてください。\n");
    }
    // Where the file goes: a relative name under the documents folder.
    const std::string path = TWizardSummary::ExportPathOf(field, m_documents);
    if (!m_systemDrive.empty() && platform::withTrailingDelimiter(platform::extractFileDir(path)) ==
                                      platform::withTrailingDelimiter(m_systemDrive)) {
        return refuse("ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(" + m_systemDrive +
                      ")直下にﾌｧｲﾙは指定できません。\n"
                      "別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\n");
    }
    // The tax-return program finds the file by the name the linkage settings
    // keep in code page 932: a name it cannot spell is refused here, before
    // the work, rather than leaving a file nobody can import.
    try {
        platform::utf8ToCp932(path);
    } catch (const std::exception&) {
        return refuse(
            "中間ﾌｧｲﾙ名に使用できない文字が含まれています。\n"
            "別の名前を指定してから[次へ]をｸﾘｯｸしてください。\n");
    }
    // The output rule that finishing applies again: never a database, a file
    // inside the data folders, or a file that is not an earlier intermediate
    // file. Said here, before the work, rather than after it.
    const TIntermediateFileTarget target =
        TIntermediateFileTarget::Check(path, m_export->ProtectedFolders());
    if (!target.Accepted) {
        return refuse(target.Message + "\n" + path + "\n");
    }
    // Found here rather than after the work, when the wizard would end.
    if (const std::string problem = TIntermediateFileTarget::FolderProblem(target.WritePath);
        !problem.empty()) {
        Edit4a->setFocus();
        return refuse(problem + "\n");
    }
    // The field keeps the last path used, which may hold the file of the
    // client done before: replaced only when the user says so.
    if (const std::string other =
            TIntermediateFileTarget::OtherOwnersFile(target.WritePath, m_export->FileOwner());
        !other.empty() &&
        showMessage(other + "\n" + path + "\n\nこのファイルを置き換えてもよろしいですか？",
                    MsgType::Confirmation,
                    platform::MsgButtons::YesNo) != platform::MsgResult::Yes) {
        Button2->setText(m_wizard->NextButtonCap);
        Edit4a->setFocus();
        Edit4a->selectAll();
        return false;
    }
    return true;
}

void TForm1::BitBtn4aClick() {
    TSaveDialog::TOptions options;
    options.title = QStringLiteral("中間ﾌｧｲﾙの指定");
    options.folder = QString::fromStdString(m_documents);
    options.filter =
        TSaveDialog::QtFilter(QStringLiteral("中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*"));
    options.defaultSuffix = QStringLiteral("xml");
    const std::string field = Edit4a->text().toStdString();
    if (!field.empty() && platform::fileExists(TWizardSummary::ExportPathOf(field, m_documents))) {
        options.proposedName = Edit4a->text();
    }
    if (const std::optional<QString> chosen = TSaveDialog::GetSaveFileName(this, options)) {
        Edit4a->setText(*chosen);
    }
}

void TForm1::BuildSummary() {
    const std::vector<std::string> lines =
        TWizardSummary::Build(*m_export, frameworkSettings().EraDates, m_arguments.fromParent,
                              Edit4a ? Edit4a->text().toStdString() : std::string(), m_documents);
    Memo5b->setPlainText(QString::fromStdString(platform::join(lines, "\n")));
}

void TForm1::finish() {
    // From the progress window's first showing to its closing.
    m_working = true;
    auto done = qScopeGuard([this] { m_working = false; });
    showProgress(QStringLiteral("連動データの作成中"), QStringLiteral("連動データの作成中です…"));
    int status = kFinishFailed;
    {
        const TWaitCursor hourglass;
        status = CreateExportFile();
        closeProgress();
    }
    done.dismiss();
    m_working = false;
    switch (status) {
        case kFinishCreated:
            // One message: the findings were on the summary page, where 完了
            // was pressed knowing them; a parent hears the result alone.
            if (!m_arguments.fromParent) {
                // Which file, and how much went into it: what the user looks
                // for in the tax-return program next.
                const std::string made =
                    "中間ファイルが作成されました。\n" + m_export->ExportFile + "\n" +
                    "減価償却資産の明細: " + std::to_string(m_export->ItemCount) + " 件\n";
                const std::string counts = m_export->FindingsCounts();
                showMessage(
                    counts.empty()
                        ? made
                        : made +
                              "\n完了の前に表示した次の資産は、会計データを確かめてください。\n" +
                              counts,
                    MsgType::Information);
            }
            m_resultCode = kCreated;
            CloseWizard();
            break;
        case kFinishStopped:
            m_resultCode = kCancelled;
            break;
        default:
            showMessage("中間ファイルの作成に失敗しました。\n", MsgType::Error);
            m_resultCode = kNotCompleted;
            CloseWizard();
            break;
    }
}

int TForm1::CreateExportFile() {
    try {
        TBackgroundWork::Run([this] {
            TIntermediateFileWriting writing(*m_export, *m_dm);
            writing.Build();
            writing.Save();
        });
    } catch (const EDataExportError& e) {
        xAnimeProgressDialog1->SetAnimation(false);
        return tellExportError(e) ? kFinishStopped : kFinishFailed;
    } catch (const std::exception& e) {
        // A full disk, a folder that cannot be written, a database that went
        // away: never a success. Nothing was put in place.
        xAnimeProgressDialog1->SetAnimation(false);
        showMessage("中間ファイルを作成できませんでした。\n" + m_export->ExportFile +
                        "\n理由: " + platform::systemReasonOf(e) + "\n",
                    MsgType::Error);
        return kFinishFailed;
    }
    return kFinishCreated;
}

bool TForm1::CheckLedger() {
    m_checkedFolder.reset();
    m_checkedFile.clear();
    m_findingsView->SetFindings({}, {});
    m_working = true;
    auto done = qScopeGuard([this] { m_working = false; });
    std::unique_ptr<TPreviewFolder> folder;
    std::string path;
    showProgress(QStringLiteral("内容の確認"), QStringLiteral("減価償却費を計算しています…"));
    try {
        const TWaitCursor hourglass;
        folder = std::make_unique<TPreviewFolder>();
        path = folder->file("preview.xml");
        TBackgroundWork::Run([this, &path] {
            TIntermediateFileWriting writing(*m_export, *m_dm);
            writing.Build(path);
            writing.Save();
        });
    } catch (const EDataExportError& e) {
        xAnimeProgressDialog1->SetAnimation(false);
        closeProgress();
        tellExportError(e);
        return false;
    } catch (const std::exception& e) {
        xAnimeProgressDialog1->SetAnimation(false);
        closeProgress();
        showMessage(
            "減価償却費を計算できませんでした。\n理由: " + platform::systemReasonOf(e) + "\n",
            MsgType::Error);
        return false;
    }
    closeProgress();
    m_checkedFolder = std::move(folder);
    m_checkedFile = path;
    if (const std::string counts = m_export->FindingsCounts(); !counts.empty()) {
        m_findingsView->SetFindings(
            QString::fromStdString("会計データについて、確かめていただきたい資産があります。\n" +
                                   counts + "一覧を確かめてから[完了]をクリックしてください。")
                .trimmed(),
            QString::fromStdString(m_export->FindingsText()).trimmed());
    }
    return true;
}

void TForm1::ShowSchedulePreview() {
    if (!m_checkedFolder && !CheckLedger()) {
        return;
    }
    // Reading the file back and preparing the table's cells take seconds for
    // a large ledger: on the worker, under the progress window.
    TIntermediateFileSummary summary;
    TScheduleTableModel::TContent table;
    m_working = true;
    auto done = qScopeGuard([this] { m_working = false; });
    showProgress(QStringLiteral("内容確認"), QStringLiteral("内容確認の表を作成しています…"));
    try {
        const TWaitCursor hourglass;
        const QFont font = TSchedulePreview::TableFont();
        TBackgroundWork::Run([this, &summary, &table, &font] {
            summary = TIntermediateFileSummary::Read(m_checkedFile);
            table = TScheduleTableModel::Prepare(summary, font);
        });
    } catch (const std::exception& e) {
        xAnimeProgressDialog1->SetAnimation(false);
        closeProgress();
        showMessage("中間ファイルを読み返せませんでした。\n理由: " + platform::systemReasonOf(e),
                    MsgType::Error);
        return;
    }
    closeProgress();
    done.dismiss();
    m_working = false;
    TSchedulePreview preview(std::move(summary), std::move(table), this);
    if (const std::string counts = m_export->FindingsCounts(); !counts.empty()) {
        preview.SetFindings(QString::fromStdString(counts).trimmed(),
                            QString::fromStdString(m_export->FindingsText()).trimmed());
    }
    preview.RestoreSize();
    preview.exec();
    preview.StoreSize();
}

}  // namespace rendo
