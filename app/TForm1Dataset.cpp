// The data page of the wizard: choosing the dataset through the data
// selection dialog, fetching it from its share, connecting it with the checks
// every road applies (TDatasetAcceptance), listing its particulars, sending a
// fetched dataset back, and the verification installed as DataCheckHook.

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

#include "app/TDatasetAcceptance.h"
#include "app/TForm1.h"
#include "app/TWizardSummary.h"
#include "controls/TMessageBox2.h"
#include "controls/TxAnimeProgressDialog.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataSentakuListCtl.h"
#include "data/TOwnTransaction.h"
#include "db/Query.h"
#include "depreciation/TACCINF.h"
#include "export/TSyotokuzeiGenkaDataExport.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;
using platform::MsgButtons;
using platform::MsgResult;
using platform::MsgType;
using platform::showMessage;

namespace {

constexpr const char* kDataSelectionForm = "HmDataSenkaku";

// How a folder is known in the record of verifications.
std::string folderKey(std::string_view folder) {
    // Normalises a folder for the damage record by dropping a trailing delimiter and upper-casing
    // ASCII letters, so that "abc" and "ABC", given with or without the trailing delimiter, map to
    // one entry.
    return platform::toUpperAscii(platform::withoutTrailingDelimiter(folder));
}

// A question of the selection loop: OK opens the data selection again.
bool askReselect(const std::string& question) {
    // Only an OK answer gives true; Cancel, or any other result of the dialog, counts as declining
    // to choose again.
    return showMessage(question, MsgType::Confirmation, MsgButtons::OkCancel) == MsgResult::Ok;
}

}  // namespace

// Created on first use with the data module and the ConnectMode current at that moment; a later
// change of ConnectMode does not rebuild it. m_dm must already be set (Initialise) before the
// first call.
TDataSentakuListCtl& TForm1::dataList() {
    if (!m_dataList) {
        m_dataList = std::make_unique<TDataSentakuListCtl>(*m_dm, frameworkSettings().ConnectMode);
    }
    return *m_dataList;
}

// Built lazily in the same way as dataList, from the ConnectMode read on first use.
TDataInfomation& TForm1::dataInfo() {
    if (!m_dataInfo) {
        m_dataInfo = std::make_unique<TDataInfomation>(frameworkSettings().ConnectMode);
    }
    return *m_dataInfo;
}

// The one progress dialog is reused for every long step. Its cancel button is hidden, so the step
// it covers cannot be stopped from it. The animation comes from progress.avi in m_programFolder.
void TForm1::showProgress(const QString& caption, const QString& text) {
    xAnimeProgressDialog1->SetCaption(caption);
    xAnimeProgressDialog1->SetInfoLabel(text);
    xAnimeProgressDialog1->SetAviFile(
        QString::fromStdString(platform::joinPath(m_programFolder, "progress.avi")));
    xAnimeProgressDialog1->CancelBtnShow = false;
    xAnimeProgressDialog1->ShowProgress(this);
}

void TForm1::closeProgress() {
    xAnimeProgressDialog1->CloseProgress();
}

// Does nothing unless a dataset is connected. The dataset is closed and the flag cleared before
// SendSharedData, which still finds the dataset through CurrentDataPath because that path is left
// set.
void TForm1::releaseDataset() {
    auto& sys = frameworkSettings().Sys;
    if (m_datasetConnected) {
        m_dm->fnAccDatClose(sys.CurrentDataPath, true, false);
        m_datasetConnected = false;
        SendSharedData();
    }
}

// Letting go of the current dataset first keeps only one dataset open. An empty path afterwards,
// for example because the selection was given up and giveUp cleared it, also empties the
// particulars table.
void TForm1::btnDataSentakuClick() {
    releaseDataset();
    if (SelectAndConnect(3) == 1) {
        fillDataInfo();
    }
    if (platform::trim(frameworkSettings().Sys.CurrentDataPath).empty()) {
        listDataInfo->setRowCount(0);
    }
    // With a dataset chosen, the next step is 次へ.
    if (listDataInfo->rowCount() > 0) {
        Button2->setFocus();
    }
}

