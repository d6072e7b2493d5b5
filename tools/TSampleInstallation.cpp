/*
 * Builds a sample installation on disk and in Firebird databases from the schema files and the
 * catalogue. Build checks for the system database, makes the data folders, writes the environment
 * file, the registry file and (stand-alone) the mount file, then creates the system database and
 * adds each catalogue dataset through AddDataset. AddDataset creates the dataset's own database
 * and ledger, lists it in the system database and, for a dataset on the share, writes the share's
 * information file. Whether the layout names a server address decides every path and database
 * name: local embedded files when it is empty, the server's own paths prefixed with its address
 * otherwise. The constructor reads the database account and the shipped application information
 * once, and every connection and file uses them.
 */
#include "tools/TSampleInstallation.h"
#include "tools/TSampleCatalogue.h"

#include <cstdio>
#include <stdexcept>

#include "app/TAppInfoReader.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataListKey.h"
#include "data/TEnvironmentFile.h"
#include "db/Database.h"
#include "db/FirebirdEnvironment.h"
#include "db/Query.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"
#include "depreciation/Money.h"
#include "platform/AtomicFile.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"

namespace rendo {

namespace {

using platform::joinPath;

// The one operator group of the sample: every operator, data-list row and ACCDEF1 row carries it,
// and createDataset folds it into the licensed operator's code.
constexpr int kGroupId = 10000;

// Whole yen into Money's raw form, which setMoney takes; money below does the same for fractional
// values such as quantities, rates and the business-use percentage.
std::int64_t yen(std::int64_t amount) {
    return Money::fromYen(amount).raw();
}
std::int64_t money(double value) {
    return Money::fromExtended(value).raw();
}

// The application information shipped beside the programs names the files
// and the registry key; the sample follows it.
TAppInfo shippedAppInfo() {
    TAppInfo info;
    // A reader result other than kRead stops the construction with the reader's own message, so no
    // installation is built without the file names and registry key.
    const int read = TAppInfoReader::Read(platform::KnownFolders::programFile(), info);
    if (read != TAppInfoReader::kRead) {
        throw std::runtime_error(TAppInfoReader::MessageFor(read));
    }
    return info;
}

// One connection with one transaction, started at once, and one reusable query. sql replaces the
// text of that same query and returns it, so a reference it returned is only good until the next
// sql call. The members are declared in this order because the transaction and the query are built
// from the database. Nothing is committed until commit is called.
class Connection {
public:
    Connection(const std::string& name, const std::string& user, const std::string& password) {
        m_database.setName(name);
        // SJIS_0208 is the character set in which the Japanese names and texts go to the database;
        // dialect 3 is set before connect.
        m_database.params() = {"user_name=" + user, "password=" + password, "lc_ctype=SJIS_0208"};
        m_database.setSqlDialect(3);
        m_database.connect();
        m_transaction.start();
    }
    db::Query& sql(std::string_view text) {
        m_query.setSql(text);
        return m_query;
    }
    void commit() { m_transaction.commit(); }

private:
    db::Database m_database;
    db::Transaction m_transaction{m_database};
    db::Query m_query{m_database, m_transaction};
};

// Binds an absent date as SQL NULL rather than as a date value.
void setDateOrNull(db::Query& q, const char* name, const std::optional<Date>& date) {
    if (date) {
        q.param(name).setDate(*date);
    } else {
        q.param(name).setNull();
    }
}

}  // namespace

TSampleInstallation::TSampleInstallation(TSampleLayout layout) : m_layout(std::move(layout)) {
    // The Firebird environment is prepared before its account is read; without an account nothing
    // can be connected, so the constructor throws.
    db::FirebirdEnvironment::prepare();
    const auto account = db::FirebirdEnvironment::account();
    if (!account) {
        throw std::runtime_error("the private Firebird root has no database account");
    }
    m_user = account->user;
    m_password = account->password;
    m_info = shippedAppInfo();
}

// Stand-alone keeps the system database under dataDir/data; client/server uses the server's own
// path of its data folder.
std::string TSampleInstallation::SystemDataDir() const {
    return m_layout.serverAddress.empty() ? joinPath(m_layout.dataDir, "data")
                                          : m_layout.serverDataDir;
}

std::string TSampleInstallation::DatasetFolder(int rec) const {
    return LocalDataFolder(SystemDataDir(), rec);
}

// A dataset goes on the share only in a stand-alone installation; a client/server one ignores
// shareFolder and keeps the dataset beside the others.
bool TSampleInstallation::onShare(const TSampleDataset& dataset) const {
    return !dataset.shareFolder.empty() && m_layout.serverAddress.empty();
}

std::string TSampleInstallation::ShareDir() const {
    return joinPath(m_layout.dataDir, "share");
}

std::string TSampleInstallation::MountInfoFile() const {
    return joinPath(m_layout.dataDir, "mountinfo");
}

// For a dataset with shareFolder "x" in a stand-alone installation, its files are at
// dataDir/share/x, while ListedPath names it kShareName/x; every other dataset gets the same
// numbered folder for both.
std::string TSampleInstallation::DatasetFolder(const TSampleDataset& dataset) const {
    return onShare(dataset) ? joinPath(ShareDir(), dataset.shareFolder)
                            : DatasetFolder(dataset.REC);
}

std::string TSampleInstallation::ListedPath(const TSampleDataset& dataset) const {
    return onShare(dataset) ? joinPath(kShareName, dataset.shareFolder)
                            : DatasetFolder(dataset.REC);
}

std::string TSampleInstallation::databaseName(const std::string& folder,
                                              const std::string& file) const {
    const std::string path = joinPath(folder, file);
    return m_layout.serverAddress.empty() ? path : m_layout.serverAddress + ":" + path;
}

bool TSampleInstallation::Build() {
    const TAppInfo& info = m_info;
    // The system database marks a built installation: when it exists Build returns false and
    // writes nothing.
    if (platform::fileExists(joinPath(SystemDataDir(), info.DataDefFile))) {
        return false;
    }
    for (const char* sub : {"ini", "log", "temp"}) {
        if (!platform::makeFolder(joinPath(m_layout.dataDir, sub))) {
            throw std::runtime_error("cannot make " + joinPath(m_layout.dataDir, sub));
        }
    }
    if (!platform::makeFolder(SystemDataDir())) {
        throw std::runtime_error("cannot make " + SystemDataDir());
    }
    // The environment and registry files come first; datasets come after the system database,
    // because listDataset inserts their rows into it.
    writeEnvironmentFile();
    writeRegistryFile();
    if (m_layout.serverAddress.empty()) {
        writeMountInfo();
    }
    createSystemDatabase();
    if (m_layout.catalogue) {
        for (const TSampleDataset& dataset : TSampleCatalogue::Datasets()) {
            AddDataset(dataset);
        }
    }
    return true;
}

void TSampleInstallation::AddDataset(const TSampleDataset& dataset) {
    // The database is made before the list row, so a dataset whose creation throws is not listed.
    createDataset(dataset);
    listDataset(dataset);
    if (onShare(dataset)) {
        writeShareInformation(dataset);
    }
}

// Writes one line in the format of a Linux mountinfo file, showing ShareDir as a cifs mount of
// kShareName; the share folder is made first.
void TSampleInstallation::writeMountInfo() const {
    if (!platform::makeFolder(ShareDir())) {
        throw std::runtime_error("cannot make " + ShareDir());
    }
    // mountinfo writes a blank, tab, line break and backslash as octal escapes.
    std::string mountPoint;
    for (const char c : ShareDir()) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            char escaped[8];
            // The escape is a backslash and three octal digits, so a blank in "/a b" becomes
            // "/a\040b"; five characters and the terminator fit the buffer.
            std::snprintf(escaped, sizeof escaped, "\\%03o", static_cast<unsigned char>(c));
            mountPoint += escaped;
        } else {
            mountPoint += c;
        }
    }
    platform::writeFileAtomically(
        MountInfoFile(),
        "900 1 0:900 / " + mountPoint + " rw,relatime - cifs " + kShareName + " rw,vers=3.0\n");
}

