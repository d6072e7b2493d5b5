#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/DataModuleHooks.h"
#include "data/IDbReconnect.h"
#include "data/TDataListKey.h"
#include "data/TFormCloseTimer.h"
#include "data/TRegValue.h"
#include "data/TSyoriKidouTimer.h"
#include "data/TSysDefRec.h"
#include "data/TSystemIniRec.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "depreciation/SettingReader.h"
#include "depreciation/TSystemAccount.h"

namespace rendo {

// The data module: owns every database connection of the application and the
// transactions on them, and offers the operations through which the rest of
// the program reaches the accounting data. The environment values it reads
// (connection mode, server, folders, database account, operator) are those of
// platform::frameworkSettings().
//
// Operations report their own database failures (support log and message,
// through ReportDbError) and return a failure value; the settings registry of
// the dataset raises to its caller instead. Every operation joins the
// transaction its caller runs on the connection, or starts and ends its own.
// User-interface thread only.
class TDM : public IDbReconnect, public SettingReader {
public:
    // Protocols of the database services.
    static constexpr int kProtocolTcp = 0;
    static constexpr int kProtocolLocal = 3;
    // Databases of AccDatInConnection.
    static constexpr int kSystemDatabase = 0;
    static constexpr int kDatasetDatabase = 1;

    static constexpr std::string_view kFileManFile = "hmfileman.fdb";
    // The operator's colour of a facility without one of its own (FFAF80).
    static constexpr int kDefaultSisetuColor = 16756608;

    // Registers itself with the database error reporter for reconnection.
    TDM();
    ~TDM() override;
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // ---- components ----
    db::Database& IBDatabaseDEF() { return m_databaseDEF; }  // system database
    db::Database& IBDatabaseDAT() { return m_databaseDAT; }  // dataset database
    db::Database& IBFileMan() { return m_fileMan; }          // hmfileman.fdb
    db::Database& IBDatabaseZEN() { return m_databaseZEN; }  // a second dataset
    db::Transaction& IBTransactionDEF() { return m_transactionDEF; }
    db::Transaction& IBTransactionDAT() { return m_transactionDAT; }
    db::Transaction& IBTransactionDATSS() { return m_transactionDATSS; }
    db::Transaction& IBTransactionDATStable() { return m_transactionDATStable; }
    db::Transaction& IBTransactionDAT_Thread() { return m_transactionDATThread; }
    db::Transaction& IBTransactionZEN() { return m_transactionZEN; }
    db::Transaction& IBTransactionZENStable() { return m_transactionZENStable; }
    db::Transaction& IBTransFileMan() { return m_transFileMan; }

    // ---- hooks and timers ----
    TProcessLaunchHook ProcessLaunchHook;
    TDataCheckHook DataCheckHook;
    TOpenProcessCountHook OpenProcessCountHook;
    // Each line of a backup's or restore's verbose output, so that the user
    // interface can keep processing its events meanwhile.
    std::function<void(const std::string&)> ServiceOutputHook;

    TFormCloseTimer& TimerFormClose() { return m_timerFormClose; }
    TSyoriKidouTimer& TimerSyoriKidou() { return m_timerSyoriKidou; }

    // ---- connections ----
    // The name of database file `file` in `folder`: "host:folder/file" in
    // client mode, unless the host is the loopback address "127.0.0.1" (a
    // local attachment then); otherwise the local path.
    // Whether a host is reached over the network in a connection mode: in
    // client mode every host but the loopback address "127.0.0.1", which
    // counts as this machine.
    static bool UsesServer(int mode, std::string_view host);
    std::string DatabaseName(std::string_view host, std::string_view folder,
                             std::string_view file) const;
    // Clears the connection's parameter lines and adds the three of the
    // framework: user name, password, lc_ctype=SJIS_0208.
    void SetConnectParams(db::Database& database) const;

