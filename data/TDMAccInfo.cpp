// The data module's reads of the connected dataset: its basic settings, the
// operator's right and usual facility, its version and small lookups.

#include <array>

#include "data/EDataModuleError.h"
#include "data/ReportedCall.h"
#include "data/TDM.h"
#include "data/TOwnTransaction.h"
#include "db/Query.h"
#include "depreciation/TACCINF.h"
#include "platform/Cp932.h"
#include "platform/FrameworkSettings.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

constexpr const char* kAccInfoFailed = "基本情報の取得に失敗しました。\n";
// A facility with its kind of business.
constexpr const char* kSisetuSelect =
    "SELECT SCODE,SNAME,MB_JIGYOU AS JIGYOKBN,XSTR FROM SISETUMST\n";
// Raised inside fnGetAccInfo when ACCDEF1 holds no row. Without that row no basic setting can be
// read, so the whole read fails.
constexpr const char* kNoAccDef1 = "基本設定(ACCDEF1)のレコードが見つかりませんでした。";
// Used by both name lookups for an unknown DATATYPE, and by GetCodeTypeName also for a corporation
// whose CODETYPE is not 1.
constexpr const char* kDataTypeRefused =
    "このプログラムでは、該当のデータタイプを処理することが出来ません。";
constexpr const char* kCodeTypeRefused =
    "このプログラムでは、該当のコードタイプを処理することが出来ません。";
// The failure message GetOpeDefSisetu reports. The cleared current facility stays in place then.
constexpr const char* kSisetuFailed = "通常使用するデータ（本・支店）の取得に失敗しました。";
constexpr const char* kDataRightFailed = "データを扱う権限の確認に失敗しました。";
constexpr const char* kMedicalWithoutSisetu =
    "このデータは医療法人データですが、施設管理がおこなわれていません。\n"
    "データが損傷している可能性があります。";
constexpr const char* kVersionFailed = "データベースのバージョンの取得に失敗しました。";
constexpr const char* kVersionRowDamaged =
    "データバージョンのレコードを読み取れません。データが破損している可能性があります。";
// Raised by CheckDataRight only when the operator was refused and OperatorTablesDamaged found a
// zeroed record. This turns a refusal into a reported failure.
constexpr const char* kOperatorTablesDamaged =
    "オペレータの権限のレコードを読み取れません。データが破損している可能性があります。";
constexpr const char* kTotalNameFailed = "集計名称の取得に失敗しました。";

// Group names of ACCREG rows read through ReadAccReg while the basic settings load.
constexpr const char* kBasicGroup = "基本設定";
constexpr const char* kDepreciationGroup = "減価償却設定";
constexpr const char* kCommunicationGroup = "通信設定";

// The total groups whose names TACCINF carries, in its order.
constexpr std::array<const char*, 6> kTotalGroups{"5880", "5580", "5680", "5780", "5688", "5790"};
// The name columns of ACCTOTALNAME, the only ones that may be formatted into SQL.
constexpr std::array<std::string_view, 3> kTotalNameColumns{"PLUSNAME", "MINUSNAME", "TOTALNAME"};

// Values of ACCDEF1.DATATYPE. They choose the kind name, the code-type rules and which system
// accounts fnGetAccInfo looks up.
constexpr int kCorporation = 1;
constexpr int kIndividual = 2;
constexpr int kMedicalCorporation = 3;

// Appends the offending value to a refusal message, e.g. ("…", "CodeType", 5) gives
// "…(CodeType=5)".
std::string withNumber(const char* message, const char* label, int value) {
    return std::string(message) + "(" + label + "=" + std::to_string(value) + ")";
}

// A tax rate kept as a fixed-point number, as the whole percent it is.
int wholeNumber(const db::QueryField& field) {
    // The value comes scaled by 10000, as the division shows. Adding half the scale before the
    // truncating division rounds half away from zero: 84999 gives 8, 85000 gives 9 and -85000
    // gives -9.
    const std::int64_t raw = field.asMoney();
    return static_cast<int>((raw + (raw >= 0 ? 5000 : -5000)) / 10000);
}

// Blanks around a password typed in either width do not count.
std::string stripBlanks(std::string text) {
    static const std::string kFullWidthBlank = "　";
    for (bool changed = true; changed;) {
        changed = false;
        const std::string trimmed = platform::trim(text);
        if (trimmed != text) {
            text = trimmed;
            changed = true;
        }
        if (platform::startsWith(text, kFullWidthBlank)) {
            text.erase(0, kFullWidthBlank.size());
            changed = true;
        }
        if (platform::endsWith(text, kFullWidthBlank)) {
            text.erase(text.size() - kFullWidthBlank.size());
            changed = true;
        }
    }
    return text;
}

}  // namespace

