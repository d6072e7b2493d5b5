// The maintenance actions of the data selection dialog on the focused row:
// the data lock (client/server), the shared-data transfer by hand, the
// detail information and the refresh of the whole list from the datasets.

#include <QApplication>
#include <QCheckBox>
#include <QTableView>
#include <QToolButton>
#include <filesystem>

#include "controls/TMessageBox2.h"
#include "data/EDataModuleError.h"
#include "data/TDM.h"
#include "data/TDataListRowUpdate.h"
#include "data/TDataStateBox.h"
#include "dialogs/TDataSentakuBox.h"
#include "dialogs/TDataSentakuGridModel.h"
#include "dialogs/TDataSyosaiInfoBox.h"
#include "dialogs/TProgressWindow.h"
#include "dialogs/TServerSentakuBox.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniError.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;
using platform::MsgButtons;
using platform::MsgResult;
using platform::MsgType;

namespace {

constexpr const char* kBadFolder = "データフォルダパスが不正です。\n処理を中止します。";
constexpr const char* kLockedByOther =
    "このデータは違うオペレータによりロックされているため解除は行えません。";
constexpr const char* kLockedMeanwhile =
    "このデータは違うオペレータによりロックされたため、ロックは行えません。";
constexpr const char* kConfirmReceive = "共有データの取得を行います。よろしいですか？";
constexpr const char* kConfirmSend = "共有データの保管を行います。よろしいですか？";
constexpr const char* kAlreadyRegistered = "選択したフォルダには既にデータが登録されています。\n";
constexpr const char* kNotResponsive = "データリストが応答状態ではないので処理は行えません。";
constexpr const char* kConfirmRefresh = "データリストの更新をおこないます。\nよろしいですか？";

bool confirm(const char* text) {
    return platform::showMessage(text, MsgType::Confirmation, MsgButtons::YesNo) == MsgResult::Yes;
}

}  // namespace

bool TDataSentakuBox::rereadRow(int row) {
    TDataSentakuRec& rec = m_model->Row(row);
    TDataListRec current = rec;
    // Another operator or installation may have written the row since the
    // list was loaded: what an action decides, it decides on the row as it
    // is now.
    if (!m_list.GetDataListRecord(0, current, true)) {
        return false;
    }
    if (current.REC != rec.REC || !platform::equalsIgnoreCase(current.PASNAME, rec.PASNAME)) {
        // The number now belongs to another folder: the grid is out of date.
        loadList();
        return false;
    }
    static_cast<TDataListRec&>(rec) = current;
    m_model->RowChanged(row);
    return true;
}

void TDataSentakuBox::lockClicked(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    if (platform::trim(m_model->Row(row).PASNAME).empty()) {
        platform::showMessage(kBadFolder, MsgType::Error);
        return;
    }
    const int shownLock = m_model->Row(row).DATALOCK;
    if (!rereadRow(row)) {
        return;
    }
    TDataSentakuRec& rec = m_model->Row(row);
    TDataListRec copy = rec;
    const std::string folder = TDataSentakuListCtl::ApplyLocalPath(copy);
    TDataInfomationRec state;
    const int status = m_check.DatasetState(folder, true, false, state);
    if (status == 0 && state.STATUS != 0) {
        return;  // no database: the warning has been shown
    }
    if (status != TDataInfomation::kClosed && status != TDataInfomation::kInUse &&
        status != TDataInfomation::kLocked) {
        TDataFolderCheck::ShowRefusedState(folder, state);
        updateKeys();
        return;
    }
    const int me = TDataFolderCheck::LoginCode(frameworkSettings().Sys.OperatorCode);
    if (rec.DATALOCK == 0) {
        rec.DATALOCK = me;
    } else if (status == TDataInfomation::kLocked &&
               TDataFolderCheck::LoginCode(state.OPCODE) == me) {
        rec.DATALOCK = 0;
    } else {
        if (status == TDataInfomation::kLocked) {
            TDataStateBoxRequest request;
            request.caption = "ロックデータの状態";
            request.lines = {
                {"【データフォルダ】", folder},
                {"【オペレータ】", std::to_string(TDataFolderCheck::LoginCode(state.OPCODE))},
                {"【オペレータ名】", state.OPERATOR}};
            // A lock that appeared since the list was loaded is named as
            // such: the click meant to lock, not to lift another's lock.
            request.text = shownLock == 0 ? kLockedMeanwhile : kLockedByOther;
            ShowDataStateBox(request);
        }
        updateKeys();
        return;
    }
    m_list.UpdateDataListColumns(rec, {"DATALOCK"});
    m_model->RowChanged(row);
    updateKeys();
}

