/*
 * Keeps the state and summary of dataset folders. In server mode 0 these live in an ini file
 * beside the database; in server mode 1 they come from lock rows in the installation database and
 * from the dataset itself. Readers fill a TDataInfomationRec, and writers rewrite the status or
 * information sections of the file. CopyFromShare and CopyToShare move whole datasets between a
 * share and a local folder, steering each transfer with the STATUS and SHARE_STATUS marks on both
 * sides. The folder operations refuse the root, the system folder and empty paths. The mount table
 * behind AccessPath is loaded on first use and then reused.
 */
#include "data/TDataInfomation.h"

#include <cstdio>
#include <filesystem>

#include "data/DbErrorReport.h"
#include "data/EDataModuleError.h"
#include "data/ReportedCall.h"
#include "data/TDM.h"
#include "data/TDatasetFiles.h"
#include "data/TOwnTransaction.h"
#include "data/TRegValue.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniError.h"
#include "platform/IniFile.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

// The status of the one database error that GetDataInfoRec passes on to its caller instead of
// reporting it.
constexpr int kDynamicSqlError = 335544569;
constexpr const char* kReadFailed = "基本情報の取得に失敗しました。\n(iniファイル)";
constexpr const char* kBasicGroup = "基本設定";
constexpr const char* kLockReadFailed = "ロック情報の取得に失敗しました。";
constexpr const char* kShareGone =
    "共有サーバーが起動していない、接続が切断されている \n"
    "または 共有サーバー上のデータ領域が削除された可能性があります。\n処理を中止します。";
constexpr const char* kShareAreaGone =
    "共有サーバー上のデータ領域が削除された可能性があります。\n"
    "現在の領域設定情報でデータ領域を作成します。";
// Messages of this program where the framework would have said nothing.
constexpr const char* kReceiveFailed = "共有データの取得に失敗しました。";
constexpr const char* kSendFailed = "共有データの保管に失敗しました。";
constexpr const char* kOverwriteUnsent =
    "このコンピュータのデータ\"%s\"には、共有保管されていない変更が残っています。\n"
    "共有サーバーのデータで上書きしますか？";

// The first snprintf with a null buffer measures the length, and the second fills a buffer one
// byte longer for the terminator. The pattern may use at most two %s. The second argument is
// always passed and is ignored by a pattern with a single %s.
std::string format(const char* pattern, std::string_view a, std::string_view b = {}) {
    const std::string first(a), second(b);
    const int size = std::snprintf(nullptr, 0, pattern, first.c_str(), second.c_str());
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), pattern, first.c_str(), second.c_str());
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// "10.2.3" into its three numbers; a missing or odd part is 0.
void splitVersion(const std::string& text, TDataInfomationRec& rec) {
    // "10.2.3" gives 10, 2 and 3; "10.x" gives 10, 0 and 0. A negative part, or one above the int
    // range, also gives 0.
    const std::vector<std::string> parts = platform::split(text, '.');
    int* const numbers[] = {&rec.VerMajor, &rec.VerMinor1, &rec.VerMinor2};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto value =
            i < parts.size() ? platform::parseInteger(platform::trim(parts[i])) : std::nullopt;
        *numbers[i] = value && *value >= 0 && *value <= 0x7FFFFFFF ? static_cast<int>(*value) : 0;
    }
}

// The folder the way the refusal rules look at it: "/a/b/.." is "/a".
std::string plainFolder(std::string_view path) {
    // An empty path stays empty, which protectedFolder treats as protected.
    if (path.empty()) {
        return {};
    }
    // lexically_normal resolves "." and ".." without touching the disk. Dropping the trailing
    // delimiter makes "/a/b/" and "/a/b" compare equal.
    return platform::withoutTrailingDelimiter(
        std::filesystem::path(path).lexically_normal().string());
}

// The root, the system folder and an empty path are never copied, moved,
// renamed or deleted.
bool protectedFolder(std::string_view path) {
    const std::string folder = plainFolder(path);
    const std::string system = plainFolder(frameworkSettings().SystemDir);
    // The system folder goes through the same normalization before the text comparison.
    return folder.empty() || platform::isRootPath(folder) || folder == "/" ||
           (!system.empty() && folder == system);
}

// A COUNT query always yields one row, whose RECCNT is read straight away; the query is closed
// when q goes out of scope.
int countRows(db::Database& database, db::Transaction& transaction, const char* sql) {
    db::Query q(database, transaction);
    q.setSql(sql);
    q.open();
    return q.field("RECCNT").asInt();
}

}  // namespace