// Reads everything into a local TACCINF and assigns accInf() only after the commit. A throw
// anywhere, such as a missing ACCDEF1 row or an unknown data kind, is reported by ReportedCall and
// gives false, and the previously loaded settings stay unchanged. The transaction is owned so that
// every read below shares one transaction.
bool TDM::fnGetAccInfo() {
    TOwnTransaction own(m_transactionDAT);
    return ReportedCall("TDM.fnGetAccInfo", kAccInfoFailed, &own, TFailureEnd::Commit, false, [&] {
        own.begin();
        TACCINF a;
        {
            db::Query q(m_databaseDAT, m_transactionDAT);
            q.setSql("SELECT * FROM ACCDEF1");
            q.open();
            // Only the first row is read. An empty table raises instead of filling zeros.
            if (q.eof()) {
                throw EDataModuleError(kNoAccDef1);
            }
            const auto str = [&q](const char* name) { return q.field(name).asString(); };
            const auto num = [&q](const char* name) { return q.field(name).asInt(); };
            const auto date = [&q](const char* name) { return q.field(name).asDate(); };
            a.GROUPID = num("GROUPID");
            a.ENTTEXT = str("ENTTEXT");
            a.SERIAL = str("SERIAL");
            a.TANTOU = num("TANTOU");
            a.GYOUSHU = num("GYOUSHU");
            a.DATATYPE = num("DATATYPE");
            a.CODETYPE = num("CODETYPE");
            // Both name lookups throw for a kind this program cannot handle, which aborts the
            // whole read before any other setting is taken.
            a.DataTypeName = GetDataTypeName(a.DATATYPE);
            a.CodeTypeName = GetCodeTypeName(a.DATATYPE, a.CODETYPE, false);
            a.SCODE1 = str("SCODE1");
            a.SCODE2 = str("SCODE2");
            a.SKANA = str("SKANA");
            a.SHOUGOU = str("SHOUGOU");
            a.POST = str("POST");
            a.ADD1 = str("ADD1");
            a.ADD2 = str("ADD2");
            a.TEL = str("TEL");
            a.AO_ADD1 = str("AO_ADD1");
            a.AO_ADD2 = str("AO_ADD2");
            a.AO_KANA = str("AO_KANA");
            a.AO_SIMEI = str("AO_SIMEI");
            a.AO_GYOUSHU = str("AO_GYOUSHU");
            a.AO_YAGO = str("AO_YAGO");
            a.AO_KANYU = str("AO_KANYU");
            a.AO_TEL = str("AO_TEL");
            a.AO_SHOKUGYO1 = str("AO_SHOKUGYO1");
            a.AO_SHOKUGYO2 = str("AO_SHOKUGYO2");
            a.MAIL = str("MAIL");
            a.zzKISHU = date("ZZKISHU");
            a.zKISHU = date("ZKISHU");
            a.NENDO = num("NENDO");
            a.KISHU = date("KISHU");
            a.KIMATU = date("KIMATU");
            a.KAISI = date("KAISI");
            a.SIME = num("SIME");
            a.KAISINO = num("KAISINO");
            a.GENGOU_FLG = num("GENGOU_FLG");
            a.GENGOU_HOSEI = num("GENGOU_HOSEI");
            a.GENGOU_NAME = str("GENGOU_NAME");
            a.YAKUMEI1 = str("YAKUMEI1");
            a.YAKUMEI2 = str("YAKUMEI2");
            a.YAKUMEI3 = str("YAKUMEI3");
            // Columns 1 to 5 exist in every data version. The sixth GENKA_HWORD comes from an
            // optional column below.
            for (int i = 0; i < 5; ++i) {
                const std::string n = std::to_string(i + 1);
                a.OLD_TAX_RATE[i] = wholeNumber(q.field("OLD_TAX_RATE" + n));
                a.NEW_TAX_RATE[i] = wholeNumber(q.field("NEW_TAX_RATE" + n));
                a.CHG_DAYS[i] = q.field("CHG_DAYS" + n).asDate();
                a.GENKA_HWORD[i] = q.field("GENKA_HWORD" + n).asString();
            }
            a.CALCU = num("CALCU");
            a.TAXU_HASUU = num("TAXU_HASUU");
            a.TAXH_HASUU = num("TAXH_HASUU");
            a.TAXDEFUH = num("TAXDEFUH");
            a.TAXKANNI = num("TAXKANNI");
            a.TAXJIGYOU = num("TAXJIGYOU");
            a.GENKAPRINT = num("GENKAPRINT");
            a.KANSA_LOCK = num("KANSA_LOCK");
            a.KANSA_FIXDATE = date("KANSA_FIXDATE");
            a.KANSA_DATE = date("KANSA_DATE");
            a.TEGATADICSW = num("TEGATADICSW");
            a.CASHFLOWSW = num("CASHFLOWSW");
            a.SDAI_HASUU1 = num("SDAI_HASUU1");
            a.SDAI_HASUU2 = num("SDAI_HASUU2");
            a.CONVERT = num("CONVERT");
            a.SHOUHYOU = num("SHOUHYOU");
            a.SITEN = num("SITEN");
            a.BUMON = num("BUMON");
            a.DATALOCK = num("DATALOCK");
            a.GENKA_USE = num("GENKA_USE");
            a.FUMEI_KCODE = str("FUMEI_KCODE");
            a.PASWORD = str("PASWORD");
            // Columns of later data versions: an older dataset lacks them, and
            // the row read above already tells which ones it has.
            const auto optional = [&q](const char* column) { return q.hasField(column); };
            a.KESSAN_KIKAN = optional("KESSAN_KIKAN") ? num("KESSAN_KIKAN") : 0;
            a.CASHFLOW_KIKAN1 = optional("CASHFLOW_KIKAN1") ? num("CASHFLOW_KIKAN1") : 0;
            a.CASHFLOW_KIKAN2 = optional("CASHFLOW_KIKAN2") ? num("CASHFLOW_KIKAN2") : 0;
            a.SDAI_HASUU3 = optional("SDAI_HASUU3") ? num("SDAI_HASUU3") : 0;
            a.GENKA_HWORD[5] = optional("GENKA_HWORD6") ? str("GENKA_HWORD6") : "";
            a.WEB_HOLDER = optional("WEB_HOLDER") ? str("WEB_HOLDER") : "";
            // Without their own columns, both carry-over settings fall back to the TAXDEFUH value
            // just read.
            a.KURIKOSI1 = optional("KURIKOSI1") ? num("KURIKOSI1") : a.TAXDEFUH;
            a.KURIKOSI2 = optional("KURIKOSI2") ? num("KURIKOSI2") : a.TAXDEFUH;
        }

        // Six lookups with the same column keep one prepared statement in fnGetAccTotalName. The
        // index i matches the TotalNames slot to the group order of kTotalGroups.
        for (std::size_t i = 0; i < kTotalGroups.size(); ++i) {
            a.TotalNames[i] = fnGetAccTotalName(kTotalGroups[i], "PLUSNAME");
        }
        a.IryouHoujin = IsIryouHoujinData(a.DATATYPE, a.CODETYPE);

        // The accounts that the framework addresses by name; those of other
        // kinds of data stay empty.
        a.Genkin = SetSystemCode("現金");
        a.KaribaraiTax = SetSystemCode("仮払消費税");
        a.KariukeTax = SetSystemCode("仮受消費税");
        // Medical-corporation data name their retained-earnings account differently from the other
        // kinds.
        a.KurikosiRieki = SetSystemCode(a.IryouHoujin ? "前期繰越利益" : "繰越利益剰余金");
        a.Syokuchi = SetSystemCode("諸口");
        if (a.DATATYPE == kCorporation) {
            a.UketoriTegata = SetSystemCode("受取手形");
            a.WaribikiTegata = SetSystemCode("割引手形");
            a.UragakiTegata = SetSystemCode("裏書手形");
        }
        if (a.DATATYPE == kIndividual) {
            a.JigyounusiKasi = SetSystemCode("事業主貸");
            a.JigyounusiKari = SetSystemCode("事業主借");
            a.Motoirekin = SetSystemCode("元入金");
        }
        if (a.IryouHoujin) {
            a.Kyuuryou = SetSystemCode("給料");
            a.Syouyo = SetSystemCode("賞与");
            a.SyouyoHikiate = SetSystemCode("賞与引当金繰入額");
            a.TaisyokuKyuufu = SetSystemCode("退職給付費用");
        }
        {
            // Replaces the stored account code in FUMEI_KCODE with that account's user code from
            // KAMOKUMST.
            db::Query q(m_databaseDAT, m_transactionDAT);
            q.setSql("SELECT USERCODE FROM KAMOKUMST WHERE KCODE=:KCODE");
            q.param("KCODE").setString(a.FUMEI_KCODE);
            q.open();
            // An account code without an account has no user code.
            a.FUMEI_KCODE = q.field("USERCODE").asString();
        }

        deriveAccPeriods(a);

        // Every integer setting defaults to "0" when its ACCREG row is absent. Read failures raise
        // and abort the whole read.
        const auto integer = [this](const char* group, const char* item) {
            return ReadAccReg(group, item, kRegInteger, "0").asInt();
        };
        a.KakoMeisai = integer(kBasicGroup, "過去明細取り込み");
        // Only this item tolerates a failure: any exception while reading it gives 0 rather than
        // failing fnGetAccInfo.
        try {
            a.GassanKbn = integer(kBasicGroup, "合算データ区分");
        } catch (const std::exception&) {
            a.GassanKbn = 0;  // a dataset without consolidation settings is an ordinary one
        }
        a.GassanCount = integer(kBasicGroup, "合算データ数");
        a.IkkatuZeinuki = integer(kBasicGroup, "一括税抜処理");
        a.KamokuKeta = integer(kBasicGroup, "科目コード桁数");
        a.HojoKeta = integer(kBasicGroup, "補助コード桁数");
        a.BumonKeta = integer(kBasicGroup, "部門コード桁数");
        a.Keika250Setting = integer(kDepreciationGroup, "250%定率法で償却する経過措置");
        a.Keika200Setting = integer(kDepreciationGroup, "200%定率法で償却する経過措置");
        a.PrintKikanKbn = integer(kBasicGroup, "印刷用期間使用区分");
        a.PrintKISHU = ReadAccReg(kBasicGroup, "印刷用期間（期首）", kRegDate, "").asDate();
        a.PrintKIMATU = ReadAccReg(kBasicGroup, "印刷用期間（期末）", kRegDate, "").asDate();
        a.KobetuGenkaKbn = integer(kBasicGroup, "個別原価使用区分");
        a.KobetuGenkaName =
            ReadAccReg(kBasicGroup, "個別原価別名", kRegText, "個別原価").asString();
        a.KobetuGenkaKeta = integer(kBasicGroup, "個別原価コード桁数");
        // Kept as the text of the integer, e.g. 1 becomes "1".
        a.SharpUse = std::to_string(integer(kBasicGroup, "＃USE"));
        // Kept scrambled by the accounting product, which alone can read them:
        // the rows are read (and so exist) but their values count as empty.
        ReadAccReg(kBasicGroup, "＃KEY", kRegText, "");
        ReadAccReg(kBasicGroup, "＃VALUE", kRegText, "");
        a.SharpKey.clear();
        a.SharpValue.clear();
        a.CloudKbn = integer(kCommunicationGroup, "クラウド区分");

        // Facilities of BUMONMST are counted only when departments are switched on. The empty code
        // is not counted.
        if (a.BUMON != 0) {
            db::Query q(m_databaseDAT, m_transactionDAT);
            q.setSql("SELECT COUNT(BCODE) AS RECCNT FROM BUMONMST\nWHERE BCODE<>''");
            q.open();
            a.BumonCount = q.field("RECCNT").asInt();
        }
        {
            // Takes the highest version row by the descending order, reading the first row only.
            // ReadDataBaseVer reads row 1 instead.
            db::Query q(m_databaseDAT, m_transactionDAT);
            q.setSql(
                "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION\n"
                "ORDER BY MAJOR DESC,MINOR1 DESC,MINOR2 DESC");
            q.open();
            a.VersionMajor = q.field("MAJOR").asInt();
            a.VersionMinor1 = q.field("MINOR1").asInt();
            a.VersionMinor2 = q.field("MINOR2").asInt();
        }
        // In the same transaction as the other settings: one transaction
        // fewer to start and commit, each a round trip on a server.
        if (a.VersionMajor > 6) {
            // Enciphered by the accounting product; this program cannot read it.
            ReadAccReg(kBasicGroup, "データパスワードV2", kRegText, "");
            a.DataPassword.clear();
        } else {
            a.DataPassword =
                stripBlanks(ReadAccReg(kBasicGroup, "データパスワード", kRegText, "").asString());
        }
        // Committed before accInf() changes, so the settings are published only when all reads
        // succeeded.
        own.commit();

        accInf() = std::move(a);
        // For example, version 10, 2, 3 becomes "10.2.3", the text dataVersionText() then returns.
        m_dataVersion =
            DataVersionText(accInf().VersionMajor, accInf().VersionMinor1, accInf().VersionMinor2);
        return true;
    });
}

