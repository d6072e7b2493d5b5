#include "data/TDM.h"

#include "data/DbErrorReport.h"
#include "data/EDataModuleError.h"
#include "data/ReportedCall.h"
#include "data/TDataInfomation.h"
#include "data/TDataSentakuListCtl.h"
#include "data/TOwnTransaction.h"
#include "data/TSystemDefinitionStore.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "depreciation/Wareki.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;
using platform::joinPath;
using platform::MsgType;

namespace {

constexpr std::string_view kLoopback = "127.0.0.1";
// Pages of the embedded engine's cache for the system definitions: what the
// logon and the settings read stays well within a few of them at a time
// (the engine's least is 50).
constexpr int kSystemDefinitionCachePages = 64;

constexpr const char* kDefConnectFailed = "システムデータベースの接続処理に失敗しました。";
constexpr const char* kDatConnectFailed =
    "ユーザーデータベースの接続処理に失敗しました。\n"
    "DBファイルが削除、破損 または 使用中の可能性がありますので接続パスを確認して下さい。";
// Tries of making a row that another process makes at the same moment.
constexpr int kCreateAttempts = 10;
constexpr const char* kSysDefGetFailed =
    "システム情報の取得に失敗しました。\nアプリケーションを終了します。";
constexpr const char* kSysDefPutFailed =
    "システム情報の書き込みに失敗しました。\n現在のシステム設定は保存されません。";
constexpr const char* kLogonDeleteFailed = "ログイン情報の削除に失敗しました。";

// System common variables read with the operator's system definitions.
constexpr const char* kDataCheckVariable = "データ破損チェック区";
constexpr const char* kServerDataPlaceVariable = "サーバのデータの場所";
// The group-wide code under which installation switches are kept.
constexpr int kGroupWideOperator = 9999;

constexpr int kFreeDataSelectionRow = 20;
constexpr int kOfficeRow = 10;

std::string text(std::string_view view) {
    return std::string(view);
}

}  // namespace

TDM::TDM()
    : m_transactionDEF(m_databaseDEF),
      m_transactionDAT(m_databaseDAT),
      m_transactionDATSS(m_databaseDAT),
      m_transactionDATStable(m_databaseDAT),
      m_transactionDATThread(m_databaseDAT),
      m_transactionZEN(m_databaseZEN),
      m_transactionZENStable(m_databaseZEN),
      m_transFileMan(m_fileMan),
      m_timerSyoriKidou(ProcessLaunchHook) {
    const std::vector<std::string> readCommitted{"read_committed", "rec_version", "nowait"};
    const std::vector<std::string> tableLocking{"write", "consistency"};
    m_transactionDEF.params() = readCommitted;
    m_transactionDAT.params() = readCommitted;
    // A snapshot, for reads that must agree with each other.
    m_transactionDATSS.params() = {"concurrency", "nowait"};
    m_transactionDATStable.params() = tableLocking;
    m_transactionDATThread.params() = readCommitted;
    m_transactionZEN.params() = readCommitted;
    m_transactionZENStable.params() = tableLocking;
    m_transFileMan.params() = readCommitted;
    for (db::Database* database : {&m_databaseDEF, &m_databaseDAT, &m_fileMan, &m_databaseZEN}) {
        database->setSqlDialect(3);
    }
    m_databaseZEN.params() = {"lc_ctype=SJIS_0208"};
    // This application's processing windows are never counted by the menu.
    OpenProcessCountHook = [] { return 0; };
    m_previousReconnect = setDbReconnect(this);
}

TDM::~TDM() {
    IDbReconnect* current = setDbReconnect(m_previousReconnect);
    if (current != this) {
        // Another data module registered after this one; it stays registered.
        setDbReconnect(current);
    }
}

// ---- connections ----

bool TDM::UsesServer(int mode, std::string_view host) {
    return mode != 0 && host != kLoopback;
}

std::string TDM::DatabaseName(std::string_view host, std::string_view folder,
                              std::string_view file) const {
    const std::string path = joinPath(folder, file);
    if (UsesServer(frameworkSettings().ConnectMode, host)) {
        return text(host) + ":" + path;
    }
    return path;
}

void TDM::SetConnectParams(db::Database& database) const {
    const auto& sys = frameworkSettings().Sys;
    database.params().clear();
    database.params().push_back("user_name=" + sys.DbUserName);
    database.params().push_back("password=" + sys.DbPassword);
    database.params().push_back("lc_ctype=SJIS_0208");
}