// The ini file takes the database file's name with the .ini extension, in the given folder.
std::string TDataInfomation::IniFilePath(std::string_view folder) {
    return platform::joinPath(folder,
                              platform::changeFileExt(frameworkSettings().DataFile, ".ini"));
}

std::string TDataInfomation::StatusName(int status) {
    // Indexed by the status code. A code outside 0 to kDamaged gets the unknown-state name.
    static const char* const names[] = {"－",     "－",         "使用中",   "データロック中",
                                        "保存中", "復元中",     "コピー中", "貼り付け中",
                                        "削除中", "新規作成中", "破損"};
    return status >= 0 && status <= kDamaged ? names[status] : "状態不明";
}

const platform::MountTable& TDataInfomation::Mounts() {
    // Loaded once; mounts that change afterwards are not seen by this object.
    if (!m_mounts) {
        m_mounts = platform::MountTable::current();
    }
    return *m_mounts;
}

std::string TDataInfomation::AccessPath(std::string_view folder) {
    // Turns a folder as given, which may be a shared name, into the path reachable here through
    // the mount table.
    return Mounts().localPath(folder);
}

// ---- reading ----

bool TDataInfomation::ReadIniFile(TDM& dm, std::string_view host, std::string_view folder,
                                  TDataInfomationRec& rec) {
    // An empty folder returns true with a default record.
    rec = TDataInfomationRec();
    if (folder.empty()) {
        return true;
    }
    if (m_serverMode == 1) {
        return readServerState(dm, host, folder, rec);
    }
    // Any server mode other than 0 or 1 reads nothing and returns the default record.
    if (m_serverMode != 0) {
        return true;
    }
    const std::string path = AccessPath(folder);
    const bool database =
        platform::fileExists(platform::joinPath(path, frameworkSettings().DataFile));
    const bool file = platform::fileExists(IniFilePath(path));
    // The result is false only when the local folder holds neither a database nor an ini file.
    if (!database && !file) {
        return false;
    }
    // A local dataset that has never been opened gets its file from the
    // dataset itself; a shared one is left to the installation that owns it.
    if (!file && Mounts().universalName(path) == path && path == folder) {
        if (!dm.fnAccDatConnected(host, folder, true)) {
            rec.STATUS = kNeverOpened;
            return true;
        }
        dm.fnAccDatClose(folder, true, false);
    }
    return readInfoFile(path, rec);
}

// Returns an empty text when there is nothing to report: a server mode, no file, or a file that
// parses. Otherwise it returns the parse error's Reason, or its what() text when Reason is empty.
std::string TDataInfomation::InfoFileProblem(std::string_view folder) {
    if (m_serverMode != 0) {
        return {};
    }
    const std::string file = IniFilePath(AccessPath(folder));
    if (!platform::nameTaken(file)) {
        return {};
    }
    try {
        const platform::IniFile ini(file);
        return {};
    } catch (const platform::IniError& e) {
        return e.Reason.empty() ? e.what() : e.Reason;
    }
}