// Maps 1, 2 and 3 to their names. Any other value throws, e.g. 4 gives the refusal message
// followed by "(DataType=4)".
std::string TDM::GetDataTypeName(int dataType) {
    switch (dataType) {
        case kCorporation:
            return "法人";
        case kIndividual:
            return "個人";
        case kMedicalCorporation:
            return "医療法人";
        default:
            throw EDataModuleError(withNumber(kDataTypeRefused, "DataType", dataType));
    }
}

// A corporation or medical corporation accepts only code type 1 and has no code-type name. An
// individual accepts 1 to 4, indexing kNames. With join, the kind name is prefixed: (2, 2, true)
// gives "個人／不動産", while (1, 1, true) gives "法人" without a separator.
std::string TDM::GetCodeTypeName(int dataType, int codeType, bool join) {
    std::string name;
    switch (dataType) {
        case kCorporation:
            if (codeType != 1) {
                throw EDataModuleError(withNumber(kDataTypeRefused, "CodeType", codeType));
            }
            break;
        case kMedicalCorporation:
            if (codeType != 1) {
                throw EDataModuleError(withNumber(kCodeTypeRefused, "CodeType", codeType));
            }
            break;
        case kIndividual: {
            static constexpr std::array<const char*, 4> kNames{"一般", "不動産", "クリニック",
                                                               "農業"};
            if (codeType < 1 || codeType > 4) {
                throw EDataModuleError(withNumber(kCodeTypeRefused, "CodeType", codeType));
            }
            name = kNames[static_cast<std::size_t>(codeType - 1)];
            break;
        }
        default:
            throw EDataModuleError(withNumber(kDataTypeRefused, "DataType", dataType));
    }
    if (!join) {
        return name;
    }
    return GetDataTypeName(dataType) + (name.empty() ? "" : "／" + name);
}