bool TDM::fnAccDefConnected(std::string_view host, bool report) {
    const auto& sys = frameworkSettings().Sys;
    const std::string server = host.empty() ? sys.DbHostName : text(host);
    if (m_databaseDEF.connected()) {
        return true;
    }
    try {
        m_databaseDEF.setSqlDialect(3);
        m_databaseDEF.setName(
            DatabaseName(server, sys.SysDataDir, frameworkSettings().DataDefFile));
        SetConnectParams(m_databaseDEF);
        // The system definitions are small and read a few rows at a time. In
        // this process the engine's default page cache (2,048 pages) would
        // only add to the memory that the logon's password hash needs beside
        // it; a server keeps its own setting, shared by every client.
        m_databaseDEF.setCachePages(kSystemDefinitionCachePages);
        m_databaseDEF.connect();
        return m_databaseDEF.connected();
    } catch (const db::FbError& error) {
        if (!report) {
            throw;
        }
        ReportDbError(error, "TDM.fnAccDefConnected", kDefConnectFailed, true);
    } catch (const std::exception& error) {
        if (!report) {
            throw;
        }
        ShowErrorDetails(kDefConnectFailed, error.what(), MsgType::Error);
    }
    return false;
}

bool TDM::fnFileManConnected(std::string_view host) {
    const auto& settings = frameworkSettings();
    const std::string server = host.empty() ? settings.Sys.DbHostName : text(host);
    if (!OpFileExists(joinPath(settings.Sys.SysDataDir, kFileManFile), settings.ConnectMode)) {
        return false;
    }
    if (m_fileMan.connected()) {
        return true;
    }
    try {
        m_fileMan.setSqlDialect(3);
        m_fileMan.setName(DatabaseName(server, settings.Sys.SysDataDir, kFileManFile));
        SetConnectParams(m_fileMan);
        m_fileMan.connect();
        return m_fileMan.connected();
    } catch (const std::exception&) {
        // The file-manager facility is optional: without it the program goes on.
        return false;
    }
}

bool TDM::connectDataset(std::string_view host, std::string_view folder) {
    if (m_databaseDAT.connected()) {
        m_databaseDAT.disconnect();
    }
    m_databaseDAT.setSqlDialect(3);
    m_databaseDAT.setName(DatabaseName(host, folder, frameworkSettings().DataFile));
    SetConnectParams(m_databaseDAT);
    m_openingDataset = m_databaseDAT.name();
    m_databaseDAT.connect();
    return m_databaseDAT.connected();
}

bool TDM::fnAccDatConnected(std::string_view host, std::string_view folder, bool recordUse) {
    const auto& settings = frameworkSettings();
    const std::string server = host.empty() ? settings.Sys.DbHostName : text(host);
    const std::string path = folder.empty() ? settings.Sys.CurrentDataPath : text(folder);
    // Whatever the way out, the dataset is no longer being opened.
    struct OpeningEnds {
        std::string& name;
        ~OpeningEnds() { name.clear(); }
    } openingEnds{m_openingDataset};
    try {
        connectDataset(server, path);
        if (recordUse) {
            TDataInfomation info(settings.ConnectMode);
            TDataInfomationRec rec;
            // A dataset whose particulars cannot be read keeps its file as it
            // is rather than losing them to an empty record.
            if (info.GetDataInfoRec(*this, rec)) {
                rec.STATUS = 2;
                rec.OPCODE = settings.Sys.OperatorCode;
                rec.OPERATOR = settings.Sys.OperatorName;
                if (settings.ConnectMode == 0) {
                    info.KeepShareStatus(path, rec);
                    info.WriteIniFile(path, {}, rec);
                }
            }
        }
        return m_databaseDAT.connected();
    } catch (const db::FbError& error) {
        ReportDbError(error, "TDM.fnAccDatConnected", kDatConnectFailed, true);
        // A file that cannot be read at all is missing or held elsewhere, not
        // damaged; anything else may be damage worth a check.
        if (!error.isFileUnreachable()) {
            CallDataCheckHook(server, path, 0, 1);
        }
    } catch (const std::exception& error) {
        ShowErrorDetails(kDatConnectFailed, error.what(), MsgType::Error);
    }
    return false;
}