// The share's information file says what the dataset is and that it is at
// home, as an installation that sent it back would have left it.
void TSampleInstallation::writeShareInformation(const TSampleDataset& d) const {
    // The dataset's identity and version as its list row has them, written into the information
    // file in the dataset's folder on the share.
    TDataInfomationRec rec;
    rec.DATALISTNAME = d.ENTTEXT;
    rec.CODE = d.DATACODE;
    rec.DATAKBN = d.DATATYPE;
    rec.CODEKBN = d.CODETYPE;
    rec.SHOUGOU = d.SHOUGOU;
    rec.KANA = d.SKANA;
    rec.NENDO = d.NENDO;
    rec.KISHU = d.KISHU;
    rec.KIMATU = d.KIMATU;
    rec.VerMajor = d.VER_MAJOR;
    rec.VerMinor1 = d.VER_MINOR1;
    rec.VerMinor2 = d.VER_MINOR2;
    TDataInfomation(0, platform::MountTable()).WriteIniFile(DatasetFolder(d), {}, rec);
}

void TSampleInstallation::writeEnvironmentFile() const {
    const TAppInfo& info = m_info;
    platform::TFrameworkSettings settings;
    // SysDataDir is always the local data folder; a client/server installation adds HOSTNAME and
    // SYSDIR in the SERVER section afterwards, so writeDefault cannot overwrite them.
    settings.Sys.SysDataDir = joinPath(m_layout.dataDir, "data");
    settings.Sys.DbUserName = m_user;
    settings.Sys.DbPassword = m_password;
    const TEnvironmentFile file(joinPath(m_layout.dataDir, info.AppName + ".ini"));
    if (!file.writeDefault(settings)) {
        throw std::runtime_error("cannot write " + file.path());
    }
    if (!m_layout.serverAddress.empty()) {
        platform::IniFile ini(file.path());
        ini.update([&] {
            ini.writeString("SERVER", "HOSTNAME", m_layout.serverAddress);
            ini.writeString("SERVER", "SYSDIR", m_layout.serverDataDir);
        });
    }
}