// True only for the medical kind with code type 1. GetCodeTypeName refuses every other code type
// for that kind.
bool TDM::IsIryouHoujinData(int dataType, int codeType) {
    return dataType == kMedicalCorporation && codeType == 1;
}

// An all-data user is granted without touching the database. Otherwise a database failure gives
// Failed, and a refusal is double-checked against damaged operator tables so that lost records are
// not mistaken for a missing licence.
TDM::TDataRight TDM::CheckDataRight() {
    if (IsAllDataUser()) {
        return TDataRight::Granted;
    }
    return ReportedUnit(m_databaseDAT, m_transactionDAT, "TDM.fnCheckDataRight", kDataRightFailed,
                        TDataRight::Failed, [&](db::Query&) {
                            const bool granted = OperatorLicensed(m_databaseDAT, m_transactionDAT);
                            if (!granted && OperatorTablesDamaged()) {
                                throw EDataModuleError(kOperatorTablesDamaged);
                            }
                            return granted ? TDataRight::Granted : TDataRight::Refused;
                        });
}

bool TDM::OperatorLicensed(db::Database& dataset, db::Transaction& transaction) {
    // Read without the indexes: a damaged index page answers "no rows"
    // without an error, which would refuse the operator a dataset they may
    // use. The tables hold a few rows per operator.
    db::Query q(dataset, transaction);
    // The PLAN clause forces natural scans of both tables. Any single joined row with a licence
    // grants the right.
    q.setSql(
        "SELECT OD.OPCODE,OD.SCODE FROM OPDEFSISETU OD\n"
        "INNER JOIN OPLICENSE OL ON (OD.OPCODE=OL.OPCODE)\n"
        "WHERE OD.OPCODE=:OPCODE\n"
        "PLAN JOIN (OD NATURAL, OL NATURAL)");
    // The operator is the logged-on one from the framework settings, not a parameter of this
    // method.
    q.param("OPCODE").setInt(frameworkSettings().Sys.OperatorCode);
    q.open();
    return !q.eof();
}