// A missing key takes its default: STATUS is closed, SHARE_STATUS is at home, numbers are 0, texts
// are empty, and dates are kNoDate.
bool TDataInfomation::readInfoFile(const std::string& folder, TDataInfomationRec& rec) {
    try {
        const platform::IniFile ini(IniFilePath(folder));
        const auto number = [&ini](std::string_view section, std::string_view key, int def) {
            return ini.readInteger(section, key, def);
        };
        const auto text = [&ini](std::string_view section, std::string_view key) {
            return ini.readString(section, key, "");
        };
        const auto date = [&text](std::string_view key) {
            return ParseRegDate(text(kInfoSection, key)).value_or(kNoDate);
        };
        rec.STATUS = number(kStatusSection, "STATUS", kClosed);
        rec.OPCODE = number(kStatusSection, "OPCODE", 0);
        rec.OPERATOR = text(kStatusSection, "OPERATOR");
        rec.SHARE_STATUS = number(kStatusSection, "SHARE_STATUS", kShareAtHome);
        rec.SHARE_OPCODE = number(kStatusSection, "SHARE_OPCODE", 0);
        rec.SHARE_OPERATOR = text(kStatusSection, "SHARE_OPERATOR");
        rec.UPDATE_LOCK = number(kStatusSection, "UPDATE_LOCK", 0);
        rec.DATALISTNAME = text(kInfoSection, "DATALISTNAME");
        rec.CODE = text(kInfoSection, "CODE");
        rec.DATAKBN = number(kInfoSection, "DATAKBN", 0);
        rec.CODEKBN = number(kInfoSection, "CODEKBN", 0);
        rec.SHOUGOU = text(kInfoSection, "SHOUGOU");
        rec.KANA = text(kInfoSection, "KANA");
        rec.NENDO = number(kInfoSection, "NENDO", 0);
        rec.KISHU = date("KISHU");
        rec.KIMATU = date("KIMATU");
        rec.TANTO = number(kInfoSection, "TANTO", 0);
        rec.SITEN = number(kInfoSection, "SITEN", 0);
        rec.SITENCNT = number(kInfoSection, "SITENCNT", 0);
        rec.BUMON = number(kInfoSection, "BUMON", 0);
        rec.BUMONCNT = number(kInfoSection, "BUMONCNT", 0);
        rec.SIWAKE = number(kInfoSection, "SIWAKE", 0);
        rec.TOTALSIWAKE = number(kInfoSection, "TOTALSIWAKE", 0);
        rec.VERSION1 = text(kInfoSection, "VERSION1");
        // VerMajor, VerMinor1 and VerMinor2 come from the VERSION1 text, not from separate keys.
        splitVersion(rec.VERSION1, rec);
        rec.VERSION2 = text(kInfoSection, "VERSION2");
        rec.GASSANKBN = number(kInfoSection, "GASSANKBN", 0);
        rec.USEMYNUMBER = number(kInfoSection, "USEMYNUMBER", 0);
        // An empty list name falls back to SHOUGOU.
        if (rec.DATALISTNAME.empty()) {
            rec.DATALISTNAME = rec.SHOUGOU;
        }
        return true;
    } catch (const platform::IniError&) {
        // A file that is not an information file at all says nothing
        // trustworthy about the dataset.
        rec = TDataInfomationRec();
        return false;
    }
}

// In server mode a lock row for this group and folder wins and gives the locked state. Otherwise
// the dataset itself is opened to read its summary and to decide between in use and closed.
bool TDataInfomation::readServerState(TDM& dm, std::string_view host, std::string_view folder,
                                      TDataInfomationRec& rec) {
    const auto& settings = frameworkSettings();
    const std::string upper = platform::toUpperAscii(platform::withoutTrailingDelimiter(folder));
    // The folder is uppercased first, so the match ignores case. For example, "//srv/Data/a/"
    // becomes "//SRV/DATA/A", which contains "/DATA/" and selects DATALIST.
    const std::string table =
        upper.find("/DATA/") != std::string::npos ? "DATALIST" : "DATALIST_EX";
    // own is handed to ReportedCall so that a failure rolls back this transaction.
    TOwnTransaction own(dm.IBTransactionDEF());
    const bool locked = ReportedCall(
        "TDataInfomation.ReadIniFile", kLockReadFailed, &own, TFailureEnd::Rollback, false, [&] {
            // An installation database that cannot be connected counts as no lock, and the dataset
            // is tried next.
            if (!dm.IBDatabaseDEF().connected() && !dm.fnAccDefConnected(host, false)) {
                return false;
            }
            own.begin();
            db::Query q(dm.IBDatabaseDEF(), dm.IBTransactionDEF());
            q.setSql(
                "SELECT D.DATALOCK,O.OPCODE,O.OPNAME,\n"
                "D.ENTTEXT,D.DATACODE,D.DATATYPE,D.CODETYPE,D.SHOUGOU,D.NENDO,D.KISHU,D.KIMATU,"
                "D.TANTOU,D.UPDATE_LOCK,D.VER_TEXT\n"
                "FROM " +
                table +
                " D\n"
                "LEFT JOIN OPERATOR O ON(D.GROUPID=O.GROUPID AND D.DATALOCK=O.OPCODE)\n"
                "WHERE (D.DATALOCK<>0)AND(UPPER(D.PASNAME)=:PASNAME)AND(D.GROUPID=:GROUPID)");
            q.param("PASNAME").setString(upper);
            q.param("GROUPID").setInt(settings.Sys.GroupId);
            q.open();
            if (q.eof()) {
                own.commit();
                return false;
            }
            rec.STATUS = kLocked;
            // The operator code is qualified by the group: group 3 and OPCODE 12 give 30012, which
            // LoginCode turns back into 12.
            rec.OPCODE = settings.Sys.GroupId * 10000 + q.field("OPCODE").asInt();
            rec.OPERATOR = q.field("OPNAME").asString();
            rec.DATALISTNAME = q.field("ENTTEXT").asString();
            rec.CODE = q.field("DATACODE").asString();
            rec.DATAKBN = q.field("DATATYPE").asInt();
            rec.CODEKBN = q.field("CODETYPE").asInt();
            rec.SHOUGOU = q.field("SHOUGOU").asString();
            rec.NENDO = q.field("NENDO").asInt();
            rec.KISHU = q.field("KISHU").asDate();
            rec.KIMATU = q.field("KIMATU").asDate();
            rec.TANTO = q.field("TANTOU").asInt();
            rec.UPDATE_LOCK = q.field("UPDATE_LOCK").asInt();
            rec.VERSION2 = q.field("VER_TEXT").asString();
            q.close();
            own.commit();
            return true;
        });
    // When the lock read failed, ReportedCall has reported it and returned false, so that case
    // also goes on to read the dataset.
    if (locked) {
        return true;
    }
    if (!dm.fnAccDatConnected(host, folder, false)) {
        rec.STATUS = kNeverOpened;
        return true;
    }
    try {
        // GetDataInfoRec reports most of its errors itself. Only the exceptions it passes on stop
        // this path before the state is set.
        GetDataInfoRec(dm, rec);
    } catch (...) {
        // The error is the caller's; the dataset is not left open with it.
        dm.fnAccDatClose(folder, false, false);
        throw;
    }
    dm.fnAccDatClose(folder, false, false);
    // The state is in use when AccDatInConnection reports the dataset in a connection, and closed
    // otherwise.
    rec.STATUS =
        dm.AccDatInConnection(TDM::kDatasetDatabase, host, false, folder) ? kInUse : kClosed;
    return true;
}

