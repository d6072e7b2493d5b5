#pragma once

#include <array>
#include <string>

#include "depreciation/Date.h"
#include "depreciation/Money.h"
#include "depreciation/TAccYear.h"
#include "depreciation/TSystemAccount.h"

namespace rendo {

// The basic settings of the connected dataset, read from its single ACCDEF1
// row, a few other tables and its settings registry when the dataset is
// connected. The wizard, the export and the depreciation calculator read it.
// Texts are UTF-8; integers that the dataset keeps as switches stay integers.
struct TACCINF {
    // identity
    int GROUPID = 0;
    std::string ENTTEXT;  // name of the dataset in the data list
    std::string SERIAL;
    int TANTOU = 0;  // person in charge
    int GYOUSHU = 0;

    // kind
    int DATATYPE = 0;  // 1 法人, 2 個人, 3 医療法人
    std::string DataTypeName;
    int CODETYPE = 0;  // individuals: 1 一般, 2 不動産, 3 クリニック, 4 農業
    std::string CodeTypeName;
    bool IryouHoujin = false;  // medical corporation with code type 1

    // names and addresses
    std::string SCODE1, SCODE2;
    std::string SKANA;
    std::string SHOUGOU;  // trade name (会社名 / データ名)
    std::string POST, ADD1, ADD2, TEL;
    std::string AO_ADD1, AO_ADD2, AO_KANA, AO_SIMEI, AO_GYOUSHU, AO_YAGO, AO_KANYU, AO_TEL;
    std::string AO_SHOKUGYO1, AO_SHOKUGYO2;
    std::string MAIL;

    // periods
    Date zzKISHU = kNoDate;  // first day of the year before the previous one; unset: derived
    Date zKISHU = kNoDate;   // first day of the previous year; unset: derived
    int NENDO = 0;           // fiscal period number
    Date KISHU = kNoDate;    // first day of the fiscal year
    Date KIMATU = kNoDate;   // last day of the fiscal year
    Date KAISI = kNoDate;    // first day of the data
    int SIME = 0;            // closing day of the accounting month; 99 = month end
    int KAISINO = 0;         // month of the fiscal year in which the data starts, 1..12

    // Derived from the periods above (deriveAccPeriods).
    int KaisiSlot = 0;              // period slot (0-based) of KAISINO
    int KimatuPeriod = 0;           // period number of the year's last day
    int KaisiMonths = 0;            // accounting months from KISHU to KAISI
    int KimatuMonths = 0;           // accounting months from KISHU to KIMATU
    std::array<TAccYear, 3> Years;  // the current year, the previous one, the one before

    // era display
    int GENGOU_FLG = 0;
    int GENGOU_HOSEI = 0;
    std::string GENGOU_NAME;

    std::string YAKUMEI1, YAKUMEI2, YAKUMEI3;  // titles

    // consumption tax
    std::array<int, 5> OLD_TAX_RATE{};  // OLD_TAX_RATE1..5, rounded to whole numbers
    std::array<int, 5> NEW_TAX_RATE{};  // NEW_TAX_RATE1..5
    std::array<Date, 5> CHG_DAYS{kNoDate, kNoDate, kNoDate, kNoDate, kNoDate};
    int CALCU = 0;
    int TAXU_HASUU = 0;
    int TAXH_HASUU = 0;
    int TAXDEFUH = 0;
    int TAXKANNI = 0;
    int TAXJIGYOU = 0;

    // switches
    int GENKAPRINT = 0;
    int KANSA_LOCK = 0;
    Date KANSA_FIXDATE = kNoDate;
    Date KANSA_DATE = kNoDate;
    int TEGATADICSW = 0;
    int CASHFLOWSW = 0;
    int SDAI_HASUU1 = 0;  // rounding mode of depreciation amounts
    int SDAI_HASUU2 = 0;  // rounding mode of the 5 % limit of the old rules
    int CONVERT = 0;
    int SHOUHYOU = 0;
    int SITEN = 0;  // number of facilities
    int BUMON = 0;  // department switch
    int DATALOCK = 0;
    int GENKA_USE = 0;
    std::array<std::string, 6> GENKA_HWORD;  // GENKA_HWORD1..6 (6 only when the column exists)
    std::string FUMEI_KCODE;                 // user code of the suspense account
    std::string PASWORD;