bool TDM::OperatorTablesDamaged() {
    // A record whose bytes were lost (a zeroed block of the file) reads as
    // zeros without an error: an operator code 0, which no operator has.
    db::Query q(m_databaseDAT, m_transactionDAT);
    // RDB$DATABASE has exactly one row, so the query returns one row when either table holds an
    // OPCODE that is null, zero or negative, and none otherwise.
    q.setSql(
        "SELECT 1 FROM RDB$DATABASE\n"
        "WHERE EXISTS (SELECT 1 FROM OPDEFSISETU WHERE COALESCE(OPCODE,0)<=0)\n"
        "OR EXISTS (SELECT 1 FROM OPLICENSE WHERE COALESCE(OPCODE,0)<=0)");
    q.open();
    return !q.eof();
}

std::string TDM::GetXstrValue(std::string_view xstr, std::string_view key) {
    // A missing key gives "". For example, XSTR "COLOR=255" with key "color" gives "255".
    return platform::valueOfLine(platform::splitLines(xstr), key).value_or("");
}

// Returns the chosen facility's name, or "" when none is found or on a reported failure. Its code,
// business kind and colour become the current facility.
std::string TDM::GetOpeDefSisetu() {
    // An operator without a facility has no current one, rather than the
    // facility of the dataset opened before.
    m_sisetuCode.clear();
    // The colour starts at the default, so a failed read still leaves a usable colour.
    m_jigyoKbn = 0;
    m_sisetuColor = kDefaultSisetuColor;
    return ReportedUnit(
        m_databaseDAT, m_transactionDAT, "TDM.GetOpeDefSisetu", kSisetuFailed, std::string(),
        [&](db::Query& q) {
            const TACCINF& a = accInf();
            const bool medical = a.IryouHoujin;
            const bool allData = IsAllDataUser();
            // An all-data user of ordinary data gets the lowest non-empty facility code when
            // facility management (SITEN) is on. Otherwise one pseudo facility is used, with the
            // code ' ', the trade name from ACCDEF1 and an XSTR of 0 that carries no colour.
            if (allData && !medical) {
                q.setSql(a.SITEN != 0
                             ? "SELECT SCODE,SNAME,1 AS JIGYOKBN,XSTR FROM SISETUMST\n"
                               "WHERE SCODE=(SELECT MIN(SCODE) FROM SISETUMST WHERE SCODE<>'')"
                             : "SELECT ' ' AS SCODE,SHOUGOU AS SNAME,1 AS JIGYOKBN,0 AS XSTR "
                               "FROM ACCDEF1");
            } else if (allData) {
                // Medical data must have facility management. An all-data user then gets the
                // lowest code that is neither empty nor the head facility '00'.
                if (a.SITEN == 0) {
                    throw EDataModuleError(kMedicalWithoutSisetu);
                }
                q.setSql(std::string(kSisetuSelect) +
                         "WHERE SCODE=(SELECT MIN(SCODE) FROM SISETUMST WHERE (SCODE<>'') AND "
                         "(SCODE<>'00'))");
            } else {
                // Other operators get the facilities assigned to them. Only medical data take the
                // business kind from SISETUMST, and the others count as kind 1.
                q.setSql(std::string(medical ? "SELECT O.SCODE,S.SNAME,S.MB_JIGYOU AS JIGYOKBN,"
                                               "S.XSTR FROM OPDEFSISETU O\n"
                                             : "SELECT O.SCODE,S.SNAME,1 AS JIGYOKBN,S.XSTR FROM "
                                               "OPDEFSISETU O\n") +
                         "INNER JOIN SISETUMST S ON (O.SCODE=S.SCODE)\n"
                         "WHERE OPCODE=:OPCODE");
                q.param("OPCODE").setInt(frameworkSettings().Sys.OperatorCode);
            }
            std::string name;
            bool found = false;
            // Walks every row, so with several facilities the last row read wins. An empty code is
            // kept as " " so that the current facility still counts as set.
            const auto take = [&] {
                for (q.open(); !q.eof(); q.next()) {
                    found = true;
                    const std::string code = q.field("SCODE").asString();
                    m_sisetuCode = code.empty() ? " " : code;
                    m_jigyoKbn = q.field("JIGYOKBN").asInt();
                    const auto color =
                        platform::parseInteger(GetXstrValue(q.field("XSTR").asString(), "COLOR"));
                    const long long value = color.value_or(0);
                    // A missing, non-numeric, zero or negative COLOR gives the default. For
                    // example, "COLOR=255" gives 255, while "COLOR=0" gives 16756608.
                    m_sisetuColor = value <= 0 ? kDefaultSisetuColor : static_cast<int>(value);
                    name = q.field("SNAME").asString();
                }
            };
            take();
            // When no facility was found, medical data fall back to the head facility with the
            // code 00.
            if (!found && medical) {
                // Medical data keep their head facility under the code 00.
                q.setSql(std::string(kSisetuSelect) + "WHERE SCODE='00'");
                take();
            }
            return name;
        });
}