void TDataSentakuBox::receiveShared() {
    const int row = CurrentRow();
    if (row < 0 || !btnKyoyuDataDown->isEnabled()) {
        return;
    }
    if (m_model->Row(row).NETDRIVE == 1 && !rereadRow(row)) {
        return;
    }
    TDataSentakuRec& rec = m_model->Row(row);
    TDataSentakuListCtl::ApplyLocalPath(rec);
    if (rec.NETDRIVE == 1) {
        if (!confirm(kConfirmReceive)) {
            return;
        }
        int result = 0;
        try {
            TProgressWindow progress(this, QStringLiteral("共有データ受信中"),
                                     QStringLiteral("共有データから受信中…"), false);
            result = m_list.ReceiveSharedData(rec, false);
        } catch (const std::exception& error) {
            platform::showMessage(error.what(), MsgType::Warning);
        }
        // Any other result leaves the local folder's marks as they were: they
        // protect work that was not sent back. The receive itself has put
        // back what it marked on the share.
        if (result == 1) {
            rec.KYOYULOCK = 1;
        }
        m_model->RowChanged(row);
        updateKeys();
        return;
    }

    // An empty local area takes a dataset of a share.
    if (!rec.ShownName.empty()) {
        platform::showMessage(kAlreadyRegistered, MsgType::Information);
        return;
    }
    // The chooser opens over the dialog: hiding a modal dialog would end
    // its modal loop and close it without its closing steps.
    TServerSentakuBox chooser(m_dm, m_info, m_dm.SysDef().ZenkaiDrive, this);
    if (chooser.exec() == QDialog::Accepted) {
        try {
            TProgressWindow progress(this, QStringLiteral("共有データ受信中"),
                                     QStringLiteral("共有データから受信中…"), false);
            m_dm.SysDef().ZenkaiDrive = chooser.ChosenFolder();
            m_dm.fnPutSysDef();
            rec.NETDRIVE = 1;
            rec.PASNAME = chooser.ChosenFolder();
            rec.ENTTEXT = chooser.ChosenName();
            rec.ShownName = rec.ENTTEXT;
            TDataSentakuListCtl::ApplyLocalPath(rec);
            m_list.ReceiveSharedData(rec, false);
            m_list.UpdateDataListRecord(rec);
        } catch (const std::exception& error) {
            platform::showMessage(error.what(), MsgType::Warning);
        }
        loadList();
    }
    raise();
    activateWindow();
}

void TDataSentakuBox::sendShared() {
    const int row = CurrentRow();
    if (row < 0 || !btnKyoyuDataUp->isEnabled()) {
        return;
    }
    TDataSentakuRec& rec = m_model->Row(row);
    TDataSentakuListCtl::ApplyLocalPath(rec);
    // Damaged data never goes back to the share.
    if (m_check.RunDataCheck(rec.LocalPath, false)) {
        rec.DATA_STATUS = 1;
        m_model->RowChanged(row);
        updateKeys();
        return;
    }
    // What goes back is decided on the list as it is now (which children
    // this installation holds), not on the grid's copy of it.
    TDataSentakuRec current;
    if (m_list.PrepareShareRecord(rec.LocalPath, current) != 1) {
        return;
    }
    if (current.GASSAN == 1 || current.GASSAN == 2) {
        bool damaged = current.DATA_STATUS == 1 || m_check.RunDataCheck(current.LocalPath, true);
        for (const TDataListRec& child : current.Children) {
            damaged =
                damaged || child.DATA_STATUS == 1 || m_check.RunDataCheck(child.LocalPath, true);
        }
        if (damaged) {
            TMessageBox2::ShowInformation(
                {QStringLiteral("合算・分散データに破損したデータが存在するため、"
                                "共有データの保管を中止します。"),
                 QStringLiteral("データのバックアップを行っている場合は、"
                                "適正な方法で破損前の状態へ戻して下さい。"),
                 QStringLiteral("ご不明な点がございましたら、"
                                "お問い合わせ先をご確認の上ご連絡下さい。")});
            return;
        }
    }
    if (!confirm(kConfirmSend)) {
        return;
    }
    try {
        TProgressWindow progress(this, QStringLiteral("共有データ送信中"),
                                 QStringLiteral("共有データへ送信中…"), false);
        m_list.SendSharedData(current, false);
    } catch (const std::exception& error) {
        platform::showMessage(error.what(), MsgType::Warning);
    }
    rec.KYOYULOCK = current.KYOYULOCK;
    rec.Children = current.Children;
    m_model->RowChanged(row);
    updateKeys();
}