    // Connects the system database (empty host: DbHostName); true at once
    // when it is connected. Without `report` a failure passes to the caller.
    bool fnAccDefConnected(std::string_view host = {}, bool report = true);
    // Connects hmfileman.fdb when it exists; any failure gives false silently.
    bool fnFileManConnected(std::string_view host = {});
    // Connects (always anew) the dataset in `folder` (empty: CurrentDataPath).
    // With `recordUse` the dataset is recorded as in use by the operator in its
    // information file (stand-alone mode).
    bool fnAccDatConnected(std::string_view host, std::string_view folder, bool recordUse);
    // Records the dataset as closed (with `recordUse`, in its information
    // file; with `updateList`, in its data-list row) and disconnects it.
    // Always 1.
    int fnAccDatClose(std::string_view folder, bool recordUse, bool updateList);
    // Drops the dataset database of a folder.
    bool AccDatDropDatabase(std::string_view host, std::string_view folder);

    // ---- system database ----
    // Reads the operator's screen settings (creating the row with the default
    // colours), the installation rows of SYSTEMINI and the system common
    // variables. False ends the application (the caller's decision).
    bool fnGetSysDef();
    // Writes the screen settings back, the two switch columns rebuilt from the
    // switches (AutoShareTransfer and EraDates as the framework settings hold them).
    bool fnPutSysDef();
    TSysDefRec& SysDef() { return m_sysDef; }
    // The office of SYSTEMINI row 10.
    const TSystemIniRec& OfficeIni() const { return m_officeIni; }
    const std::string& OfficeName() const { return m_officeName; }
    const std::string& OfficeAddress() const { return m_officeAddress; }
    const std::string& OfficeTel() const { return m_officeTel; }
    // Removes the operator's logon record.
    void DeleteLogonInfo();
    // Fills the era table from GENGO; the built-in eras when that leaves it empty.
    void fnGetGengo();
    // A SYSTEMINI row; nullopt when it does not exist or on a reported failure.
    std::optional<TSystemIniRec> GetSysIni(int rec);
    // Writes a SYSTEMINI row (inserted when missing).
    bool SetSysIni(const TSystemIniRec& row);
    // The operator's right to every dataset: free data selection, an office
    // operator (JIMUSHO 1) or an administrator (job level 9).
    bool IsAllDataUser() const;

    // ---- dataset ----
    // Fills accInf() with the connected dataset's basic settings.
    bool fnGetAccInfo();
    // Writes the list name and the update lock into the dataset of a folder
    // (ACCDEF1 row 1), opening and closing it; an empty name keeps the
    // dataset's own. The name is cut to 40 bytes and trimmed; `storedName`
    // receives the name as stored, for every other place that keeps it.
    bool UpdateDataInfomation(std::string_view folder, std::string_view listName, int updateLock,
                              std::string* storedName = nullptr);
    // "major.minor1.minor2" of ACCVERSION row 1; "0.0.0" when there is none
    // or it cannot be read.
    std::string fnGetDataBaseVer();
    // The same; nullopt when the read failed (a database failure, reported).
    std::optional<std::string> ReadDataBaseVer();
    // The data version as every list, file and log writes it ("10.2.3").
    static std::string DataVersionText(int major, int minor1, int minor2);
    // Whether the operator may use the connected dataset. CheckDataRight tells
    // a refusal from a database failure, which it has reported already (the
    // database error report with "データを扱う権限の確認に失敗しました。");
    // fnCheckDataRight is true for Granted only.
    enum class TDataRight { Granted, Refused, Failed };
    TDataRight CheckDataRight();
    bool fnCheckDataRight() { return CheckDataRight() == TDataRight::Granted; }
    // The operator's usual facility: its name; its code, business kind and
    // colour become the current facility.
    std::string GetOpeDefSisetu();
    const std::string& CurrentSisetuCode() const { return m_sisetuCode; }
    int CurrentJigyoKbn() const { return m_jigyoKbn; }
    int CurrentSisetuColor() const { return m_sisetuColor; }
    // A total group's name column (PLUSNAME, MINUSNAME or TOTALNAME) of
    // ACCTOTALNAME; a column outside that list is refused.
    std::string fnGetAccTotalName(std::string_view group, std::string_view column);