// Fills a copy of rec and moves it into rec only when every read has succeeded. On a reported
// failure rec keeps its earlier values and the result is false.
bool TDataInfomation::GetDataInfoRec(TDM& dm, TDataInfomationRec& rec) {
    db::Database& database = dm.IBDatabaseDAT();
    db::Transaction& transaction = dm.IBTransactionDAT();
    TOwnTransaction own(transaction);
    try {
        own.begin();
        TDataInfomationRec info = rec;
        {
            db::Query q(database, transaction);
            q.setSql(
                "SELECT ENTTEXT,DATATYPE,CODETYPE,SCODE1,SKANA,SHOUGOU,TANTOU,NENDO,KISHU,KIMATU,"
                "SITEN,BUMON,DATALOCK FROM ACCDEF1\n"
                "WHERE REC=1");
            q.open();
            info.DATALISTNAME = q.field("ENTTEXT").asString();
            info.CODE = q.field("SCODE1").asString();
            info.DATAKBN = q.field("DATATYPE").asInt();
            info.CODEKBN = q.field("CODETYPE").asInt();
            info.SHOUGOU = q.field("SHOUGOU").asString();
            info.KANA = q.field("SKANA").asString();
            info.NENDO = q.field("NENDO").asInt();
            info.KISHU = q.field("KISHU").asDate();
            info.KIMATU = q.field("KIMATU").asDate();
            info.TANTO = q.field("TANTOU").asInt();
            info.SITEN = q.field("SITEN").asInt();
            info.BUMON = q.field("BUMON").asInt();
            info.UPDATE_LOCK = q.field("DATALOCK").asInt();
        }
        // A failure to read this setting counts as an ordinary dataset. The USEMYNUMBER read below
        // has no such fallback. ReadAccReg also inserts a missing setting, so these reads can
        // write to the dataset.
        try {
            info.GASSANKBN = dm.ReadAccReg(kBasicGroup, "合算データ区分", kRegInteger, "0").asInt();
        } catch (const std::exception&) {
            info.GASSANKBN = 0;  // an ordinary dataset
        }
        info.USEMYNUMBER = dm.ReadAccReg(kBasicGroup, "＃USE", kRegInteger, "0").asInt();
        {
            db::Query q(database, transaction);
            q.setSql("SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION WHERE REC=1");
            q.open();
            info.VerMajor = q.field("MAJOR").asInt();
            info.VerMinor1 = q.field("MINOR1").asInt();
            info.VerMinor2 = q.field("MINOR2").asInt();
            info.VERSION1 = TDM::DataVersionText(info.VerMajor, info.VerMinor1, info.VerMinor2);
        }
        // The branches and departments are counted only when their flags are above 0; otherwise
        // the count stays 0.
        info.SITENCNT = info.SITEN > 0 ? countRows(database, transaction,
                                                   "SELECT COUNT(SCODE) AS RECCNT FROM SISETUMST\n"
                                                   "WHERE SCODE <> ''")
                                       : 0;
        info.BUMONCNT = info.BUMON > 0 ? countRows(database, transaction,
                                                   "SELECT COUNT(BCODE) AS RECCNT FROM BUMONMST\n"
                                                   "WHERE BCODE <> ''")
                                       : 0;
        info.SIWAKE = dm.GetYukouSiwakeCount({});
        info.TOTALSIWAKE = dm.GetSiwakeCount({});
        own.commit();
        rec = std::move(info);
        return true;
    } catch (const db::FbError& error) {
        // Only this status leaves the method. Every other database error is reported with
        // kReadFailed and ends in a rollback and false.
        if (error.status() == kDynamicSqlError) {
            throw;  // the caller decides what a dataset without these tables means
        }
        ReportDbError(error, "TDataInfomation.GetDataInfoRec", kReadFailed, true);
    } catch (const std::exception& error) {
        ShowErrorDetails(kReadFailed, error.what(), platform::MsgType::Error);
    }
    own.rollback();
    return false;
}

