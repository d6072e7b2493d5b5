#include "depreciation/DepreciationEngine.h"

#include <algorithm>

#include "depreciation/Calendar.h"
#include "depreciation/EDepreciationError.h"
#include "depreciation/Guarantee.h"
#include "depreciation/LedgerRowCheck.h"
#include "depreciation/Rounding.h"

namespace rendo {

using namespace std::chrono_literals;

namespace {

// Start of the 250 % declining balance, the 1-yen limit and the end of the
// 5 % limit of the old rules.
constexpr Date kRules2007 = 2007y / 4 / 1;
// Start of the 200 % declining balance.
constexpr Date kRules2012 = 2012y / 4 / 1;

const Money kOneYen = Money::fromYen(1);
// The lump-sum method leaves no remainder below this.
const Money kLumpSumRemainder = Money::fromYen(3);
constexpr int kLumpSumMonths = 36;
// Months over which the old rules spread the last 5 % of the cost.
constexpr int kFiveYearMonths = 60;

enum Method {
    kStraightLine = 1,
    kDecliningBalance = 2,
    kEqualYearly = 3,
    kLumpSum = 4,
    kSmallAsset = 5,
    kLeaseTerm = 6,
};

enum RateKind : std::uint8_t { kOldRules = 0, kRules250 = 1, kRules200 = 2 };

enum Status {
    kNewlyAcquired = 0,
    kDepreciating = 1,
    kFullyDepreciated = 2,
    kRetired = 3,
    kSold = 4,
    kRevisedDepreciation = 5,
    kReDepreciation = 6,
};

enum Disposal { kNoDisposal = 0, kRetirement = 1, kSale = 2 };

// A rate as the ledger keeps it: four decimals.
Money rateAsMoney(long double rate) {
    return Money::fromExtended(rate);
}

// 95 % of an amount to the nearest ten-thousandth of a yen (ties to even),
// exactly; it is never larger than the amount, so it always fits.
Money ninetyFivePercent(Money amount) {
    const __int128 scaled = static_cast<__int128>(amount.raw()) * 95;
    __int128 whole = scaled / 100;
    const __int128 rest = scaled % 100;  // same sign as the amount
    if (rest > 50 || (rest == 50 && whole % 2 != 0)) {
        ++whole;
    } else if (rest < -50 || (rest == -50 && whole % 2 != 0)) {
        --whole;
    }
    return Money::fromTenThousandths(static_cast<std::int64_t>(whole));
}

}  // namespace

DepreciationEngine::DepreciationEngine(const TACCINF& live)
    : m_live(live),
      m_accInf(live),
      m_table(&RateTable::forVariant(RateTable::Variant::Declining200)) {}

void DepreciationEngine::Initialise() {
    m_rec = TGenkaSyokyakuSisanRec{};
    m_table = &RateTable::forVariant(RateTable::Variant::Declining200);
}

int DepreciationEngine::FiscalMonths() const {
    CountedYear& counted = m_countedYear;
    if (counted.months == 0 || counted.closingDay != m_accInf.SIME ||
        counted.start != m_accInf.KISHU || counted.end != m_accInf.KIMATU) {
        counted = CountedYear{m_accInf.SIME, m_accInf.KISHU, m_accInf.KIMATU,
                              FiscalMonthCount(m_accInf.SIME, m_accInf.KISHU, m_accInf.KIMATU)};
    }
    const int n = counted.months;
    if (n < 1) {
        throw EDepreciationError(
            "会計期間が12ヶ月を超えているため、減価償却費を計算できません。\n期首 " +
            isoText(m_accInf.KISHU) + " 期末 " + isoText(m_accInf.KIMATU));
    }
    return n;
}

int DepreciationEngine::DepreciationMonths(int months) const {
    return std::min(months, LedgerMonthCount(m_rec.SYOUKIKANSTR, m_rec.SYOUKIKANEND));
}

bool DepreciationEngine::Individual() const {
    return m_accInf.DATATYPE == 2;
}

int DepreciationEngine::ShareOfMonths(int months) const {
    return Individual() ? 12 : months;
}

Money DepreciationEngine::RoundAmount(long double yen) const {
    return RoundCurrency(m_accInf.SDAI_HASUU1, Money::fromExtended(yen));
}

// What is left of the cost above 95 % of it, the 95 % amount rounded by the
// dataset's mode: the depreciation of the old rules reaches 95 % of the cost
// and never passes it, whatever the mode.
Money DepreciationEngine::FivePercentFloor() const {
    return m_rec.SYUTOKIN - RoundCurrency(m_accInf.SDAI_HASUU2, ninetyFivePercent(m_rec.SYUTOKIN));
}

void DepreciationEngine::DetermineRateKind() {
    const Date acquired = m_rec.AcqDate;
    std::uint8_t kind = kRules250;
    if (m_accInf.KIMATU >= kRules2007 && acquired >= kRules2012) {
        kind = kRules200;
        // An asset may keep the 250 % rates under the transition measure,
        // unless it has since moved to the 200 % rates.
        if (m_rec.TEIRITU250 == 1) {
            kind = m_rec.TEIRITU200 == 1 ? kRules200 : kRules250;
        }
    } else if (m_accInf.KIMATU < kRules2007 || acquired < kRules2007) {
        kind = kOldRules;
    } else {
        kind = m_rec.TEIRITU200 == 1 ? kRules200 : kRules250;
    }
    m_rec.RateKind = kind;
    m_table = &RateTable::forVariant(kind == kRules200 ? RateTable::Variant::Declining200
                                                       : RateTable::Variant::Declining250);
}

double DepreciationEngine::TableRate() const {
    const int life = m_rec.TAIYOUYY;
    const bool oldRules = m_rec.RateKind == kOldRules;
    switch (m_rec.GSHOUHOU) {
        case kStraightLine:
            return oldRules ? m_table->oldStraightLine(life) : m_table->straightLine(life);
        case kDecliningBalance:
            return oldRules ? m_table->oldDeclining(life) : m_table->declining(life);
        default:
            return 0.0;
    }
}

// The old declining-balance rate of a short year is that of the life
// stretched to a full year, rounded down to whole years.
int DepreciationEngine::ConvertedOldLife(int months) const {
    const long double stretched = static_cast<long double>(m_rec.TAIYOUYY) * 12 / months;
    return RoundHalfEven(static_cast<double>(RoundDownDigits(1, stretched)));
}

void DepreciationEngine::ComputeRate() {
    DetermineRateKind();
    long double rate = TableRate();
    m_rec.LifeBeyondTable = false;
    const int n = FiscalMonths();
    // A corporation's short business year converts its rate (and the old
    // declining balance its life); an individual's year of starting the
    // business or of death keeps the table's rate and takes months of use
    // over twelve of the full-year amount.
    if (n != 12 && !Individual()) {
        const bool oldRules = m_rec.RateKind == kOldRules;
        const int method = m_rec.GSHOUHOU;
        if ((!oldRules && (method == kStraightLine || method == kDecliningBalance)) ||
            (oldRules && method == kStraightLine)) {
            rate = RoundUpDigits(4, static_cast<long double>(n) / 12 * rate);
        } else if (oldRules && method == kDecliningBalance) {
            int life = ConvertedOldLife(n);
            if (life > RateTable::kMaxLife) {
                m_rec.LifeBeyondTable = true;
                life = m_rec.TAIYOUYY;
            }
            rate = m_table->oldDeclining(life);
        }
    }
    m_rec.SYOURITU = rateAsMoney(rate);
}

void DepreciationEngine::ComputeBase() {
    DetermineRateKind();
    Money base;
    switch (m_rec.GSHOUHOU) {
        case kStraightLine:
            // The old straight-line method depreciates 90 % of the cost.
            base = m_rec.RateKind == kOldRules
                       ? RoundCurrency(0, Money::fromExtended(m_rec.SYUTOKIN.toExtended() * 0.9L))
                       : m_rec.SYUTOKIN;
            break;
        case kDecliningBalance:
            base = m_rec.OpeningValue;
            break;
        case kEqualYearly:
        case kLumpSum:
        case kSmallAsset:
            base = m_rec.SYUTOKIN;
            break;
        case kLeaseTerm:
            base = std::max(Money{}, m_rec.SYUTOKIN - m_rec.ZANKAHOSYOUGAKU);
            break;
        default:
            break;
    }
    m_rec.KISOKIN = base;
}

void DepreciationEngine::ComputeOrdinary() {
    DetermineRateKind();
    m_rec.FUTUSYOUKIN = m_rec.RateKind == kOldRules ? OrdinaryOldRules() : OrdinaryCurrentRules();
}

Money DepreciationEngine::OrdinaryCurrentRules() {
    const int n = FiscalMonths();
    const int m = DepreciationMonths(n);
    const long double p = static_cast<long double>(m) / ShareOfMonths(n);
    const long double r = m_rec.SYOURITU.toExtended();
    const Money value = m_rec.OpeningValue;
    const int method = m_rec.GSHOUHOU;
    if (method != kStraightLine && method != kDecliningBalance) {
        return OrdinaryByAmount(n);
    }
    if (r == 0) {
        return Money{};
    }
    Money amount = RoundAmount(m_rec.KISOKIN.toExtended() * r * p);
    if (method == kDecliningBalance) {
        // Once the year's amount at the full-year rate falls short of the
        // guaranteed amount, the revised cost is depreciated at the revised
        // rate from then on. The two amounts are compared unrounded.
        const Money fullYearRate = rateAsMoney(m_table->declining(m_rec.TAIYOUYY));
        ComputeGuaranteedAmount();
        if (FallsShortOfGuarantee(m_rec.KISOKIN, fullYearRate, m_rec.GuaranteeCost,
                                  m_rec.GuaranteeRatio)) {
            if (m_rec.KAITEISYUTOKUKAGAKU.isZero()) {
                m_rec.KAITEISYUTOKUKAGAKU = value;
            }
            m_rec.RevisedPhase = true;
            const long double revisedRate = ComputeRevisedRate().toExtended();
            amount = RoundAmount(m_rec.KAITEISYUTOKUKAGAKU.toExtended() * revisedRate * p);
        } else {
            m_rec.KAITEISYUTOKUKAGAKU = Money{};
        }
    }
    // The book value never goes below 1 yen.
    if (value <= kOneYen) {
        amount = Money{};
    } else if (amount >= value) {
        amount = value - kOneYen;
    }
    return RoundCurrency(m_accInf.SDAI_HASUU1, amount);
}

Money DepreciationEngine::OrdinaryOldRules() {
    const int method = m_rec.GSHOUHOU;
    if (method != kStraightLine && method != kDecliningBalance) {
        return OrdinaryByAmount(FiscalMonths());
    }
    const int n = FiscalMonths();
    const int m = DepreciationMonths(n);
    const Money floor = FivePercentFloor();
    m_rec.LifeBeyondTable = method == kDecliningBalance && n != 12 && !Individual() &&
                            ConvertedOldLife(n) > RateTable::kMaxLife;
    // A life beyond the table keeps its own full-year rate, so the year's
    // share is counted against twelve months, as an individual's always is.
    const long double p =
        static_cast<long double>(m) / (m_rec.LifeBeyondTable ? 12 : ShareOfMonths(n));
    const long double r = m_rec.SYOURITU.toExtended();
    if (r == 0) {
        return Money{};
    }
    const Money value = m_rec.OpeningValue;
    Money amount = RoundAmount(m_rec.KISOKIN.toExtended() * r * p);
    if (floor >= value) {
        // Down to 5 % of the cost: from fiscal years starting on or after
        // 2007-04-01 the rest, less 1 yen, is spread over five years.
        if (m_accInf.KISHU < kRules2007 || m_accInf.KIMATU < kRules2007) {
            return Money{};
        }
        m_rec.ReDepreciation = true;
        if (value <= kOneYen) {
            return Money{};
        }
        const int mode = m_accInf.DATATYPE == 1 ? 0 : m_accInf.SDAI_HASUU1;
        amount = RoundCurrency(
            mode, Money::fromExtended((floor - kOneYen).toExtended() * m / kFiveYearMonths));
        if (amount >= value) {
            amount = value - kOneYen;
        }
    } else if (floor > value - amount) {
        amount = value - floor;  // the year stops at the 5 % limit
    }
    return RoundCurrency(m_accInf.SDAI_HASUU1, amount);
}

// Methods 3 to 6, the same under every rule set.
Money DepreciationEngine::OrdinaryByAmount(int n) {
    const int m = DepreciationMonths(n);
    const Money base = m_rec.KISOKIN;
    const Money value = m_rec.OpeningValue;
    const int life = m_rec.TAIYOUYY;
    Money amount;
    switch (m_rec.GSHOUHOU) {
        case kEqualYearly:
            // Counted against twelve months, also in a short year.
            if (life != 0) {
                amount = RoundAmount(base.toExtended() / life * m / 12);
            }
            amount = std::min(amount, value);
            break;
        case kLumpSum: {
            // An individual always takes a full year's share.
            const int months = m_accInf.DATATYPE == 2 ? 12 : n;
            const long double share =
                months > 0 ? static_cast<long double>(months) / kLumpSumMonths : 0.0L;
            amount = RoundAmount(base.toExtended() * share);
            if (value - amount < kLumpSumRemainder) {
                amount = value;  // the last year takes the remainder
            }
            break;
        }
        case kSmallAsset:
            amount = m_rec.InPeriod ? m_rec.SYUTOKIN : Money{};
            break;
        case kLeaseTerm: {
            // The life is the lease term in months.
            const long double p = n > 0 ? static_cast<long double>(m) / n : 0.0L;
            long double q = 0;
            Money oneMonth;
            if (life > 0) {
                q = static_cast<long double>(n) / life;
                oneMonth = RoundAmount(base.toExtended() * (1.0L / life));
            }
            amount = RoundAmount(base.toExtended() * q * p);
            // The book value ends at the guaranteed residual: what is left
            // above it is the most a year takes, and less than one month's
            // amount left after the year goes with it.
            const Money aboveResidual = std::max(Money{}, value - m_rec.ZANKAHOSYOUGAKU);
            if (amount > aboveResidual) {
                amount = aboveResidual;
            } else if (m > 0 && aboveResidual - amount < oneMonth &&
                       aboveResidual - amount > Money{}) {
                amount = aboveResidual;
            }
            break;
        }
        default:
            break;
    }
    return RoundCurrency(m_accInf.SDAI_HASUU1, amount);
}

Money DepreciationEngine::ComputeGuaranteedAmount() {
    m_rec.GuaranteedAmount = 0;
    m_rec.GuaranteeCost = Money{};
    if (m_rec.GSHOUHOU != kDecliningBalance) {
        return Money{};
    }
    DetermineRateKind();
    if (m_rec.RateKind == kOldRules) {
        return Money{};
    }
    m_rec.GuaranteeRatio = m_table->guarantee(m_rec.TAIYOUYY);
    const int mode = m_accInf.DATATYPE == 2 ? m_accInf.SDAI_HASUU1 : 0;
    // An asset moved to the 200 % rates guarantees on its adjusted cost.
    const Money cost = m_rec.TEIRITU200 == 1 ? m_rec.SYUTOKUKAGAKUCHOSEI : m_rec.SYUTOKIN;
    m_rec.GuaranteeCost = cost;
    const Money guaranteed =
        RoundCurrency(mode, Money::fromExtended(cost.toExtended() * m_rec.GuaranteeRatio));
    m_rec.GuaranteedAmount = guaranteed.toDouble();
    return guaranteed;
}

Money DepreciationEngine::ComputeRevisedRate() {
    DetermineRateKind();
    if (m_rec.RateKind == kOldRules) {
        m_rec.RevisedRate = 0;
        return Money{};
    }
    long double rate = 0;
    if (m_rec.GSHOUHOU == kDecliningBalance) {
        rate = rateAsMoney(m_table->revised(m_rec.TAIYOUYY)).toExtended();
        const int n = FiscalMonths();
        if (n != 12 && !Individual()) {  // as the rate of a short year
            rate = RoundUpDigits(4, static_cast<long double>(n) / 12 * rate);
        }
    }
    m_rec.RevisedRate = static_cast<double>(rate);
    return rateAsMoney(rate);
}

void DepreciationEngine::ComputeStatus() {
    m_rec.Status = kNewlyAcquired;
    const bool rules2007 = m_accInf.KISHU >= kRules2007 ||
                           (m_accInf.KIMATU >= kRules2007 && m_rec.AcqDate >= kRules2007);
    const Money limit = rules2007 ? kOneYen : FivePercentFloor();
    const int method = m_rec.GSHOUHOU;
    if (method < kStraightLine || method > kLeaseTerm) {
        return;
    }
    Money value;
    if (m_accInf.KISHU <= m_rec.AcqDate && m_rec.AcqDate <= m_accInf.KIMATU) {
        m_rec.Status = kNewlyAcquired;
        value = m_rec.SYUTOKIN;
    } else if (m_rec.AcqDate < m_accInf.KISHU) {
        m_rec.Status = kDepreciating;
        value = m_rec.OpeningValue;
        ComputeOrdinary();
        if (m_rec.RevisedPhase) {
            m_rec.Status = kRevisedDepreciation;
        }
        if (m_rec.ReDepreciation) {
            m_rec.Status = kReDepreciation;
        }
    } else {
        value = m_rec.OpeningValue;
    }
    if (m_rec.JYOBAI == kRetirement) {
        m_rec.Status = kRetired;
        return;
    }
    if (m_rec.JYOBAI == kSale) {
        m_rec.Status = kSold;
        return;
    }
    if (method == kStraightLine || method == kDecliningBalance) {
        if (m_rec.Status == kDepreciating && m_rec.MATUMISYOUKIN > limit) {
            return;
        }
        if (value <= limit) {
            m_rec.Status = kFullyDepreciated;
        }
    } else if (!(m_rec.Status == kDepreciating && m_rec.MATUMISYOUKIN >= Money{}) &&
               value.isZero()) {
        m_rec.Status = kFullyDepreciated;
    }
    if (method == kSmallAsset && !m_rec.InPeriod) {
        m_rec.Status = kFullyDepreciated;
    }
}

void DepreciationEngine::CalcRow(const KsSisanRow& row) {
    FiscalMonths();  // a year the calculation cannot take fails before any figure

    // An asset acquired after the year did not exist in it: it has no
    // depreciation in the year and is not part of its schedule, whatever
    // figures the ledger holds for it.
    const Date acquired = row.SYUTODATE;
    if (acquired > m_accInf.KIMATU) {
        m_rec.NotYetAcquired = true;
        m_rec.AcqDate = acquired;
        m_rec.GSHOUHOU = row.GSHOUHOU;
        m_rec.SYUTOKIN = row.SYUTOKIN;
        return;
    }
    CheckLedgerRow(row);  // an asset whose stored values make no sense stops here
    // A disposal outside the year counts as made on its last day.
    const bool inPeriod = m_accInf.KISHU <= acquired && acquired <= m_accInf.KIMATU;
    Date decrease = kNoDate;
    bool disposedInYear = false;
    if (row.JYOBAI != kNoDisposal) {
        disposedInYear = m_accInf.KISHU <= row.GENSYODATE && row.GENSYODATE <= m_accInf.KIMATU;
        decrease = disposedInYear ? row.GENSYODATE : m_accInf.KIMATU;
    }

    // Every figure of the row is in the record before the first computation,
    // so that a value the user typed in (the input flags) never leaves a
    // later computation without the life, the cost or the dates it needs.
    m_rec.InPeriod = inPeriod;
    m_rec.AcqDate = acquired;
    m_rec.JYOBAI = row.JYOBAI;
    m_rec.DecreaseDate = decrease;
    m_rec.MonthsPastDisposal = disposedInYear && MonthsRunPastDisposal(row);
    m_rec.GSHOUHOU = row.GSHOUHOU;
    m_rec.TAIYOUYY = row.TAIYOUYY;
    m_rec.SYUTOKIN = row.SYUTOKIN;
    m_rec.OpeningValue = inPeriod ? row.SYUTOKIN : row.KISYUMISYOUKIN;
    m_rec.ZANKAHOSYOUGAKU = row.ZANKAHOSYOUGAKU;
    m_rec.SYOUKIKANSTR = row.SYOUKIKANSTR;
    m_rec.SYOUKIKANEND = row.SYOUKIKANEND;
    m_rec.TEIRITU250 = row.TEIRITU250;
    m_rec.TEIRITU200 = row.TEIRITU200;
    m_rec.SYUTOKUKAGAKUCHOSEI = row.SYUTOKUKAGAKUCHOSEI;
    m_rec.TAIYONENSU200 = row.TAIYONENSU200;

    if (row.ISINPSYOURITU != 0) {
        m_rec.SYOURITU = row.SYOURITU;
    } else {
        ComputeRate();
    }
    if (row.ISINPKISOKIN != 0) {
        m_rec.KISOKIN = row.KISOKIN;
    } else {
        ComputeBase();
    }
    if (row.ISINPFUTUSYOUKIN != 0) {
        m_rec.FUTUSYOUKIN = row.FUTUSYOUKIN;
    } else {
        ComputeOrdinary();  // before the revised cost of the row is known
    }
    ComputeGuaranteedAmount();
    m_rec.KAITEISYUTOKUKAGAKU =
        row.ISINPKAITEISYUTOKUKAGAKU != 0 ? row.KAITEISYUTOKUKAGAKU_INPUT : row.KAITEISYUTOKUKAGAKU;
    m_rec.WARISYOUKIN = row.WARISYOUKIN;
    m_rec.SYOUKINKEI = row.SYOUKINKEI;
    m_rec.MATUMISYOUKIN = row.MATUMISYOUKIN;
    ComputeStatus();  // recomputes the ordinary depreciation with the revised cost
    ComputeRevisedRate();
    if (row.ISINPFUTUSYOUKIN != 0) {
        m_rec.FUTUSYOUKIN = row.FUTUSYOUKIN;  // what the user typed in stands
    }
    m_rec.JIGYOUWARIAI = row.JIGYOUWARIAI;
    m_rec.BusinessAmount = RoundCurrency(
        m_live.SDAI_HASUU3,
        Money::fromExtended(m_rec.SYOUKINKEI.toExtended() * m_rec.JIGYOUWARIAI.toExtended() / 100));
}

// The ledger's months of a retired or sold asset come as they are stored; a
// last month after the month of the disposal gives depreciation for months
// the asset was no longer held. The lump sum goes on after a disposal, and
// typed-in depreciation does not rest on the months.
bool DepreciationEngine::MonthsRunPastDisposal(const KsSisanRow& row) const {
    if ((row.JYOBAI != kRetirement && row.JYOBAI != kSale) || row.GSHOUHOU == kLumpSum ||
        !MonthsEnterComputation(row) || LedgerMonthCount(row.SYOUKIKANSTR, row.SYOUKIKANEND) == 0) {
        return false;
    }
    const int disposalMonth = FiscalMonthCount(m_accInf.SIME, m_accInf.KISHU, row.GENSYODATE);
    return disposalMonth >= 1 && row.SYOUKIKANEND > disposalMonth;
}

DepreciationEngine::TransitionPeriods DepreciationEngine::DeriveTransitionPeriods(
    const TACCINF& a) {
    TransitionPeriods periods;
    const TAccYear& previous = a.Years[1];
    if (a.KISHU < kRules2012 && a.KIMATU >= kRules2012) {
        periods.keika250 = 1;
        periods.keika200 = 1;
    } else if (a.KISHU == kRules2012) {
        periods.keika200 = 1;
    } else if (previous.First < kRules2012 && previous.Last >= kRules2012) {
        periods.keika200 = 1;
    } else if (a.KIMATU <= kRules2012) {
        periods.keika250 = -1;
        periods.keika200 = -1;
    }
    return periods;
}

}  // namespace rendo