    // Building blocks of the operations above; they raise db::FbError to the
    // caller, who reports it in its own words.
    bool fnExistence_Table(std::string_view table);
    bool fnExistence_Field(std::string_view table, std::string_view field);
    TSystemAccount SetSystemCode(std::string_view accountName);
    // Journal rows of one facility, or of all with an empty code.
    int GetYukouSiwakeCount(std::string_view scode);
    int GetUpDelSiwakeCount(std::string_view scode);
    int GetSiwakeCount(std::string_view scode);
    // Whether the logged-on operator is licensed for a dataset (a facility
    // of theirs in OPDEFSISETU with a licence), asked on any connection to it.
    static bool OperatorLicensed(db::Database& dataset, db::Transaction& transaction);

    // Names of the dataset kinds; EDataModuleError for a kind this program
    // cannot handle.
    static std::string GetDataTypeName(int dataType);
    static std::string GetCodeTypeName(int dataType, int codeType, bool join);
    static bool IsIryouHoujinData(int dataType, int codeType);
    // The value of `key` in lines of key=value (keys without case).
    static std::string GetXstrValue(std::string_view xstr, std::string_view key);

    // ---- settings registries ----
    // ACCREG of the dataset; failures raise (db::FbError, std::invalid_argument).
    TRegValue ReadAccReg(std::string_view group, std::string_view item, std::string_view typeWord,
                         std::string_view defaultText);
    void WriteAccReg(std::string_view group, std::string_view item, std::string_view typeWord,
                     const TRegValue& value);
    void DeleteAccReg(std::string_view group, std::string_view item);
    // A picture: the name of a temporary file holding it; a memo: its text;
    // nullopt when there is no row or the type is neither.
    std::optional<std::string> ReadAccRegBlob(std::string_view group, std::string_view item);
    // A picture (画像, BMP, JPG) is loaded from the file named by `value`; a
    // memo (メモ) stores the text.
    void WriteAccRegBlob(std::string_view group, std::string_view item, std::string_view typeWord,
                         std::string_view value);
    std::string ReadReportText(std::string_view group, std::string_view item,
                               std::string_view typeWord, std::string_view defaultText);
    // SYSREG of the installation; failures are reported and give nullopt/false.
    std::optional<TRegValue> funcGetSysReg(std::string_view item, std::string_view typeWord,
                                           int opCode, std::string_view defaultText);
    std::optional<TRegValue> funcGetSysReg(std::string_view item, std::string_view typeWord,
                                           std::string_view defaultText);
    bool funcPutSysReg(std::string_view item, std::string_view typeWord, int opCode,
                       const TRegValue& value);

    // ---- files and folders, locally (mode 0) or on the database server (mode 1) ----
    bool OpFileExists(std::string_view path, int mode);
    bool OpDirExists(std::string_view path, int mode);
    bool OpMkDir(std::string_view path, int mode);
    bool OpRmDir(std::string_view path, int mode);
    bool OpFileDelete(std::string_view path, int mode);
    bool OpFileMove(std::string_view source, std::string_view target, int mode);
    bool OpFileCopy(std::string_view source, std::string_view target, int mode);
    // The path in its normal ("short") form; "" for another mode.
    std::string OpShortPath(std::string_view path, int mode);
    // FEXIST, FCOPY, FDEL, DEXIST, MKDIR, RMDIR (any case) through the server's
    // procedures; any other name is false without contacting the server.
    bool ServerFileOperation(std::string_view operation, std::string_view path1,
                             std::string_view path2);
    std::string ServerLongToShortFileName(std::string_view longName);