void TSampleInstallation::writeRegistryFile() const {
    const TAppInfo& info = m_info;
    platform::makeFolder(platform::extractFileDir(m_layout.registryFile));
    platform::IniFile ini(m_layout.registryFile);
    ini.update([&] {
        // An older major version stays registered beside the current one.
        const std::string key = info.RegKey + "\\";
        ini.writeString(key + info.ZaimuRegKey + "09", "Product", info.AppTitle);
        ini.writeString(key + info.ZaimuRegKey + "09", "Version", "9.5.0");
        ini.writeString(key + info.ZaimuRegKey + "10", "Product", info.AppTitle);
        ini.writeString(key + info.ZaimuRegKey + "10", "Version", kProductVersion);
    });
}

void TSampleInstallation::createSystemDatabase() const {
    const TAppInfo& info = m_info;
    // The system database is created from hmaccdef.sql; its operators, eras and office settings
    // then go in through one transaction, committed at the end.
    const std::string name = databaseName(SystemDataDir(), info.DataDefFile);
    db::createDatabaseFromSchema(name, m_user, m_password,
                                 joinPath(db::schemaFolder(), "hmaccdef.sql"));
    Connection c(name, m_user, m_password);
    struct Operator {
        int login;
        const char* name;
        const char* password;
        int jobLevel;
    };
    // The administrator gets job level 9, the operator level 1; the password is hashed by the
    // database function RENDO_PASSWORD_HASH in the insert, so the row holds only the hash.
    for (const Operator& op : {Operator{kAdminLogin, "管理者", kAdminPassword, 9},
                               Operator{kOperatorLogin, "経理担当 髙木", kOperatorPassword, 1}}) {
        db::Query& q = c.sql(
            "INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME, PASSHASH, JOBLEVEL)\n"
            "VALUES (:GROUPID, :OPCODE, :OPNAME, RENDO_PASSWORD_HASH(:PASSWORD), :JOBLEVEL)");
        q.param("GROUPID").setInt(kGroupId);
        q.param("OPCODE").setInt(op.login);
        q.param("OPNAME").setString(op.name);
        q.param("PASSWORD").setString(op.password);
        q.param("JOBLEVEL").setInt(op.jobLevel);
        q.execute();
    }
    struct Era {
        const char* name;
        const char* sign;
        Date start;
    };
    using std::chrono::year;
    // Eras are inserted newest first; YEAROFFSET holds the calendar year in which each era starts,
    // taken from its start date.
    for (const Era& era :
         {Era{"令和", "R", year{2019} / 5 / 1}, Era{"平成", "H", year{1989} / 1 / 8},
          Era{"昭和", "S", year{1926} / 12 / 25}, Era{"大正", "T", year{1912} / 7 / 30},
          Era{"明治", "M", year{1868} / 9 / 8}}) {
        db::Query& q = c.sql(
            "INSERT INTO GENGO (GNAME, GSIGN, STARTDATE, YEAROFFSET)\n"
            "VALUES (:GNAME, :GSIGN, :STARTDATE, :YEAROFFSET)");
        q.param("GNAME").setString(era.name);
        q.param("GSIGN").setString(era.sign);
        q.param("STARTDATE").setDate(era.start);
        q.param("YEAROFFSET").setInt(static_cast<int>(era.start.year()));
        q.execute();
    }
    // Row 10 holds the office's name, address and telephone as KEY=value lines; row 20 is inserted
    // with RESERVE1 set to 0.
    db::Query& office = c.sql("INSERT INTO SYSTEMINI (REC, SSTR) VALUES (10, :SSTR)");
    office.param("SSTR").setString(
        "NAME=ホルメン会計事務所\nJYUSHO=東京都千代田区\nTEL=03-0000-0000");
    office.execute();
    c.sql("INSERT INTO SYSTEMINI (REC, RESERVE1) VALUES (20, 0)").execute();
    c.commit();
}