int TDM::fnAccDatClose(std::string_view folder, bool recordUse, bool updateList) {
    const auto& settings = frameworkSettings();
    const std::string path = folder.empty() ? settings.Sys.CurrentDataPath : text(folder);
    if ((recordUse || updateList) && m_databaseDAT.connected()) {
        try {
            TDataInfomation info(settings.ConnectMode);
            TDataInfomationRec rec;
            if (info.GetDataInfoRec(*this, rec)) {
                rec.STATUS = 1;
                if (recordUse && settings.ConnectMode == 0) {
                    info.KeepShareStatus(path, rec);
                    info.WriteIniFile(path, {}, rec);
                }
                if (updateList) {
                    TDataSentakuListCtl list(*this, settings.ConnectMode);
                    list.SetDataPlace(settings.ServerDataPlace);
                    list.UpdateDataListFromInfo(path, rec);
                }
            } else if (recordUse && settings.ConnectMode == 0) {
                // The dataset cannot be read any more (its connection was cut):
                // the in-use mark that this operator put on it goes all the
                // same, or everybody would find it in use by nobody.
                TDataInfomationRec marked;
                if (info.ReadIniFile(*this, settings.Sys.DbHostName, path, marked) &&
                    marked.STATUS == TDataInfomation::kInUse &&
                    marked.OPCODE == settings.Sys.OperatorCode) {
                    info.SetStatus(path, TDataInfomation::kClosed);
                }
            }
        } catch (const db::FbError& error) {
            ReportDbError(error, "TDM.fnAccDatClose", {}, true);
        } catch (const std::exception& error) {
            ShowErrorDetails(error.what(), {}, MsgType::Error);
        }
    }
    if (m_databaseDAT.connected()) {
        try {
            m_databaseDAT.disconnect();
        } catch (const db::FbError& error) {
            // The dataset is let go in any case; a dead connection is dropped.
            ReportDbError(error, "TDM.fnAccDatClose", {}, false);
            m_databaseDAT.forceClose();
        }
    }
    m_databaseDAT.params().clear();
    return 1;
}

bool TDM::AccDatDropDatabase(std::string_view host, std::string_view folder) {
    const auto& settings = frameworkSettings();
    if (folder.empty()) {
        return false;
    }
    const std::string server = host.empty() ? settings.Sys.DbHostName : text(host);
    // No loopback exception here: in client mode the server drops the file.
    const std::string path = joinPath(folder, settings.DataFile);
    return ReportedCall("TDM.AccDatDropDatabase", {}, nullptr, TFailureEnd::Rollback, false, [&] {
        db::Database database;
        database.setSqlDialect(3);
        database.setName(settings.ConnectMode != 0 ? server + ":" + path : path);
        SetConnectParams(database);
        database.connect();
        database.dropDatabase();
        return true;
    });
}

// ---- system database ----

bool TDM::fnGetSysDef() {
    auto& settings = frameworkSettings();
    return ReportedUnit(
        m_databaseDEF, m_transactionDEF, "TDM.fnGetSysDef", kSysDefGetFailed, false,
        [&](db::Query& query) {
            const std::optional<TSysDefRec> row = TSystemDefinitionStore::ReadOrCreate(
                query, settings.Sys.OperatorCode, kCreateAttempts);
            if (!row) {
                throw EDataModuleError(kSysDefGetFailed);
            }
            const TSystemIniRec free =
                TSystemDefinitionStore::ReadSystemIni(query, kFreeDataSelectionRow);
            const TSystemIniRec office = TSystemDefinitionStore::ReadSystemIni(query, kOfficeRow);
            readSystemCommonVariables();

            m_sysDef = *row;
            settings.AutoShareTransfer = row->AutoShareTransfer;
            settings.EraDates = row->EraDates;
            settings.FreeDataSelection = free.RESERVE1;
            m_officeIni = office;
            const std::vector<std::string> lines = platform::splitLines(office.SSTR);
            m_officeName = platform::valueOfLine(lines, "NAME").value_or("");
            m_officeAddress = platform::valueOfLine(lines, "JYUSHO").value_or("");
            m_officeTel = platform::valueOfLine(lines, "TEL").value_or("");
            return true;
        });
}

void TDM::readSystemCommonVariables() {
    auto& settings = frameworkSettings();
    // A variable that cannot be read has been reported; its switch keeps its value.
    if (const auto check = funcGetSysReg(kDataCheckVariable, kRegInteger,
                                         settings.Sys.GroupId * 10000 + kGroupWideOperator, "1")) {
        settings.DataCheckSwitch = check->asInt();
    }
    if (const auto place = funcGetSysReg(kServerDataPlaceVariable, kRegInteger, "0")) {
        settings.ServerDataPlace = place->asInt();
    }
}

bool TDM::fnPutSysDef() {
    const auto& settings = frameworkSettings();
    // The data selection dialog and the wizard switch these in the settings.
    m_sysDef.AutoShareTransfer = settings.AutoShareTransfer;
    m_sysDef.EraDates = settings.EraDates;
    return ReportedUnit(m_databaseDEF, m_transactionDEF, "TDM.fnPutSysDef", kSysDefPutFailed, false,
                        [&](db::Query& query) {
                            TSystemDefinitionStore::Write(query, settings.Sys.OperatorCode,
                                                          m_sysDef);
                            return true;
                        });
}

void TDM::DeleteLogonInfo() {
    ReportedUnit(m_databaseDEF, m_transactionDEF, "TDM.DeleteLogonInfo", kLogonDeleteFailed, false,
                 [&](db::Query& query) {
                     query.setSql("DELETE FROM LOGONUSERLIST WHERE OPCODE=:OPCODE");
                     query.param("OPCODE").setInt(frameworkSettings().Sys.OperatorCode);
                     query.execute();
                     return true;
                 });
}