// Nothing is written in a server mode. An empty section rewrites both sections; a named one
// rewrites only that one. Each section is erased before it is written, so a key left out
// disappears. For example, OPCODE 0 leaves no OPCODE or OPERATOR key, which reads back as 0 and
// empty.
void TDataInfomation::WriteIniFile(std::string_view folder, std::string_view section,
                                   const TDataInfomationRec& rec) {
    if (m_serverMode != 0) {
        return;
    }
    const bool status = section.empty() || section == kStatusSection;
    const bool info = section.empty() || section == kInfoSection;
    platform::IniFile ini(IniFilePath(AccessPath(folder)));
    ini.update([&] {
        const auto put = [&ini](std::string_view s, std::string_view key, const std::string& v) {
            ini.writeString(s, key, v);
        };
        const auto num = [](int value) { return std::to_string(value); };
        if (status) {
            ini.eraseSection(kStatusSection);
            put(kStatusSection, "STATUS", num(rec.STATUS));
            if (rec.OPCODE != 0) {
                put(kStatusSection, "OPCODE", num(rec.OPCODE));
                put(kStatusSection, "OPERATOR", rec.OPERATOR);
            }
            put(kStatusSection, "SHARE_STATUS", num(rec.SHARE_STATUS));
            if (rec.SHARE_OPCODE != 0) {
                put(kStatusSection, "SHARE_OPCODE", num(rec.SHARE_OPCODE));
                put(kStatusSection, "SHARE_OPERATOR", rec.SHARE_OPERATOR);
            }
            put(kStatusSection, "UPDATE_LOCK", num(rec.UPDATE_LOCK));
        }
        if (info) {
            ini.eraseSection(kInfoSection);
            put(kInfoSection, "DATALISTNAME", rec.DATALISTNAME);
            put(kInfoSection, "CODE", rec.CODE);
            put(kInfoSection, "DATAKBN", num(rec.DATAKBN));
            put(kInfoSection, "CODEKBN", num(rec.CODEKBN));
            put(kInfoSection, "SHOUGOU", rec.SHOUGOU);
            put(kInfoSection, "KANA", rec.KANA);
            put(kInfoSection, "NENDO", num(rec.NENDO));
            put(kInfoSection, "KISHU", RegDateText(rec.KISHU));
            put(kInfoSection, "KIMATU", RegDateText(rec.KIMATU));
            put(kInfoSection, "TANTO", num(rec.TANTO));
            put(kInfoSection, "SITEN", num(rec.SITEN));
            put(kInfoSection, "SITENCNT", num(rec.SITENCNT));
            put(kInfoSection, "BUMON", num(rec.BUMON));
            put(kInfoSection, "BUMONCNT", num(rec.BUMONCNT));
            put(kInfoSection, "SIWAKE", num(rec.SIWAKE));
            put(kInfoSection, "TOTALSIWAKE", num(rec.TOTALSIWAKE));
            // VERSION1 is rebuilt from the three numbers, not copied from rec.VERSION1.
            put(kInfoSection, "VERSION1",
                TDM::DataVersionText(rec.VerMajor, rec.VerMinor1, rec.VerMinor2));
            put(kInfoSection, "VERSION2", rec.VERSION2);
            put(kInfoSection, "GASSANKBN", num(rec.GASSANKBN));
            put(kInfoSection, "USEMYNUMBER", num(rec.USEMYNUMBER));
        }
    });
}

