#include "depreciation/LedgerRowCheck.h"

#include <cstdint>
#include <string>

#include "depreciation/EAssetError.h"
#include "depreciation/RateTable.h"

namespace rendo {

namespace {

using namespace std::chrono_literals;

// The first day of the first era of the calendar; no asset is older.
constexpr Date kFirstEra = 1868y / 1 / 1;

enum Method {
    kStraightLine = 1,
    kDecliningBalance = 2,
    kEqualYearly = 3,
    kLumpSum = 4,
    kLeaseTerm = 6,
};
// The first life of the rate table with rates: lives 0 and 1 have none.
constexpr int kFirstRatedLife = 2;

bool soundMonths(std::int32_t first, std::int32_t last) {
    return 1 <= first && first <= last && last <= 12;
}

// The stored value as the user typed it: "-1500", "33.3", "1000".
std::string moneyText(Money value) {
    const std::int64_t raw = value.raw();
    const std::uint64_t magnitude =
        raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    std::string text = (raw < 0 ? "-" : "") + std::to_string(magnitude / Money::kScale);
    std::string fraction = std::to_string(magnitude % Money::kScale + Money::kScale).substr(1);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    return fraction.empty() ? text : text + "." + fraction;
}

[[noreturn]] void refuse(const KsSisanRow& row, const std::string& what) {
    throw EAssetError("資産の" + what + "が正しくないため、減価償却費を計算できません。",
                      row.MEISYOU);
}

void checkNotNegative(const KsSisanRow& row, Money value, const char* label) {
    if (value < Money{}) {
        refuse(row, std::string(label) + "（" + moneyText(value) + "）");
    }
}

void checkDate(const KsSisanRow& row, Date date, const char* label) {
    if (isDateSet(date) && date < kFirstEra) {
        refuse(row, std::string(label) + "（" + isoText(date) + "）");
    }
}

// What the rules cannot depreciate, whatever its figures: a method they do
// not know, or a method that reads the life without a life that has a rate
// or an amount (a straight-line or declining-balance rate is looked up by the
// life, unless typed in; equal yearly amounts and the lease term divide by
// it). Empty when the rules give the asset its depreciation.
std::string withoutDepreciationRule(const KsSisanRow& row) {
    if (row.ISINPFUTUSYOUKIN != 0) {
        return {};  // the typed-in depreciation stands
    }
    const int method = row.GSHOUHOU;
    if (method < kStraightLine || method > kLeaseTerm) {
        return "償却方法（" + (method == 0 ? std::string("未設定") : std::to_string(method)) + "）";
    }
    const int life = row.TAIYOUYY;
    const bool byRate = (method == kStraightLine || method == kDecliningBalance) &&
                        row.ISINPSYOURITU == 0 &&
                        (life < kFirstRatedLife || life > RateTable::kMaxLife);
    const bool byLife = (method == kEqualYearly || method == kLeaseTerm) && life == 0;
    return byRate || byLife ? "耐用年数（" + std::to_string(life) + "）" : std::string();
}

}  // namespace

bool MonthsEnterComputation(const KsSisanRow& row) {
    switch (row.GSHOUHOU) {
        case kStraightLine:
        case kDecliningBalance:
        case kEqualYearly:
        case kLumpSum:
        case kLeaseTerm:
            return row.ISINPFUTUSYOUKIN == 0;
        default:
            return false;
    }
}

int LedgerMonthCount(std::int32_t first, std::int32_t last) {
    return soundMonths(first, last) ? last - first + 1 : 0;
}

void CheckLedgerRow(const KsSisanRow& row) {
    // 0 to 0 is the column's default: no month of depreciation in the year
    // (an asset fully depreciated, say), which the figures then have to show.
    const bool noMonths = row.SYOUKIKANSTR == 0 && row.SYOUKIKANEND == 0;
    if (MonthsEnterComputation(row) && !noMonths &&
        !soundMonths(row.SYOUKIKANSTR, row.SYOUKIKANEND)) {
        refuse(row, "償却期間（" + std::to_string(row.SYOUKIKANSTR) + "月～" +
                        std::to_string(row.SYOUKIKANEND) + "月）");
    }
    if (row.JIGYOUWARIAI < Money{} || row.JIGYOUWARIAI > Money::fromYen(100)) {
        refuse(row, "事業専用割合（" + moneyText(row.JIGYOUWARIAI) + "%）");
    }
    if (row.TAIYOUYY < 0) {
        refuse(row, "耐用年数（" + std::to_string(row.TAIYOUYY) + "）");
    }
    checkNotNegative(row, row.SURYO, "数量");
    checkNotNegative(row, row.SYUTOKIN, "取得価額");
    checkNotNegative(row, row.KISYUMISYOUKIN, "期首帳簿価額");
    checkNotNegative(row, row.ZANKAHOSYOUGAKU, "残価保証額");
    checkNotNegative(row, row.WARISYOUKIN, "割増償却費");
    checkNotNegative(row, row.SYOUKINKEI, "償却費合計");
    checkNotNegative(row, row.MATUMISYOUKIN, "期末帳簿価額");
    checkNotNegative(row, row.SYUTOKUKAGAKUCHOSEI, "取得価額調整額");
    checkNotNegative(
        row,
        row.ISINPKAITEISYUTOKUKAGAKU != 0 ? row.KAITEISYUTOKUKAGAKU_INPUT : row.KAITEISYUTOKUKAGAKU,
        "改定取得価額");
    // Typed-in values stand in for computed ones, so they are held to the
    // same ranges; a column the calculation recomputes is not read.
    if (row.ISINPSYOURITU != 0) {
        checkNotNegative(row, row.SYOURITU, "償却率");
    }
    if (row.ISINPKISOKIN != 0) {
        checkNotNegative(row, row.KISOKIN, "償却基礎額");
    }
    if (row.ISINPFUTUSYOUKIN != 0) {
        checkNotNegative(row, row.FUTUSYOUKIN, "普通償却費");
    }
    checkDate(row, row.SYUTODATE, "取得年月日");
    if (row.JYOBAI != 0) {
        checkDate(row, row.GENSYODATE, "除却・売却日");
    }
    // Without a rule the ordinary depreciation is 0; a total of the year
    // beyond the additional depreciation would make the item contradict
    // itself (no depreciation beside an amount into expenses and a balance
    // that have one).
    if (const std::string what = withoutDepreciationRule(row);
        !what.empty() && row.SYOUKINKEI != row.WARISYOUKIN) {
        refuse(row, what);
    }
}

}  // namespace rendo