void TDataSentakuBox::refreshList() {
    if (!m_listResponsive) {
        platform::showMessage(kNotResponsive, MsgType::Warning);
        return;
    }
    if (!confirm(kConfirmRefresh)) {
        return;
    }
    const auto& settings = frameworkSettings();
    const bool server = settings.ConnectMode == 1;
    if (server) {
        // The rows above the regular ones are numbered again first; the
        // grid then lists them by their new numbers.
        m_list.RenumberDataList("TDataSentakuBox.DataListRefresh");
        loadList();
    }
    m_listResponsive = false;
    {
        TProgressWindow progress(this, QStringLiteral("更新中"),
                                 QStringLiteral("データリストの更新中…"), true);
        for (int row = 0; row < m_model->rowCount(); ++row) {
            progress.SetText(QStringLiteral("データリスト（%1行目）の更新中…").arg(row + 1));
            if (progress.Cancelled()) {
                break;
            }
            TDataSentakuRec& rec = m_model->Row(row);
            // Each row is taken as it is now, not as the grid loaded it.
            TDataListRec current = rec;
            if (!m_list.GetDataListRecord(0, current, true)) {
                break;
            }
            if (current.REC != rec.REC ||
                !platform::equalsIgnoreCase(current.PASNAME, rec.PASNAME)) {
                continue;
            }
            static_cast<TDataListRec&>(rec) = current;
            if (rec.DATA_STATUS == 1) {
                m_model->RowChanged(row);
                continue;
            }
            TDataSentakuListCtl::ApplyLocalPath(rec);
            const std::string database = platform::joinPath(rec.LocalPath, settings.DataFile);
            if (!server && rec.NETDRIVE == 1 && rec.KYOYULOCK == 0) {
                // A shared dataset that is not here is at home on its share:
                // the row follows the share's information, and a share out of
                // reach leaves the row as it was (its working folder is empty
                // by rule, which says nothing about the dataset).
                TDataInfomationRec state;
                if (platform::fileExists(
                        platform::joinPath(m_info.AccessPath(rec.PASNAME), settings.DataFile)) &&
                    m_info.ReadIniFile(m_dm, settings.Sys.DbHostName, rec.PASNAME, state)) {
                    TDataListRowUpdate::TakeState(rec, state);
                    m_list.UpdateDataListRecord(rec);
                }
            } else if (server) {
                if (m_dm.ServerFileOperation("FExist", database, {})) {
                    TDataInfomationRec state;
                    if (m_info.ReadIniFile(m_dm, settings.Sys.DbHostName, rec.LocalPath, state)) {
                        TDataListRowUpdate::TakeState(rec, state);
                        m_list.UpdateDataListRecord(rec);
                    }
                } else if (!rec.ENTTEXT.empty()) {
                    TDataListRowUpdate::Empty(rec);
                    m_list.UpdateDataListRecord(rec);
                }
            } else if (platform::fileExists(database)) {
                TDataInfomationRec state;
                m_info.ReadIniFile(m_dm, settings.Sys.DbHostName, rec.LocalPath, state);
                TDataInfomationRec fromData = state;
                bool read = false;
                if (m_dm.fnAccDatConnected(settings.Sys.DbHostName, rec.LocalPath, false)) {
                    try {
                        read = m_info.GetDataInfoRec(m_dm, fromData);
                    } catch (const std::exception&) {
                        read = false;
                    }
                    m_dm.fnAccDatClose(rec.LocalPath, false, false);
                }
                if (read) {
                    // The particulars and the update lock come from the dataset;
                    // who uses it and where it travels stay as the file says.
                    fromData.STATUS = state.STATUS;
                    fromData.OPCODE = state.OPCODE;
                    fromData.OPERATOR = state.OPERATOR;
                    fromData.SHARE_STATUS = state.SHARE_STATUS;
                    fromData.SHARE_OPCODE = state.SHARE_OPCODE;
                    fromData.SHARE_OPERATOR = state.SHARE_OPERATOR;
                    try {
                        m_info.WriteIniFile(rec.LocalPath, {}, fromData);
                    } catch (const std::exception& error) {
                        platform::showMessage(error.what(), MsgType::Warning);
                    }
                    TDataListRowUpdate::TakeState(rec, fromData);
                    m_list.UpdateDataListRecord(rec);
                } else if (m_check.DamageFound(rec.LocalPath)) {
                    rec.DATA_STATUS = 1;
                }
            } else {
                if (rec.NETDRIVE == 0) {
                    std::error_code ignored;
                    std::filesystem::remove(TDataInfomation::IniFilePath(rec.LocalPath), ignored);
                }
                if (!rec.ENTTEXT.empty()) {
                    TDataListRowUpdate::Empty(rec);
                    rec.Children.clear();
                    m_list.UpdateDataListRecord(rec);
                }
            }
            m_model->RowChanged(row);
        }
    }
    m_listResponsive = true;
    loadList();
}