// A reported failure and a dataset without a version row both give "0.0.0", so callers cannot tell
// them apart. ReadDataBaseVer keeps them distinct.
std::string TDM::fnGetDataBaseVer() {
    return ReadDataBaseVer().value_or("0.0.0");
}

std::optional<std::string> TDM::ReadDataBaseVer() {
    return ReportedUnit(
        m_databaseDAT, m_transactionDAT, "TDM.fnGetDataBaseVer", kVersionFailed,
        std::optional<std::string>(), [&](db::Query& q) -> std::optional<std::string> {
            // Without the index, as for the operator's right: one row.
            q.setSql(
                "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION WHERE REC=1\n"
                "PLAN (ACCVERSION NATURAL)");
            q.open();
            // "0.0.0" covers both a missing row 1 and a row read as zeros. The check below
            // separates a missing row from damage.
            std::string version = "0.0.0";
            if (!q.eof()) {
                version = DataVersionText(q.field("MAJOR").asInt(), q.field("MINOR1").asInt(),
                                          q.field("MINOR2").asInt());
            }
            q.close();
            if (version == "0.0.0") {
                // A record whose bytes were lost (a zeroed block of the file)
                // reads as zeros without an error: a row 0, which the table
                // never has. Then row 1 may be the one lost: the database is
                // damaged, not old.
                q.setSql("SELECT COUNT(*) AS N FROM ACCVERSION WHERE COALESCE(REC,0)<=0");
                q.open();
                // Any row with a null, zero or negative REC means a zeroed record exists. The
                // throw is reported by ReportedUnit and gives nullopt.
                const bool lost = !q.eof() && q.field("N").asInt() > 0;
                q.close();
                if (lost) {
                    throw EDataModuleError(kVersionRowDamaged);
                }
            }
            // Updated only on success, so dataVersionText() keeps its old value after a failed
            // read.
            m_dataVersion = version;
            return version;
        });
}

