// The maintenance actions of the data selection dialog on the focused row:
// the data lock (client/server), the shared-data transfer by hand, the
// detail information and the refresh of the whole list from the datasets.

#include <QApplication>
#include <filesystem>
#include <QCheckBox>
#include <QTableView>
#include <QToolButton>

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
constexpr const char* kConfirmReceive = "共有データの取得を行います。よろしいですか？";
constexpr const char* kConfirmSend = "共有データの保管を行います。よろしいですか？";
constexpr const char* kAlreadyRegistered = "選択したフォルダには既にデータが登録されています。\n";
constexpr const char* kNotResponsive = "データリストが応答状態ではないので処理は行えません。";
constexpr const char* kConfirmRefresh = "データリストの更新をおこないます。\nよろしいですか？";

bool confirm(const char* text) {
    return platform::showMessage(text, MsgType::Confirmation, MsgButtons::YesNo) == MsgResult::Yes;
}

void markChildren(TDataSentakuRec& rec, int kyoyuLock) {
    rec.KYOYULOCK = kyoyuLock;
    for (TDataListRec& child : rec.Children) {
        child.KYOYULOCK = kyoyuLock;
    }
}

}  // namespace

void TDataSentakuBox::lockClicked(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    TDataSentakuRec& rec = m_model->Row(row);
    if (platform::trim(rec.PASNAME).empty()) {
        platform::showMessage(kBadFolder, MsgType::Error);
        return;
    }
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
        return;
    }
    const int me = TDataFolderCheck::LoginCode(frameworkSettings().Sys.OperatorCode);
    if (rec.DATALOCK == 0) {
        rec.DATALOCK = me;
    } else if (status == TDataInfomation::kLocked) {
        if (TDataFolderCheck::LoginCode(state.OPCODE) == me) {
            rec.DATALOCK = 0;
        } else {
            TDataStateBoxRequest request;
            request.caption = "ロックデータの状態";
            request.lines = {
                {"【データフォルダ】", folder},
                {"【オペレータ】", std::to_string(TDataFolderCheck::LoginCode(state.OPCODE))},
                {"【オペレータ名】", state.OPERATOR}};
            request.text = kLockedByOther;
            ShowDataStateBox(request);
            return;
        }
    } else {
        return;
    }
    m_list.UpdateDataListRecord(rec);
    m_model->RowChanged(row);
    updateKeys();
}

void TDataSentakuBox::receiveShared() {
    const int row = CurrentRow();
    if (row < 0 || !btnKyoyuDataDown->isEnabled()) {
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
        if (result == 1) {
            markChildren(rec, 1);
        } else {
            try {
                m_info.SetShareStatus(rec.LocalPath, TDataInfomation::kShareAtHome);
            } catch (const std::exception&) {
                // A working folder that was never made has no state to put back.
            }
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
    hide();
    TServerSentakuBox chooser(m_dm, m_info, m_dm.SysDef().ZenkaiDrive, nullptr);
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
            const int result = m_list.ReceiveSharedData(rec, false);
            if (result == 0) {
                try {
                    m_info.SetShareStatus(rec.PASNAME, TDataInfomation::kShareAtHome);
                } catch (const std::exception&) {
                    // The share is out of reach; its state stays as it was.
                }
            }
            m_list.UpdateDataListRecord(rec);
        } catch (const std::exception& error) {
            platform::showMessage(error.what(), MsgType::Warning);
        }
        loadList();
    }
    show();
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
    if (rec.GASSAN == 1 || rec.GASSAN == 2) {
        bool damaged = m_check.RunDataCheck(rec.LocalPath, true);
        for (TDataListRec& child : rec.Children) {
            TDataListRec local = child;
            TDataSentakuListCtl::ApplyLocalPath(local);
            damaged = damaged || child.DATA_STATUS == 1 || m_check.RunDataCheck(local.LocalPath, true);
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
    int result = 0;
    try {
        TProgressWindow progress(this, QStringLiteral("共有データ送信中"),
                           QStringLiteral("共有データへ送信中…"), false);
        result = m_list.SendSharedData(rec, false);
    } catch (const std::exception& error) {
        platform::showMessage(error.what(), MsgType::Warning);
    }
    if (result == 1) {
        markChildren(rec, 0);
    }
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
    m_listResponsive = false;
    {
        TProgressWindow progress(this, QStringLiteral("更新中"), QStringLiteral("データリストの更新中…"),
                           true);
        for (int row = 0; row < m_model->rowCount(); ++row) {
            progress.SetText(QStringLiteral("データリスト（%1行目）の更新中…").arg(row + 1));
            if (progress.Cancelled()) {
                break;
            }
            TDataSentakuRec& rec = m_model->Row(row);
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
                } else if (m_check.DamageFound()) {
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
    if (row < 0) {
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
    if (ok) {
        TDataInfomationRec state;
        const int status = m_check.DatasetState(folder, false, false, state);
        if (TDataFolderCheck::Accepted(status) &&
            m_dm.UpdateDataInfomation(folder, box.ListName(), box.UpdateLock())) {
            state.DATALISTNAME = box.ListName();
            state.UPDATE_LOCK = box.UpdateLock();
            try {
                m_info.WriteIniFile(folder, {}, state);
            } catch (const std::exception& error) {
                platform::showMessage(error.what(), MsgType::Warning);
            }
            rec.ENTTEXT = box.ListName();
            rec.ShownName = rec.ENTTEXT;
            rec.UPDATE_LOCK = box.UpdateLock();
        }
        if (box.ClearState()) {
            if (settings.ConnectMode == 0) {
                try {
                    m_info.SetStatus(folder, TDataInfomation::kClosed);
                } catch (const std::exception& error) {
                    platform::showMessage(error.what(), MsgType::Warning);
                }
            }
            rec.DATALOCK = 0;
        }
    }
    if (box.ClearDamage()) {
        rec.DATA_STATUS = 0;
    }
    if (ok || box.ClearDamage()) {
        m_list.UpdateDataListRecord(rec);
    }
    m_model->RowChanged(row);
    updateKeys();
}

}  // namespace rendo
