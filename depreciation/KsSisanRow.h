#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "depreciation/Date.h"
#include "depreciation/Money.h"

namespace rendo::db {
class Query;
}  // namespace rendo::db

namespace rendo {

// One row of the asset ledger KS_SISAN as the calculator reads it: every
// column of kKsSisanSelect, a NULL read as 0 (an empty text, an unset date).
// Columns the calculation does not use are kept so that the row is complete.
struct KsSisanRow {
    std::int32_t REC = 0;
    std::string SCODE;  // facility
    std::string KANRI;  // management number
    std::string KCODE, HCODE, BCODE;
    std::string MEISYOU;
    Money SURYO;
    std::int32_t JYOKYO = 0;
    std::int32_t GSKAHI = 0;
    std::int32_t GSHOUHOU = 0;
    std::int32_t GSSISANZEI = 0;
    Date SYUTODATE = kNoDate;
    std::int32_t SYUTOSWK = 0;
    std::string SIHAKCODE, SIHAHCODE;
    std::int32_t KOUNYUTAXCODE = 0;
    Money KOUNYUKIN;
    Money KOUNYUTAX;
    std::int32_t KOUNYUTAXCALCU = 0;
    std::int32_t ISINPKOUNYUTAX = 0;
    Money SYUTOKIN;
    std::int32_t ISINPSYUTOKIN = 0;
    Money KISYUMISYOUKIN;
    Money KISOKIN;
    std::int32_t ISINPKISOKIN = 0;
    std::int32_t TAIYOUYY = 0;
    Money SYOURITU;
    std::int32_t ISINPSYOURITU = 0;
    std::int32_t JYOBAI = 0;
    Date GENSYODATE = kNoDate;
    std::int32_t GENSYOSWK = 0;
    std::string SYUNYUKCODE, SYUNYUHCODE;
    std::int32_t BAIKYAKUTAXCODE = 0;
    Money BAIKYAKUKIN;
    Money BAIKYAKUTAX;
    std::int32_t BAIKYAKUTAXCALCU = 0;
    std::int32_t ISINPBAIKYAKUTAX = 0;
    std::int32_t SYOUKIKANSTR = 0;
    std::int32_t SYOUKIKANEND = 0;
    std::int32_t ISINPSYOUKIKAN = 0;
    Money FUTUSYOUKIN;
    std::int32_t ISINPFUTUSYOUKIN = 0;
    Money WARISYOUKIN;
    Money SYOUKINKEI;
    Money MATUMISYOUKIN;
    std::string TEKIYO;
    std::int32_t TRANSKBN = 0;
    Money ZANKAHOSYOUGAKU;
    Money JIGYOUWARIAI;  // JIGYOUWARIAI_NEW: business-use share in percent
    Money KAITEISYUTOKUKAGAKU;
    Money KAITEISYUTOKUKAGAKU_INPUT;
    std::int32_t ISINPKAITEISYUTOKUKAGAKU = 0;
    std::int32_t TEIRITU250 = 0;
    std::int32_t TEIRITU200 = 0;
    std::int32_t TAIYONENSU200 = 0;
    Money SYUTOKUKAGAKUCHOSEI;

    // The current row of a statement that selects the columns of
    // kKsSisanColumns in their order (std::logic_error otherwise).
    static KsSisanRow FromQuery(const db::Query& query);
};

// Every column of the row, in the order FromQuery reads them, and the table.
inline constexpr std::string_view kKsSisanColumns =
    "SELECT REC,SCODE,KANRI,KCODE,HCODE,BCODE,MEISYOU,SURYO,JYOKYO,GSKAHI,GSHOUHOU,GSSISANZEI,\n"
    "SYUTODATE,SYUTOSWK,SIHAKCODE,SIHAHCODE,KOUNYUTAXCODE,KOUNYUKIN,KOUNYUTAX,KOUNYUTAXCALCU,"
    "ISINPKOUNYUTAX,SYUTOKIN,ISINPSYUTOKIN,\n"
    "KISYUMISYOUKIN,KISOKIN,ISINPKISOKIN,TAIYOUYY,SYOURITU,ISINPSYOURITU,\n"
    "JYOBAI,GENSYODATE,GENSYOSWK,SYUNYUKCODE,SYUNYUHCODE,BAIKYAKUTAXCODE,BAIKYAKUKIN,"
    "BAIKYAKUTAX,BAIKYAKUTAXCALCU,ISINPBAIKYAKUTAX,\n"
    "SYOUKIKANSTR,SYOUKIKANEND,ISINPSYOUKIKAN,FUTUSYOUKIN,ISINPFUTUSYOUKIN,WARISYOUKIN,"
    "SYOUKINKEI,MATUMISYOUKIN,TEKIYO,TRANSKBN,ZANKAHOSYOUGAKU,JIGYOUWARIAI_NEW AS JIGYOUWARIAI,\n"
    "KAITEISYUTOKUKAGAKU,KAITEISYUTOKUKAGAKU_INPUT,ISINPKAITEISYUTOKUKAGAKU,TEIRITU250,"
    "TEIRITU200,TAIYONENSU200,SYUTOKUKAGAKUCHOSEI\n"
    "FROM KS_SISAN";
// The statement that reads one asset, parameter :REC.
inline const std::string kKsSisanSelect = std::string(kKsSisanColumns) + "\nWHERE REC=:REC";
// The whole ledger in the order of the settlement statement: by management
// number, then by record number.
inline const std::string kKsSisanLedger = std::string(kKsSisanColumns) + "\nORDER BY KANRI,REC";

}  // namespace rendo