// A value of 1 removes the operator keys. Any other value writes the current operator's code and
// name beside it.
void TDataInfomation::writeStatus(std::string_view folder, std::string_view key,
                                  std::string_view codeKey, std::string_view nameKey, int value) {
    if (m_serverMode != 0) {
        return;
    }
    const auto& settings = frameworkSettings();
    const std::string path = AccessPath(folder);
    if (!platform::dirExists(path)) {
        // Writing would make the file of a folder that is gone.
        throw platform::IniError(path + ": the folder does not exist");
    }
    platform::IniFile ini(IniFilePath(path));
    ini.update([&] {
        ini.writeString(kStatusSection, key, std::to_string(value));
        if (value == 1) {
            ini.deleteKey(kStatusSection, codeKey);
            ini.deleteKey(kStatusSection, nameKey);
        } else {
            ini.writeString(kStatusSection, codeKey, std::to_string(settings.Sys.OperatorCode));
            ini.writeString(kStatusSection, nameKey, settings.Sys.OperatorName);
        }
    });
}

// Copies the share marks from the existing file into rec, so that a following WriteIniFile keeps
// them. If no file can be read, rec is left as it was.
void TDataInfomation::KeepShareStatus(std::string_view folder, TDataInfomationRec& rec) {
    const std::string path = AccessPath(folder);
    TDataInfomationRec existing;
    if (m_serverMode == 0 && platform::fileExists(IniFilePath(path)) &&
        readInfoFile(path, existing)) {
        rec.SHARE_STATUS = existing.SHARE_STATUS;
        rec.SHARE_OPCODE = existing.SHARE_OPCODE;
        rec.SHARE_OPERATOR = existing.SHARE_OPERATOR;
    }
}

void TDataInfomation::SetStatus(std::string_view folder, int status) {
    writeStatus(folder, "STATUS", "OPCODE", "OPERATOR", status);
}

void TDataInfomation::SetShareStatus(std::string_view folder, int shareStatus) {
    writeStatus(folder, "SHARE_STATUS", "SHARE_OPCODE", "SHARE_OPERATOR", shareStatus);
}