// Each row is split at its first '='. A row without '=' puts its whole text in both columns,
// because npos + 1 wraps to 0.
void TForm1::fillDataInfo() {
    const std::vector<std::string> rows =
        TWizardSummary::ParticularRows(accInf(), frameworkSettings().EraDates);
    listDataInfo->setRowCount(0);
    for (const std::string& row : rows) {
        const std::size_t eq = row.find('=');
        const int at = listDataInfo->rowCount();
        listDataInfo->insertRow(at);
        listDataInfo->setItem(at, 0,
                              new QTableWidgetItem(QString::fromStdString(row.substr(0, eq))));
        listDataInfo->setItem(at, 1,
                              new QTableWidgetItem(QString::fromStdString(row.substr(eq + 1))));
    }
}

// Loops until a dataset is accepted, the path is empty or the user declines to choose again. It
// returns 1 only when the launch hook returned 1 and the acceptance passed; a missing hook counts
// as -1. giveUp clears CurrentDataPath so callers see that nothing is chosen.
int TForm1::SelectAndConnect(int syoriType) {
    auto& settings = frameworkSettings();
    auto& sys = settings.Sys;
    const std::string previous = sys.CurrentDataPath;
    bool firstPass = true;
    int result = 0;
    auto giveUp = [&sys] {
        sys.CurrentDataPath.clear();
        return 0;
    };
    for (;;) {
        if (m_ending) {
            // The wizard is ending after a fatal error: no further choice.
            return giveUp();
        }
        // The selection parameters are '\r'-separated. For syoriType 3 they read
        // "SyoriType=3\rJyokenSet=1\rDataType=2\rCodeType=0\rDataVerMajor=" followed by the export
        // object's version, so m_export must exist.
        const std::string params = "SyoriType=" + std::to_string(syoriType) +
                                   "\rJyokenSet=1\rDataType=2\rCodeType=0\r" +
                                   "DataVerMajor=" + m_export->DataVerMajor;
        const int launched =
            m_dm->ProcessLaunchHook ? m_dm->ProcessLaunchHook(kDataSelectionForm, 1, params) : -1;
        if (launched == 1) {
            result = 1;
        } else {
            // On the first pass the path is left as the hook left it. On later passes a failed
            // launch restores the path held on entry.
            result = 0;
            if (!firstPass) {
                sys.CurrentDataPath = previous;
            }
        }
        // A blank path ends the loop with the launch result, so nothing is connected.
        if (platform::trim(sys.CurrentDataPath).empty()) {
            return result;
        }

        // A dataset on the share is fetched first.
        if (settings.ProgramKind == 0) {
            std::string sharePath;
            int kyoyuLock = 0;
            int netDrive = 0;
            if (!dataList().ConvLocalPathToSharePath(sys.CurrentDataPath, sharePath, kyoyuLock,
                                                     netDrive)) {
                if (!askReselect("共有データパスの変換に失敗しました。\n"
                                 "データ選択画面を開き、選択しなおしますか？\n")) {
                    return giveUp();
                }
                sys.CurrentDataPath = previous;
                continue;
            }
            if (ReceiveSharedData() != 1) {
                sys.CurrentDataPath = previous;
                continue;
            }
        }

        showProgress(QStringLiteral("接続中"), QStringLiteral("会計データに接続中です…"));
        TDatasetAcceptance acceptance(*m_dm, m_export->RequiredProgramVer);
        const TDatasetCheck check =
            acceptance.ConnectAndCheck(sys.DbHostName, sys.CurrentDataPath, true);
        // The connection flag is recorded even when the dataset is refused, so that the close
        // below knows there is something to close.
        m_datasetConnected = check.Connected;
        closeProgress();
        // The result returned here may be 0 even after acceptance, when the launch hook did not
        // report 1.
        if (check.Accepted()) {
            return result;
        }
        // A dataset whose basics could not be read is let go before the next
        // choice: only one dataset is ever open.
        if (m_datasetConnected) {
            m_dm->fnAccDatClose(sys.CurrentDataPath, true, false);
            m_datasetConnected = false;
        }
        const bool again = askReselect(check.Question());
        // A fetched dataset goes back to its share whatever the answer, before another choice or
        // before giving up.
        if (settings.ProgramKind == 0) {
            SendSharedData();
        }
        if (!again) {
            return giveUp();
        }
        // From now on a failed launch restores the path held on entry.
        firstPass = false;
    }
}

