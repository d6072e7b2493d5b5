/*
 * Derives a dataset's periods and keeps its settings record in one function-local static.
 * deriveAccPeriods reads only the stored periods, so those must be filled first.
 */
#include "depreciation/TACCINF.h"

#include "depreciation/Calendar.h"

namespace rendo {

void deriveAccPeriods(TACCINF& a) {
    a.KaisiSlot = MonthToPeriodSlot(a.KAISINO);
    a.KimatuPeriod = PeriodOfDate(a.SIME, 0, a.KISHU, a.KIMATU, a.KIMATU);
    a.KaisiMonths = MonthDiff(a.SIME, a.KISHU, a.KAISI);
    a.KimatuMonths = MonthDiff(a.SIME, a.KISHU, a.KIMATU);

    TAccYear& current = a.Years[0];
    current = TAccYear{a.KISHU, a.KIMATU, a.KAISI};

    TAccYear& previous = a.Years[1];
    previous.First = isDateSet(a.zKISHU) ? a.zKISHU : IncMonthClamped(-12, a.KISHU);
    previous.Last = AddDays(-1, a.KISHU);
    previous.DataStart = previous.First;

    TAccYear& before = a.Years[2];
    // Chains off previous.First, so the previous year must be set first.
    before.First = isDateSet(a.zzKISHU) ? a.zzKISHU : IncMonthClamped(-12, previous.First);
    before.Last = AddDays(-1, previous.First);
    before.DataStart = before.First;
}

TACCINF& accInf() {
    static TACCINF record;
    return record;
}

void resetAccInf() {
    // Resets the derived fields too, so they need deriving again.
    accInf() = TACCINF{};
}

}  // namespace rendo