// Turns any exception into false, so a transfer step that fails lets the surrounding sequence
// carry on.
bool TDataInfomation::trySetStatus(std::string_view folder, int status) {
    try {
        SetStatus(folder, status);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDataInfomation::trySetShareStatus(std::string_view folder, int shareStatus) {
    try {
        SetShareStatus(folder, shareStatus);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- shared data ----

bool TDataInfomation::HasUnsentWork(std::string_view local) {
    // There is unsent work when the local database exists and its file still carries the received
    // mark.
    const std::string path = AccessPath(local);
    if (!platform::fileExists(platform::joinPath(path, frameworkSettings().DataFile))) {
        return false;
    }
    TDataInfomationRec info;
    return readInfoFile(path, info) && info.SHARE_STATUS == kShareReceived;
}

// A refusal text becomes an EDataModuleError. Messages that were already shown do not throw.
int TDataInfomation::CopyFromShare(std::string_view share, std::string_view local, bool quiet) {
    std::string refusal;
    const int result = CopyFromShare(share, local, quiet, refusal);
    if (!refusal.empty()) {
        throw EDataModuleError(refusal);
    }
    return result;
}

// Returns 1 when received, 0 when failed or gone, and -1 when refused or when local work was kept.
// The steps run in order: make the local folder, read the share, refuse a damaged share, give a
// look-only copy of a share received elsewhere, refuse a missing share, protect unsent work, mark
// the share pasting, copy, close the share, then mark both sides received.
int TDataInfomation::CopyFromShare(std::string_view share, std::string_view local, bool quiet,
                                   std::string& refusal) {
    refusal.clear();
    // Reset on every call. It is set only when unsent local work is kept, letting the caller tell
    // that case from the other -1 results.
    m_localWorkKept = false;
    if (m_serverMode != 0) {
        return 0;
    }
    const std::string sharePath = AccessPath(share);
    const std::string localPath = AccessPath(local);
    if (!platform::makeFolder(localPath)) {
        if (!quiet) {
            platform::showMessage(format("\"%s\"の作成に失敗しました。", local),
                                  platform::MsgType::Warning);
        }
        return 0;
    }
    TDataInfomationRec info;
    const bool shareThere = platform::dirExists(sharePath);
    if (shareThere) {
        readInfoFile(sharePath, info);
    }
    // quiet suppresses the refusal text, but the result is still -1.
    if (shareThere && info.STATUS == kDamaged) {
        if (!quiet) {
            refusal = kShareDamagedText;
        }
        return -1;
    }
    if (shareThere && info.SHARE_STATUS == kShareReceived) {
        // Received by someone: a copy to look at, never over work of this
        // machine that was not sent back.
        if (!HasUnsentWork(local)) {
            std::string error;
            if (TDatasetFiles::CopyWhole(sharePath, localPath, error)) {
                // The copy carries the holder's "received" mark; here it is
                // only a copy to look at, which the next receive may replace.
                trySetShareStatus(local, kShareAtHome);
            }
        }
        return -1;
    }
    if (!shareThere) {
        if (!quiet) {
            refusal = kShareGone;
        }
        return 0;
    }
    // With quiet the local work is kept without asking. Otherwise any answer other than Yes keeps
    // it.
    if (HasUnsentWork(local) &&
        (quiet ||
         platform::showMessage(format(kOverwriteUnsent, local), platform::MsgType::Confirmation,
                               platform::MsgButtons::YesNo) != platform::MsgResult::Yes)) {
        m_localWorkKept = true;
        return -1;
    }
    // A share whose status cannot be written is treated as gone.
    if (!trySetStatus(share, kPasting)) {
        if (!quiet) {
            refusal = kShareGone;
        }
        return 0;
    }
    std::string error;
    const bool copied = TDatasetFiles::CopyWhole(sharePath, localPath, error);
    // The copy carries the share's "in transfer": both sides are closed again.
    const bool shareClosed = trySetStatus(share, kClosed);
    if (!copied) {
        if (!quiet) {
            ShowErrorDetails(kReceiveFailed, error, platform::MsgType::Warning);
        }
        return 0;
    }
    trySetStatus(local, kClosed);
    const bool shareMarked = shareClosed && trySetShareStatus(share, kShareReceived);
    if (!shareMarked || !trySetShareStatus(local, kShareReceived)) {
        // The share cannot say that it was received, or the copy cannot: the
        // copy must not be worked on as if it had been, and the share is at
        // home again when this receive marked it.
        if (shareMarked) {
            trySetShareStatus(share, kShareAtHome);
        }
        trySetShareStatus(local, kShareAtHome);
        if (!quiet) {
            ShowErrorDetails(kReceiveFailed, sharePath, platform::MsgType::Warning);
        }
        return 0;
    }
    return 1;
}

// Sends the local dataset to the share: the share is marked pasting, its area is made again if it
// is missing, the whole dataset is copied, and the share is closed. On success both sides are
// marked at home and the result is 1. On failure both are marked received, the message is shown,
// and the result is 0.
int TDataInfomation::CopyToShare(std::string_view share, std::string_view local, bool quiet) {
    if (m_serverMode != 0) {
        return 0;
    }
    const std::string sharePath = AccessPath(share);
    const std::string localPath = AccessPath(local);
    if (!trySetStatus(share, kPasting)) {
        if (!quiet) {
            platform::showMessage(kShareAreaGone, platform::MsgType::Information);
        }
        // The area is made again only inside a share that is there: a share
        // that is not mounted has no folder here to make it in.
        if (platform::dirExists(platform::extractFileDir(sharePath)) &&
            !platform::startsWith(sharePath, "//")) {
            platform::makeFolder(sharePath);
            trySetStatus(share, kPasting);
        }
    }
    std::string error;
    const bool copied =
        platform::dirExists(sharePath) && TDatasetFiles::CopyWhole(localPath, sharePath, error);
    // The share is closed again whatever happened; only a whole copy makes
    // both sides "at home". Until then the local copy stays the one that
    // counts.
    trySetStatus(share, kClosed);
    if (copied && trySetShareStatus(share, kShareAtHome)) {
        trySetStatus(local, kClosed);
        trySetShareStatus(local, kShareAtHome);
        return 1;
    }
    // The copy succeeded but the share's mark failed, so the message names the share path rather
    // than a copy error.
    if (copied) {
        error = sharePath;
    }
    trySetShareStatus(share, kShareReceived);
    trySetShareStatus(local, kShareReceived);
    if (!quiet) {
        ShowErrorDetails(kSendFailed, error.empty() ? sharePath : error,
                         platform::MsgType::Warning);
    }
    return 0;
}

// ---- rights ----

bool TDataInfomation::IsUseData(TDM& dm, std::string_view folder) {
    // Users who may use all data skip the licence check.
    if (dm.IsAllDataUser()) {
        return true;
    }
    const auto& settings = frameworkSettings();
    // The check uses a connection of its own, separate from the module's dataset connection, and
    // disconnects afterwards. A failure is reported and gives false.
    return ReportedCall(
        "TDataInfomation.IsUseData", {}, nullptr, TFailureEnd::Rollback, false, [&] {
            db::Database dataset;
            dataset.setSqlDialect(3);
            dataset.setName(dm.DatabaseName(settings.Sys.DbHostName, folder, settings.DataFile));
            dm.SetConnectParams(dataset);
            dataset.connect();
            db::Transaction transaction(dataset);
            // Read committed with nowait, so the read does not wait for locks.
            transaction.params() = {"read_committed", "rec_version", "nowait"};
            transaction.start();
            const bool granted = TDM::OperatorLicensed(dataset, transaction);
            transaction.commit();
            dataset.disconnect();
            return granted;
        });
}

// ---- folders ----

bool TDataInfomation::DeleteFolder(std::string_view folder) {
    if (protectedFolder(folder)) {
        ShowCommaMessage(format("ルート・システムディレクトリは、削除できません。<%s> ", folder),
                         platform::MsgType::Warning);
        return false;
    }
    return TDatasetFiles::RemoveFolder(plainFolder(folder));
}

bool TDataInfomation::RenameFolder(std::string_view from, std::string_view to) {
    if (protectedFolder(from) || protectedFolder(to)) {
        ShowCommaMessage(format("ルート・システムディレクトリは、変更できません。<%s> ", from),
                         platform::MsgType::Warning);
        return false;
    }
    std::error_code error;
    if (std::filesystem::exists(plainFolder(to), error)) {
        return false;  // never over another folder
    }
    // Unlike MoveFolder, a rename that fails, for example across file systems, is not retried as a
    // copy.
    std::filesystem::rename(plainFolder(from), plainFolder(to), error);
    return !error;
}

bool TDataInfomation::CopyFolder(std::string_view from, std::string_view to) {
    if (protectedFolder(from) || protectedFolder(to)) {
        ShowCommaMessage(format("指定ディレクトリ[%s->%s]の複写・移動はできません。 ", from, to),
                         platform::MsgType::Warning);
        return false;
    }
    namespace fs = std::filesystem;
    const std::string target = plainFolder(to);
    const std::string source = plainFolder(from);
    std::error_code error;
    // The appended "/" keeps sibling names apart. Source /a/b with target /a/b/c gives "/a/b/c/",
    // which starts with "/a/b/" and is refused. Target /a/bc gives "/a/bc/", which does not, and
    // is allowed.
    if (!fs::is_directory(source, error) || fs::exists(target, error) ||
        platform::startsWith(target + "/", source + "/")) {
        return false;  // nothing to copy, never over another folder, never into itself
    }
    // Copied beside the target under a name of its own and renamed: a copy
    // that fails leaves no half folder.
    const std::string building = target + ".rendo-copy";
    // A leftover from an earlier copy that failed is removed first.
    fs::remove_all(building, error);
    // These are the error_code overloads, so failures land in error instead of throwing.
    fs::copy(source, building, fs::copy_options::recursive, error);
    if (!error) {
        fs::rename(building, target, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove_all(building, ignored);
        return false;
    }
    return true;
}

bool TDataInfomation::MoveFolder(std::string_view from, std::string_view to) {
    if (protectedFolder(from) || protectedFolder(to)) {
        ShowCommaMessage(format("指定ディレクトリ[%s->%s]の複写・移動はできません。 ", from, to),
                         platform::MsgType::Warning);
        return false;
    }
    std::error_code error;
    // An existing target is refused before rename is called, since a rename could replace an empty
    // directory.
    if (std::filesystem::exists(plainFolder(to), error)) {
        return false;
    }
    std::filesystem::rename(plainFolder(from), plainFolder(to), error);
    if (!error) {
        return true;
    }
    // Another file system: a whole copy, then the source goes.
    return CopyFolder(from, to) && TDatasetFiles::RemoveFolder(plainFolder(from));
}

}  // namespace rendo
