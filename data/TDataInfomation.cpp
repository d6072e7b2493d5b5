#include "data/TDataInfomation.h"

#include "data/DbErrorReport.h"
#include "data/TDM.h"
#include "data/TOwnTransaction.h"
#include "data/TRegValue.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniFile.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

constexpr int kDynamicSqlError = 335544569;
constexpr const char* kReadFailed = "基本情報の取得に失敗しました。\n(iniファイル)";
constexpr const char* kBasicGroup = "基本設定";

int countRows(db::Database& database, db::Transaction& transaction, const char* sql) {
    db::Query q(database, transaction);
    q.setSql(sql);
    q.open();
    return q.field("RECCNT").asInt();
}

}  // namespace

std::string TDataInfomation::IniFilePath(std::string_view folder) {
    return platform::joinPath(folder,
                              platform::changeFileExt(frameworkSettings().DataFile, ".ini"));
}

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

void TDataInfomation::WriteIniFile(std::string_view folder, std::string_view section,
                                   const TDataInfomationRec& rec) const {
    if (m_serverMode != 0) {
        return;
    }
    const bool status = section.empty() || section == kStatusSection;
    const bool info = section.empty() || section == kInfoSection;
    platform::IniFile ini(IniFilePath(folder));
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
            put(kInfoSection, "VERSION1",
                TDM::DataVersionText(rec.VerMajor, rec.VerMinor1, rec.VerMinor2));
            put(kInfoSection, "VERSION2", rec.VERSION2);
            put(kInfoSection, "GASSANKBN", num(rec.GASSANKBN));
            put(kInfoSection, "USEMYNUMBER", num(rec.USEMYNUMBER));
        }
    });
}

}  // namespace rendo