    // ---- database services ----
    // Whether the server has the system (kSystemDatabase) or dataset database
    // of a folder attached. Without `keep` this module's own connection to it
    // is let go for the question and restored afterwards.
    bool AccDatInConnection(int which, std::string_view host, bool keep, std::string_view folder);
    // Validates a database file; true when no damage was found.
    bool fnDataValidate(int protocol, std::string_view host, std::string_view databaseFile);
    // Runs DataCheckHook when forced or when the damage check is switched on.
    int CallDataCheckHook(std::string_view host, std::string_view folder, int force, int quiet);
    // The data-list row of a dataset folder.
    TDataListKey GetDataListRec(std::string_view folder);
    // Backup and restore run in the database server's service manager, which
    // acts with the server's own rights and confines no path: callers name only
    // files inside the installation's data folders (the dataset folder and its
    // backup folder), and the work files below are made beside the database.
    // The backup goes to "hmacc.fb_" beside the database and then replaces the
    // named backup in one step, so a failure keeps the older backup. The
    // restore writes "<name>.fr_" beside the database and puts it in place only
    // when the service read the backup to its end and the new database passes
    // validation; a database that another attachment holds is not replaced.
    bool BackupFDB(int protocol, std::string_view host, bool direct, std::string_view backupFile,
                   std::string_view databaseFile);
    bool RestoreFDB(int protocol, std::string_view host, int flag, std::string_view backupFile,
                    std::string_view databaseFile);

    // ---- IDbReconnect ----
    bool systemConnected() const override;
    void forceCloseSystem() override;
    bool reconnectSystem() override;
    bool datasetConnected() const override;
    void forceCloseDataset() override;
    bool datasetHasParams() const override;
    bool reconnectDataset() override;
    std::string datasetDatabaseName() const override;
    std::string dataVersionText() const override { return m_dataVersion; }

    // ---- SettingReader: 整数 values of ACCREG ----
    int readInteger(std::string_view group, std::string_view item, int defaultValue) override;

private:
    // Whether the operator tables hold a record that lost its bytes (read
    // as zeros): the right of the connected dataset cannot be trusted then.
    bool OperatorTablesDamaged();
    void readSystemCommonVariables();
    bool connectDataset(std::string_view host, std::string_view folder);
    std::string serviceServer(int protocol, std::string_view host) const;
    void serviceLine(const std::string& line) const;

    // Connections first: transactions end before their databases go.
    db::Database m_databaseDEF;
    db::Database m_databaseDAT;
    db::Database m_fileMan;
    db::Database m_databaseZEN;
    db::Transaction m_transactionDEF;
    db::Transaction m_transactionDAT;
    db::Transaction m_transactionDATSS;
    db::Transaction m_transactionDATStable;
    db::Transaction m_transactionDATThread;
    db::Transaction m_transactionZEN;
    db::Transaction m_transactionZENStable;
    db::Transaction m_transFileMan;
    // Statements read many times while a dataset opens (a setting of ACCREG,
    // a system account, a total's name): prepared once per connection, not
    // for every read, which costs a round trip each on a server.
    db::Query m_accRegRead{m_databaseDAT, m_transactionDAT};
    db::Query m_systemCodeRead{m_databaseDAT, m_transactionDAT};
    db::Query m_totalNameRead{m_databaseDAT, m_transactionDAT};
    // The variables of SYSREG that the logon reads.
    db::Query m_sysRegRead{m_databaseDEF, m_transactionDEF};

    // The dataset's database name while fnAccDatConnected opens it.
    std::string m_openingDataset;

    TFormCloseTimer m_timerFormClose;
    TSyoriKidouTimer m_timerSyoriKidou;

    TSysDefRec m_sysDef;
    TSystemIniRec m_officeIni;
    std::string m_officeName, m_officeAddress, m_officeTel;
    std::string m_sisetuCode;
    int m_jigyoKbn = 0;
    int m_sisetuColor = 0;
    std::string m_dataVersion;
    IDbReconnect* m_previousReconnect = nullptr;
};

}  // namespace rendo