std::string TDM::DataVersionText(int major, int minor1, int minor2) {
    return std::to_string(major) + "." + std::to_string(minor1) + "." + std::to_string(minor2);
}

std::string TDM::fnGetAccTotalName(std::string_view group, std::string_view column) {
    return ReportedUnit(m_databaseDAT, m_transactionDAT, "TDM.fnGetAccTotalName", kTotalNameFailed,
                        std::string(), [&](db::Query&) {
                            // The column is upper-cased and checked against the list before it is
                            // concatenated into the SQL, so "plusname" is accepted while any other
                            // text never reaches the statement.
                            const std::string name = platform::toUpperAscii(column);
                            if (std::find(kTotalNameColumns.begin(), kTotalNameColumns.end(),
                                          name) == kTotalNameColumns.end()) {
                                throw std::invalid_argument("ACCTOTALNAME has no name column \"" +
                                                            std::string(column) + "\"");
                            }
                            // The same text keeps its prepared statement: the six totals read
                            // while a dataset opens cost one preparation.
                            db::Query& q = m_totalNameRead;
                            // Uses the member statement rather than the q that ReportedUnit
                            // passes. Changing the column changes the text, so the statement is
                            // prepared again then.
                            q.setSql("SELECT " + name + " FROM ACCTOTALNAME\nWHERE KGROUP=:KGROUP");
                            q.param("KGROUP").setString(group);
                            std::string total;
                            // With several rows for a group the last one wins, and with none the
                            // name is "".
                            for (q.open(); !q.eof(); q.next()) {
                                total = q.field(name).asString();
                            }
                            q.close();
                            return total;
                        });
}

bool TDM::fnExistence_Table(std::string_view table) {
    // Raises to the caller instead of reporting. True when the table has at least one column row
    // in the metadata, with the name compared as given.
    return InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query& q) {
        q.setSql(
            "SELECT Count(*) AS RECCNT FROM RDB$RELATION_FIELDS WHERE "
            "RDB$RELATION_NAME=:Table_NAME");
        q.param("Table_NAME").setString(table);
        q.open();
        const bool exists = q.field("RECCNT").asInt() > 0;
        q.close();
        return exists;
    });
}

bool TDM::fnExistence_Field(std::string_view table, std::string_view field) {
    return InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query& q) {
        // Same as fnExistence_Table, narrowed to one column. Both names must match the metadata as
        // stored.
        q.setSql(
            "SELECT count(*) AS RECCNT FROM RDB$RELATION_FIELDS WHERE "
            "(RDB$RELATION_NAME=:TABLE_NAME) "
            "AND (RDB$FIELD_NAME=:FIELD_NAME )");
        q.param("TABLE_NAME").setString(table);
        q.param("FIELD_NAME").setString(field);
        q.open();
        const bool exists = q.field("RECCNT").asInt() > 0;
        q.close();
        return exists;
    });
}

