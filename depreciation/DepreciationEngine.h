#pragma once

#include "depreciation/KsSisanRow.h"
#include "depreciation/Money.h"
#include "depreciation/RateTable.h"
#include "depreciation/TACCINF.h"
#include "depreciation/TGenkaSyokyakuSisanRec.h"

namespace rendo {

// The depreciation of one asset for the dataset's fiscal year: which rules
// apply (before 2007-04-01, the 250 % and the 200 % declining balance), the
// rate, the base, the ordinary depreciation of the six methods, the
// guaranteed amount and revised rate, the 5 % limit of the old rules and the
// asset's status. It works on its own result record and on its own copy of the
// dataset's basic settings; the rounding mode of the business-use share is
// read from the live settings when it is used.
//
// Products of money with rates and month fractions are evaluated left to
// right in extended precision (x86 80-bit long double), converted to money
// at the nearest ten-thousandth of a yen (ties to even) and then rounded to
// whole yen by the dataset's rounding mode.
//
// A fiscal year of more than twelve accounting months has no rate and no
// month fraction: computing an asset in such a year throws EDepreciationError.
class DepreciationEngine {
public:
    struct TransitionPeriods {
        int keika250 = 0;  // 1 the year spans 2012-04-01, -1 it ends by then
        int keika200 = 0;  // 1 the year or the previous one spans 2012-04-01
    };

    explicit DepreciationEngine(const TACCINF& live);

    // The copy of the basic settings that the calculation uses; callers may
    // overwrite it with the live record.
    TACCINF& accInf() { return m_accInf; }
    const TACCINF& accInf() const { return m_accInf; }

    TGenkaSyokyakuSisanRec& rec() { return m_rec; }
    const TGenkaSyokyakuSisanRec& rec() const { return m_rec; }
    const RateTable& currentTable() const { return *m_table; }

    // Clears the record (rate kind 2, business share 100 %) and makes the
    // 200 % table current; done before every asset.
    void Initialise();
    // Assembles the record from one ledger row, honouring its input flags.
    // Throws EAssetError, naming the asset, for stored values outside their
    // sound ranges (CheckLedgerRow). An asset acquired after the year gets
    // only NotYetAcquired, its acquisition date, method and cost.
    void CalcRow(const KsSisanRow& row);

    void DetermineRateKind();
    void ComputeRate();
    void ComputeBase();
    void ComputeOrdinary();
    Money ComputeGuaranteedAmount();
    Money ComputeRevisedRate();  // the rate with four decimals
    void ComputeStatus();
    Money FivePercentFloor() const;

    // Months of the fiscal year (1..12); throws EDepreciationError beyond 12.
    int FiscalMonths() const;

    // Whether the fiscal year (or the previous one) lies across the start of
    // the 200 % rules; kept for the transition settings of the dataset.
    static TransitionPeriods DeriveTransitionPeriods(const TACCINF& accInf);

private:
    Money RoundAmount(long double yen) const;
    double TableRate() const;
    int ConvertedOldLife(int months) const;
    int DepreciationMonths(int months) const;
    // The dataset is an individual's (the income-tax rules), not a
    // corporation's.
    bool Individual() const;
    // The months the year's share of a full-year amount is counted against:
    // twelve for an individual, the months of the fiscal year otherwise.
    int ShareOfMonths(int months) const;
    bool MonthsRunPastDisposal(const KsSisanRow& row) const;
    Money OrdinaryCurrentRules();
    Money OrdinaryOldRules();
    Money OrdinaryByAmount(int months);

    const TACCINF& m_live;
    TACCINF m_accInf;
    TGenkaSyokyakuSisanRec m_rec;
    const RateTable* m_table;

    // The months of the year last counted, with the settings they were
    // counted from: every asset asks several times, and callers may change
    // the settings between assets.
    struct CountedYear {
        int closingDay = 0;
        Date start = kNoDate;
        Date end = kNoDate;
        int months = 0;
    };
    mutable CountedYear m_countedYear;
};

}  // namespace rendo