// Each dataset's row goes into DATALIST through a connection of its own, committed at once.
// PASNAME is the listed path and NETDRIVE is 1 only for a dataset on the share; GASSAN is always
// 0.
void TSampleInstallation::listDataset(const TSampleDataset& d) const {
    const TAppInfo& info = m_info;
    Connection c(databaseName(SystemDataDir(), info.DataDefFile), m_user, m_password);
    db::Query& q = c.sql(
        "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT, SHOUGOU, NETDRIVE, DATATYPE,\n"
        "  CODETYPE, NENDO, KISHU, KIMATU, VER_MAJOR, VER_MINOR1, VER_MINOR2, VER_TEXT, DATACODE,\n"
        "  GASSAN)\n"
        "VALUES (:REC, :GROUPID, :PASNAME, :ENTTEXT, :SHOUGOU, :NETDRIVE, :DATATYPE,\n"
        "  :CODETYPE, :NENDO, :KISHU, :KIMATU, :MAJOR, :MINOR1, :MINOR2, :VER_TEXT, :DATACODE, 0)");
    q.param("REC").setInt(d.REC);
    q.param("GROUPID").setInt(kGroupId);
    q.param("PASNAME").setString(ListedPath(d));
    q.param("NETDRIVE").setInt(onShare(d) ? 1 : 0);
    q.param("ENTTEXT").setString(d.ENTTEXT);
    q.param("SHOUGOU").setString(d.SHOUGOU);
    q.param("DATATYPE").setInt(d.DATATYPE);
    q.param("CODETYPE").setInt(d.CODETYPE);
    q.param("NENDO").setInt(d.NENDO);
    q.param("KISHU").setDate(d.KISHU);
    q.param("KIMATU").setDate(d.KIMATU);
    q.param("MAJOR").setInt(d.VER_MAJOR);
    q.param("MINOR1").setInt(d.VER_MINOR1);
    q.param("MINOR2").setInt(d.VER_MINOR2);
    // The version as the list's バージョン column shows it, written as the
    // accounting product writes it when it registers a dataset.
    q.param("VER_TEXT").setString(TDM::DataVersionText(d.VER_MAJOR, d.VER_MINOR1, d.VER_MINOR2));
    q.param("DATACODE").setString(d.DATACODE);
    q.execute();
    c.commit();
}