void TDataSentakuBox::showInfo() {
    if (!m_listResponsive) {
        platform::showMessage(kNotResponsive, MsgType::Warning);
        return;
    }
    const int row = CurrentRow();
    if (row < 0 || !rereadRow(row)) {
        return;
    }
    const auto& settings = frameworkSettings();
    TDataSentakuRec& rec = m_model->Row(row);
    TDataSentakuListCtl::ApplyLocalPath(rec);
    const std::string folder = rec.LocalPath;
    if (isDateSet(rec.KISHU) && rec.DATA_STATUS != 1 && m_check.RunDataCheck(folder, false)) {
        rec.DATA_STATUS = 1;
        m_model->RowChanged(row);
    }
    TDataSyosaiInfoBox box(m_dm, m_info, rec, folder, rec.ENTTEXT, rec.UPDATE_LOCK, 0, this);
    if (PrepareInfoBox) {
        PrepareInfoBox(box);
    }
    const bool ok = box.exec() == QDialog::Accepted;
    // Only what the user changed is written, onto the row as it is now.
    std::vector<std::string_view> columns;
    std::string storedName;
    if (ok) {
        TDataInfomationRec state;
        const int status = m_check.DatasetState(folder, false, false, state);
        if (TDataFolderCheck::Accepted(status) &&
            m_dm.UpdateDataInfomation(folder, box.ListName(), box.UpdateLock(), &storedName)) {
            // The name as the dataset stores it (cut to its 40 bytes) is the
            // name everywhere.
            state.DATALISTNAME = storedName;
            state.UPDATE_LOCK = box.UpdateLock();
            try {
                m_info.WriteIniFile(folder, {}, state);
            } catch (const std::exception& error) {
                platform::showMessage(error.what(), MsgType::Warning);
            }
            columns.insert(columns.end(), {"ENTTEXT", "UPDATE_LOCK"});
        }
        if (box.ClearState()) {
            if (settings.ConnectMode == 0) {
                try {
                    m_info.SetStatus(folder, TDataInfomation::kClosed);
                } catch (const std::exception& error) {
                    platform::showMessage(error.what(), MsgType::Warning);
                }
            }
            columns.push_back("DATALOCK");
        }
    }
    if (box.ClearDamage()) {
        columns.push_back("DATA_STATUS");
    }
    if (columns.empty() || !rereadRow(row)) {
        if (row < m_model->rowCount()) {
            m_model->RowChanged(row);
        }
        updateKeys();
        return;
    }
    TDataSentakuRec& now = m_model->Row(row);
    for (const std::string_view column : columns) {
        if (column == "ENTTEXT") {
            now.ENTTEXT = storedName;
            now.ShownName = storedName;
        } else if (column == "UPDATE_LOCK") {
            now.UPDATE_LOCK = box.UpdateLock();
        } else if (column == "DATALOCK") {
            now.DATALOCK = 0;
        } else if (column == "DATA_STATUS") {
            now.DATA_STATUS = 0;
        }
    }
    m_list.UpdateDataListColumns(now, columns);
    if (now.NETDRIVE == 1) {
        m_list.UpdateServerDataListRecord({}, now);
    }
    m_model->RowChanged(row);
    updateKeys();
}

}  // namespace rendo