// Returns 1 when there is nothing to fetch: ProgramKind or ConnectMode is not 0, the dataset is
// not on a network drive, or its lock flag is not 0. It returns 0 after showing why the fetch
// failed. Any other value is a refusal passed on from the list control. SelectAndConnect treats
// every value other than 1 as a reason to choose again.
int TForm1::ReceiveSharedData() {
    auto& settings = frameworkSettings();
    auto& sys = settings.Sys;
    if (settings.ProgramKind != 0 || settings.ConnectMode != 0) {
        return 1;
    }
    std::string sharePath;
    int kyoyuLock = 0;
    int netDrive = 0;
    if (!dataList().ConvLocalPathToSharePath(sys.CurrentDataPath, sharePath, kyoyuLock, netDrive)) {
        showMessage("共有データパスの変換に失敗しました。データ選択画面を開きます。",
                    MsgType::Warning);
        return 0;
    }
    if (netDrive != 1 || kyoyuLock != 0) {
        return 1;
    }
    if (!settings.AutoShareTransfer) {
        showMessage("このデータは共有取得が行われていません。データ選択画面を開きます。",
                    MsgType::Warning);
        return 0;
    }
    showProgress(QStringLiteral("共有データ受信中"), QStringLiteral("共有データから受信中…"));
    TDataSentakuRec rec;
    int received = 0;
    try {
        dataList().PrepareShareRecord(sys.CurrentDataPath, rec);
        received = dataList().ReceiveSharedData(rec, true);
    } catch (const std::exception& e) {
        // The animation is stopped before the message, so that the dialog stands still while the
        // user reads it.
        xAnimeProgressDialog1->SetAnimation(false);
        showMessage(e.what(), MsgType::Warning);
        closeProgress();
        return 0;
    }
    closeProgress();
    // A reported success counts only if the data file really exists in the folder. Otherwise the
    // case falls through to the server message below and returns 0, just as a received value of 0
    // does.
    if (received == 1 &&
        platform::fileExists(platform::joinPath(sys.CurrentDataPath, settings.DataFile))) {
        return 1;
    }
    if (received != 0 && received != 1) {
        // Refused (damaged, received elsewhere, or local work kept): the
        // selection opens again, and the user is told why first.
        QStringList lines;
        for (const std::string& line : dataList().LastRefusal()) {
            lines.push_back(QString::fromStdString(line));
        }
        lines.push_back(QStringLiteral("共有データパス: ") + QString::fromStdString(sharePath));
        TMessageBox2::ShowInformation(lines);
        return received;
    }
    TMessageBox2::ShowInformation(
        {QStringLiteral("共有サーバーが起動していない、接続が切断されている または "
                        "共有サーバー上のデータ領域が削除された可能性があります。"),
         QStringLiteral("共有データパス: ") + QString::fromStdString(sharePath)});
    return 0;
}