    // columns of later data versions (defaults when the table lacks them)
    int KESSAN_KIKAN = 0;
    int CASHFLOW_KIKAN1 = 0;
    int CASHFLOW_KIKAN2 = 0;
    int SDAI_HASUU3 = 0;  // rounding mode of the business-use share
    std::string WEB_HOLDER;
    int KURIKOSI1 = 0;  // else TAXDEFUH
    int KURIKOSI2 = 0;  // else TAXDEFUH

    // from other tables
    std::array<std::string, 6> TotalNames;  // PLUSNAME of groups 5880, 5580, 5680, 5780, 5688, 5790
    TSystemAccount Genkin;                  // 現金
    TSystemAccount KaribaraiTax;            // 仮払消費税
    TSystemAccount KariukeTax;              // 仮受消費税
    TSystemAccount KurikosiRieki;   // 繰越利益剰余金 (前期繰越利益 for medical data)
    TSystemAccount Syokuchi;        // 諸口
    TSystemAccount UketoriTegata;   // 受取手形 (corporations)
    TSystemAccount WaribikiTegata;  // 割引手形 (corporations)
    TSystemAccount UragakiTegata;   // 裏書手形 (corporations)
    TSystemAccount JigyounusiKasi;  // 事業主貸 (individuals)
    TSystemAccount JigyounusiKari;  // 事業主借 (individuals)
    TSystemAccount Motoirekin;      // 元入金 (individuals)
    TSystemAccount Kyuuryou;        // 給料 (medical data)
    TSystemAccount Syouyo;          // 賞与 (medical data)
    TSystemAccount SyouyoHikiate;   // 賞与引当金繰入額 (medical data)
    TSystemAccount TaisyokuKyuufu;  // 退職給付費用 (medical data)
    int BumonCount = 0;             // departments (when BUMON is not 0)
    int VersionMajor = 0, VersionMinor1 = 0, VersionMinor2 = 0;  // data version

    // from the dataset's settings registry
    int KakoMeisai = 0;          // 過去明細取り込み
    int GassanKbn = 0;           // 合算データ区分
    int GassanCount = 0;         // 合算データ数
    int IkkatuZeinuki = 0;       // 一括税抜処理
    int KamokuKeta = 0;          // 科目コード桁数
    int HojoKeta = 0;            // 補助コード桁数
    int BumonKeta = 0;           // 部門コード桁数
    int Keika250Setting = 0;     // 減価償却設定 / 250%定率法で償却する経過措置
    int Keika200Setting = 0;     // 減価償却設定 / 200%定率法で償却する経過措置
    int PrintKikanKbn = 0;       // 印刷用期間使用区分
    Date PrintKISHU = kNoDate;   // 印刷用期間（期首）
    Date PrintKIMATU = kNoDate;  // 印刷用期間（期末）
    int KobetuGenkaKbn = 0;      // 個別原価使用区分
    std::string KobetuGenkaName = "個別原価";  // 個別原価別名
    int KobetuGenkaKeta = 0;                   // 個別原価コード桁数
    std::string SharpUse;                      // ＃USE
    std::string SharpKey;                      // ＃KEY (empty when it cannot be read)
    std::string SharpValue;                    // ＃VALUE (empty when it cannot be read)
    int CloudKbn = 0;                          // 通信設定 / クラウド区分
    std::string DataPassword;                  // データパスワード(V2), blanks stripped
};

// Fills the derived period values and the three-year block from SIME, KISHU,
// KIMATU, KAISI, KAISINO, zKISHU and zzKISHU. A previous year that the
// dataset does not record starts twelve months before the following year's
// first day and ends the day before it.
void deriveAccPeriods(TACCINF& accInf);

// The application-wide record of the connected dataset, filled when the
// dataset is connected.
TACCINF& accInf();
void resetAccInf();

}  // namespace rendo