// Makes the dataset's folder and its database from hmacc.sql, then fills the basic settings, the
// version, the accounts, the operator's licence and the asset ledger in one transaction, committed
// only after the last asset.
void TSampleInstallation::createDataset(const TSampleDataset& d) const {
    const TAppInfo& info = m_info;
    const std::string folder = DatasetFolder(d);
    if (!platform::makeFolder(folder)) {
        throw std::runtime_error("cannot make " + folder);
    }
    const std::string name = databaseName(folder, info.DataFile);
    db::createDatabaseFromSchema(name, m_user, m_password,
                                 joinPath(db::schemaFolder(), "hmacc.sql"));
    Connection c(name, m_user, m_password);

    // The KISHU parameter fills KAISI as well, so the dataset's start is its opening date; KAISINO
    // is 1 and FUMEI_KCODE is the code 999 given to 不明勘定 below.
    db::Query& basics = c.sql(
        "INSERT INTO ACCDEF1 (REC, GROUPID, ENTTEXT, DATATYPE, CODETYPE, SCODE1, SKANA, SHOUGOU,\n"
        "  AO_SIMEI, AO_YAGO, NENDO, KISHU, KIMATU, KAISI, SIME, KAISINO,\n"
        "  SDAI_HASUU1, SDAI_HASUU2, SDAI_HASUU3, FUMEI_KCODE)\n"
        "VALUES (1, :GROUPID, :ENTTEXT, :DATATYPE, :CODETYPE, :SCODE1, :SKANA, :SHOUGOU,\n"
        "  :AO_SIMEI, :AO_YAGO, :NENDO, :KISHU, :KIMATU, :KISHU, :SIME, 1,\n"
        "  :H1, :H2, :H3, '999')");
    basics.param("GROUPID").setInt(kGroupId);
    basics.param("ENTTEXT").setString(d.ENTTEXT);
    basics.param("DATATYPE").setInt(d.DATATYPE);
    basics.param("CODETYPE").setInt(d.CODETYPE);
    basics.param("SCODE1").setString(d.DATACODE);
    basics.param("SKANA").setString(d.SKANA);
    basics.param("SHOUGOU").setString(d.SHOUGOU);
    basics.param("AO_SIMEI").setString(d.SHOUGOU);
    basics.param("AO_YAGO").setString(d.ENTTEXT);
    basics.param("NENDO").setInt(d.NENDO);
    basics.param("KISHU").setDate(d.KISHU);
    basics.param("KIMATU").setDate(d.KIMATU);
    basics.param("SIME").setInt(d.SIME);
    basics.param("H1").setInt(d.SDAI_HASUU1);
    basics.param("H2").setInt(d.SDAI_HASUU2);
    basics.param("H3").setInt(d.SDAI_HASUU3);
    basics.execute();

    db::Query& version =
        c.sql("INSERT INTO ACCVERSION (REC, MAJOR, MINOR1, MINOR2) VALUES (1, :A, :B, :C)");
    version.param("A").setInt(d.VER_MAJOR);
    version.param("B").setInt(d.VER_MINOR1);
    version.param("C").setInt(d.VER_MINOR2);
    version.execute();

    // The accounts that the basic settings resolve by name.
    struct Account {
        const char* name;
        const char* code;
        const char* userCode;
    };
    // Each account goes both into the account master (code, user code, name) and into ACCDEF2,
    // which maps its name to its code.
    for (const Account& a :
         {Account{"現金", "100", "101"}, Account{"仮払消費税", "150", "151"},
          Account{"仮受消費税", "250", "251"}, Account{"繰越利益剰余金", "300", "301"},
          Account{"諸口", "990", "999"}, Account{"事業主貸", "180", "181"},
          Account{"事業主借", "280", "281"}, Account{"元入金", "310", "311"},
          Account{"受取手形", "110", "111"}, Account{"割引手形", "111", "112"},
          Account{"裏書手形", "112", "113"}, Account{"不明勘定", "999", "998"}}) {
        db::Query& k = c.sql("INSERT INTO KAMOKUMST (KCODE, USERCODE, KNAME) VALUES (:K, :U, :N)");
        k.param("K").setString(a.code);
        k.param("U").setString(a.userCode);
        k.param("N").setString(a.name);
        k.execute();
        db::Query& n = c.sql("INSERT INTO ACCDEF2 (KNAME, KCODE) VALUES (:N, :K)");
        n.param("N").setString(a.name);
        n.param("K").setString(a.code);
        n.execute();
    }
    if (d.operatorLicensed) {
        // With group 10000 and login 12 the code is 10000 * 10000 + 12 = 100000012, which still
        // fits an int.
        const int opCode = kGroupId * 10000 + kOperatorLogin;
        db::Query& licence = c.sql("INSERT INTO OPLICENSE (OPCODE) VALUES (:OPCODE)");
        licence.param("OPCODE").setInt(opCode);
        licence.execute();
        db::Query& facility =
            c.sql("INSERT INTO OPDEFSISETU (OPCODE, SCODE) VALUES (:OPCODE, ' ')");
        facility.param("OPCODE").setInt(opCode);
        facility.execute();
    }

    // One statement for the whole ledger, prepared once and run for every
    // asset in the one transaction: a ledger of a hundred thousand assets
    // (bench/) costs an execution per row, not a preparation as well.
    db::Query& q = c.sql(
        "INSERT INTO KS_SISAN (REC, KANRI, MEISYOU, SURYO, GSHOUHOU, SYUTODATE, SYUTOKIN,\n"
        "  KISYUMISYOUKIN, KISOKIN, ISINPKISOKIN, TAIYOUYY, SYOURITU, ISINPSYOURITU,\n"
        "  JYOBAI, GENSYODATE, SYOUKIKANSTR, SYOUKIKANEND, FUTUSYOUKIN, ISINPFUTUSYOUKIN,\n"
        "  WARISYOUKIN, SYOUKINKEI, MATUMISYOUKIN, TEKIYO, ZANKAHOSYOUGAKU,\n"
        "  JIGYOUWARIAI, JIGYOUWARIAI_NEW, KAITEISYUTOKUKAGAKU, KAITEISYUTOKUKAGAKU_INPUT,\n"
        "  ISINPKAITEISYUTOKUKAGAKU, TEIRITU250, TEIRITU200, SYUTOKUKAGAKUCHOSEI)\n"
        "VALUES (:REC, :KANRI, :MEISYOU, :SURYO, :GSHOUHOU, :SYUTODATE, :SYUTOKIN,\n"
        "  :KISYUMISYOUKIN, :KISOKIN, :ISINPKISOKIN, :TAIYOUYY, :SYOURITU, :ISINPSYOURITU,\n"
        "  :JYOBAI, :GENSYODATE, :SYOUKIKANSTR, :SYOUKIKANEND, :FUTUSYOUKIN, :ISINPFUTU,\n"
        "  :WARISYOUKIN, :SYOUKINKEI, :MATUMISYOUKIN, :TEKIYO, :ZANKA,\n"
        "  :WARIAI, :WARIAI, :KAITEI, :KAITEIINPUT,\n"
        "  :ISINPKAITEI, :TEIRITU250, :TEIRITU200, :CHOSEI)");
    for (const TSampleAsset& a : d.assets) {
        // An asset dated after the year counts as acquired on its first day.
        const bool inYear = a.SYUTODATE && *a.SYUTODATE >= d.KISHU;
        // An asset acquired in the year opens at its cost, an older one at its opening book value.
        const std::int64_t opening = inYear ? a.SYUTOKIN : a.KISYUMISYOUKIN;
        // The year's total is the ordinary depreciation plus WARISYOUKIN; the closing book value
        // is the opening value less that total. For a 300000 yen asset bought in the year with
        // 50000 of ordinary depreciation and no extra, the total is 50000 and the closing value
        // 250000.
        const std::int64_t total = a.FUTUSYOUKIN + a.WARISYOUKIN;
        q.param("REC").setInt(a.REC);
        q.param("KANRI").setString(a.KANRI);
        q.param("MEISYOU").setString(a.MEISYOU);
        q.param("SURYO").setMoney(money(a.SURYO));
        if (a.GSHOUHOU) {
            q.param("GSHOUHOU").setInt(*a.GSHOUHOU);
        } else {
            q.param("GSHOUHOU").setNull();
        }
        setDateOrNull(q, "SYUTODATE", a.SYUTODATE);
        q.param("SYUTOKIN").setMoney(yen(a.SYUTOKIN));
        q.param("KISYUMISYOUKIN").setMoney(yen(a.KISYUMISYOUKIN));
        // A base the user did not type is stored as 0 with its input flag 0; the rate and the
        // revised cost follow the same rule.
        q.param("KISOKIN").setMoney(yen(a.inputBase.value_or(0)));
        q.param("ISINPKISOKIN").setInt(a.inputBase ? 1 : 0);
        q.param("TAIYOUYY").setInt(a.TAIYOUYY);
        q.param("SYOURITU").setMoney(money(a.inputRate.value_or(0)));
        q.param("ISINPSYOURITU").setInt(a.inputRate ? 1 : 0);
        q.param("JYOBAI").setInt(a.JYOBAI);
        setDateOrNull(q, "GENSYODATE", a.GENSYODATE);
        q.param("SYOUKIKANSTR").setInt(a.SYOUKIKANSTR);
        q.param("SYOUKIKANEND").setInt(a.SYOUKIKANEND);
        q.param("FUTUSYOUKIN").setMoney(yen(a.FUTUSYOUKIN));
        q.param("ISINPFUTU").setInt(a.inputDepreciation ? 1 : 0);
        q.param("WARISYOUKIN").setMoney(yen(a.WARISYOUKIN));
        q.param("SYOUKINKEI").setMoney(yen(total));
        q.param("MATUMISYOUKIN").setMoney(yen(opening - total));
        q.param("TEKIYO").setString(a.TEKIYO);
        q.param("ZANKA").setMoney(yen(a.ZANKAHOSYOUGAKU));
        // One value fills both JIGYOUWARIAI and JIGYOUWARIAI_NEW, since the statement binds
        // :WARIAI twice.
        q.param("WARIAI").setMoney(money(a.JIGYOUWARIAI));
        q.param("KAITEI").setMoney(yen(a.KAITEISYUTOKUKAGAKU));
        q.param("KAITEIINPUT").setMoney(yen(a.inputRevisedCost.value_or(0)));
        q.param("ISINPKAITEI").setInt(a.inputRevisedCost ? 1 : 0);
        q.param("TEIRITU250").setInt(a.TEIRITU250);
        q.param("TEIRITU200").setInt(a.TEIRITU200);
        q.param("CHOSEI").setMoney(yen(a.SYUTOKUKAGAKUCHOSEI));
        q.execute();
    }
    c.commit();
}

}  // namespace rendo