TSystemAccount TDM::SetSystemCode(std::string_view accountName) {
    return InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query&) {
        // The same text keeps its prepared statement.
        db::Query& q = m_systemCodeRead;
        // Joins ACCDEF2 to KAMOKUMST, so the account must exist in both tables. Only the first
        // row's code and user code are taken.
        q.setSql(
            "SELECT A.KCODE,K.USERCODE FROM ACCDEF2 A\n"
            "INNER JOIN KAMOKUMST K ON (A.KCODE=K.KCODE)\n"
            "WHERE A.KNAME=:NAME");
        q.param("NAME").setString(accountName);
        q.open();
        TSystemAccount account{q.field("KCODE").asString(), q.field("USERCODE").asString()};
        q.close();
        return account;
    });
}

int TDM::GetYukouSiwakeCount(std::string_view scode) {
    return InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query& q) {
        // An empty code sums the stored journal counters of all facilities, while a non-empty code
        // reads that facility's counter.
        if (scode.empty()) {
            q.setSql("SELECT SUM(SIWAKECOUNT) AS SWKCNT FROM SISETUMST");
        } else {
            q.setSql("SELECT SIWAKECOUNT AS SWKCNT FROM SISETUMST\nWHERE (SCODE=:SCODE)");
            q.param("SCODE").setString(scode);
        }
        q.open();
        const int count = q.field("SWKCNT").asInt();
        q.close();
        return count;
    });
}

int TDM::GetUpDelSiwakeCount(std::string_view scode) {
    return InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query& q) {
        // Counts the journal rows flagged 1 or 2 in DELFLG with TAISHAKU 1. The facility condition
        // and its parameter are added together, only for a non-empty code.
        std::string sql =
            "SELECT COUNT(REC) AS SWKCNT FROM SIWAKE\nWHERE (DELFLG IN (1,2) AND TAISHAKU=1)";
        if (!scode.empty()) {
            sql += " AND (SCODE=:SCODE)";
        }
        q.setSql(sql);
        if (!scode.empty()) {
            q.param("SCODE").setString(scode);
        }
        q.open();
        const int count = q.field("SWKCNT").asInt();
        q.close();
        return count;
    });
}

int TDM::GetSiwakeCount(std::string_view scode) {
    // Runs two separate lookups, each joining the caller's transaction or starting its own.
    return GetYukouSiwakeCount(scode) + GetUpDelSiwakeCount(scode);
}

// Opens the folder's dataset without recording use, updates row 1 of ACCDEF1 and always closes it
// again, even after a failed update. A failed connection returns false without an update, and
// storedName is written only when the update succeeded.
bool TDM::UpdateDataInfomation(std::string_view folder, std::string_view listName, int updateLock,
                               std::string* storedName) {
    const auto& settings = frameworkSettings();
    if (!fnAccDatConnected(settings.Sys.DbHostName, folder, false)) {
        return false;
    }
    bool done = false;
    {
        done = ReportedUnit(
            m_databaseDAT, m_transactionDAT, "TDM.UpdateDataInfomation",
            "データ情報の更新に失敗しました。", false, [&](db::Query& q) {
                std::string name(listName);
                // A blank list name keeps the dataset's current ENTTEXT, which then still passes
                // through the cut and trim below.
                if (platform::trim(name).empty()) {
                    db::Query current(m_databaseDAT, m_transactionDAT);
                    current.setSql("SELECT ENTTEXT FROM ACCDEF1 WHERE REC=1");
                    current.open();
                    name = current.eof() ? std::string() : current.field(0u).asString();
                    current.close();
                }
                // The column holds 40 bytes of code page 932; a character cut in
                // half becomes a blank, which the trim then drops.
                name = platform::trim(platform::cp932Truncate(name, 40));
                // Leading full-width blanks are stripped one at a time, trimming again after each,
                // so mixed leading blanks are all removed.
                while (platform::startsWith(name, "　")) {
                    name = platform::trim(name.substr(std::string_view("　").size()));
                }
                q.setSql("UPDATE ACCDEF1 SET ENTTEXT=:ENTTEXT,DATALOCK=:DATALOCK\nWHERE REC=1");
                q.param("ENTTEXT").setString(name);
                q.param("DATALOCK").setInt(updateLock);
                q.execute();
                if (storedName != nullptr) {
                    *storedName = name;
                }
                return true;
            });
    }
    // Closed without writing the information file or the data-list row. Callers update those
    // themselves from storedName.
    fnAccDatClose(folder, false, false);
    return done;
}

}  // namespace rendo