// Returns 1 when there is nothing to send and 0 when sending is refused or fails. Only a
// network-drive dataset whose lock flag is 1 is sent; ReceiveSharedData fetches only those whose
// flag is 0.
int TForm1::SendSharedData() {
    auto& settings = frameworkSettings();
    auto& sys = settings.Sys;
    if (settings.ProgramKind != 0 || settings.ConnectMode != 0 || sys.CurrentDataPath.empty()) {
        return 1;
    }
    // Damage found in another dataset says nothing about this one.
    if (FoundDamaged(sys.CurrentDataPath)) {
        return 0;
    }
    if (!settings.AutoShareTransfer) {
        return 1;
    }
    std::string sharePath;
    int kyoyuLock = 0;
    int netDrive = 0;
    if (!dataList().ConvLocalPathToSharePath(sys.CurrentDataPath, sharePath, kyoyuLock, netDrive)) {
        showMessage("共有データパスの変換に失敗しました。共有データの自動保管は行えませんでした。",
                    MsgType::Warning);
        return 0;
    }
    if (netDrive != 1 || kyoyuLock != 1) {
        return 1;
    }
    showProgress(QStringLiteral("共有データ送信中"), QStringLiteral("共有データへ送信中…"));
    int result = 0;
    try {
        TDataSentakuRec rec;
        dataList().PrepareShareRecord(sys.CurrentDataPath, rec);
        // The main folder and each child folder go through the data check hook. Because of &&,
        // once one check fails no further child is checked.
        bool verified = m_dm->CallDataCheckHook(sys.DbHostName, rec.LocalPath, 0, 1) == 1;
        for (const TDataListRec& child : rec.Children) {
            verified =
                verified && m_dm->CallDataCheckHook(sys.DbHostName, child.LocalPath, 0, 1) == 1;
        }
        if (verified) {
            // The send's own result is returned. When verification fails, result stays 0.
            result = dataList().SendSharedData(rec, true);
        } else {
            xAnimeProgressDialog1->SetAnimation(false);
            TMessageBox2::ShowInformation(
                {QStringLiteral("合算・分散データに破損したデータが存在するため、"
                                "共有データの自動保管を中止します。"),
                 QStringLiteral("データのバックアップを行っている場合は、"
                                "適正な方法で破損前の状態へ戻して下さい。")});
        }
    } catch (const std::exception& e) {
        xAnimeProgressDialog1->SetAnimation(false);
        showMessage(e.what(), MsgType::Warning);
        result = 0;
    }
    closeProgress();
    return result;
}

bool TForm1::FoundDamaged(const std::string& folder) const {
    return m_damagedFolders.count(folderKey(folder)) > 0;
}

int TForm1::VerifyDataset(const std::string& host, const std::string& folder, int quiet) {
    m_damaged = false;
    m_damagedFolders.erase(folderKey(folder));
    const auto& settings = frameworkSettings();
    const bool remote = !host.empty() && host != "127.0.0.1";
    const std::string database = platform::joinPath(folder, settings.DataFile);
    if (m_dm->fnDataValidate(remote ? TDM::kProtocolTcp : TDM::kProtocolLocal,
                             remote ? host : std::string(), database)) {
        return 1;
    }
    m_damaged = true;
    m_damagedFolders.insert(folderKey(folder));
    // A non-zero quiet suppresses the message; the verdict and the damage record are the same
    // either way.
    if (quiet == 0) {
        showMessage(
            "データ検証の結果、このデータは破損している恐れがあります。\n"
            "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。\n"
            "ご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下さい。",
            MsgType::Error);
    }
    // Marking the damage is best effort: the verdict stands whatever happens
    // here. The mark goes to the dataset's own row (its table, data place,
    // group and record number), never to a row of the same number elsewhere.
    try {
        TOwnTransaction transaction(m_dm->IBTransactionDEF());
        transaction.begin();
        const TDataListKey key = m_dm->GetDataListRec(folder);
        // The dataset's row is updated only when the lookup found one (Rec above 0). Without a row
        // the transaction commits having changed nothing.
        if (key.Rec > 0) {
            TDataListRec row;
            row.REC = key.Rec;
            row.ROWNO = key.RowNo;
            row.DATA_STATUS = 1;
            dataList().SetDataPlace(settings.ServerDataPlace);
            // Only the DATA_STATUS column is written, so the row's other columns are left as they
            // are.
            dataList().UpdateDataListColumns(row, {"DATA_STATUS"}, false);
        }
        transaction.commit();
        // The status is marked damaged only after a successful commit; any exception skips it and
        // is swallowed.
        dataInfo().SetStatus(folder, TDataInfomation::kDamaged);
    } catch (const std::exception&) {
    }
    return 0;
}

}  // namespace rendo