void TDM::fnGetGengo() {
    TOwnTransaction own(m_transactionDEF);
    try {
        own.begin();
        db::Query query(m_databaseDEF, m_transactionDEF);
        TGengoArray eras;
        query.setSql(
            "SELECT GNAME,GSIGN,STARTDATE,YEAROFFSET FROM GENGO\nORDER BY YEAROFFSET DESC");
        for (query.open(); !query.eof(); query.next()) {
            TGengoRec era;
            era.Name = query.field("GNAME").asString();
            era.Sign = query.field("GSIGN").asString();
            era.StartDate = query.field("STARTDATE").asDate();
            era.YearOffset = query.field("YEAROFFSET").asInt();
            eras.push_back(std::move(era));
        }
        query.close();
        own.commit();
        GengoTable() = std::move(eras);
    } catch (const std::exception&) {
        // Without the system's eras the calendar still works with the built-in ones.
        own.rollback();
    }
    if (GengoTable().empty()) {
        InstallBuiltInEras();
    }
}

std::optional<TSystemIniRec> TDM::GetSysIni(int rec) {
    return ReportedUnit(m_databaseDEF, m_transactionDEF, "TDM.GetSysIni", {},
                        std::optional<TSystemIniRec>(), [&](db::Query& query) {
                            const TSystemIniRec row =
                                TSystemDefinitionStore::ReadSystemIni(query, rec);
                            return row.REC == 0 ? std::nullopt : std::optional<TSystemIniRec>(row);
                        });
}

bool TDM::SetSysIni(const TSystemIniRec& row) {
    return ReportedUnit(m_databaseDEF, m_transactionDEF, "TDM.SetSysIni", {}, false,
                        [&](db::Query& query) {
                            TSystemDefinitionStore::WriteSystemIni(query, row);
                            return true;
                        });
}

bool TDM::IsAllDataUser() const {
    const auto& settings = frameworkSettings();
    return settings.FreeDataSelection == 1 || settings.Sys.Jimusho == 1 ||
           settings.Sys.JobLevel == 9;
}

// ---- IDbReconnect ----

bool TDM::systemConnected() const {
    return m_databaseDEF.connected();
}

void TDM::forceCloseSystem() {
    m_databaseDEF.forceClose();
}

bool TDM::reconnectSystem() {
    if (!fnAccDefConnected({}, true)) {
        return false;
    }
    // The logon record names the attachment that holds it; a new attachment
    // claims it again, or another computer would take the operator's logon
    // for one that has ended.
    const auto& settings = frameworkSettings();
    if (settings.Sys.OperatorCode != 0) {
        TOwnTransaction own(m_transactionDEF);
        try {
            own.begin();
            db::Query query(m_databaseDEF, m_transactionDEF);
            query.setSql(
                "UPDATE LOGONUSERLIST SET ATTACHMENTID=CURRENT_CONNECTION\n"
                "WHERE OPCODE=:OPCODE AND PCNAME=:PCNAME");
            query.param("OPCODE").setInt(settings.Sys.OperatorCode);
            query.param("PCNAME").setString(settings.ComputerName.empty() ? "PCNAME-ERROR"
                                                                          : settings.ComputerName);
            query.execute();
            own.commit();
        } catch (const db::FbError& error) {
            own.rollback();
            try {
                ReportDbError(error, "TDM.reconnectSystem", {}, false);
            } catch (const std::exception&) {
                // The support log is all this report had to reach.
            }
        }
    }
    return true;
}

bool TDM::datasetConnected() const {
    return m_databaseDAT.connected();
}

void TDM::forceCloseDataset() {
    m_databaseDAT.forceClose();
}

bool TDM::datasetHasParams() const {
    return !m_databaseDAT.params().empty();
}

bool TDM::reconnectDataset() {
    return fnAccDatConnected({}, frameworkSettings().Sys.CurrentDataPath, false);
}

std::string TDM::datasetDatabaseName() const {
    // While a dataset is being opened its name is the one a report needs.
    const std::string& name = m_databaseDAT.connected() ? m_databaseDAT.name() : m_openingDataset;
    // "host:path" names the path on the server; a local path has no colon.
    const auto colon = name.find(':');
    return name.empty() || name[0] == '/' || colon == std::string::npos ? name
                                                                        : name.substr(colon + 1);
}

// ---- SettingReader ----

int TDM::readInteger(std::string_view group, std::string_view item, int defaultValue) {
    return ReadAccReg(group, item, kRegInteger, std::to_string(defaultValue)).asInt();
}

}  // namespace rendo
