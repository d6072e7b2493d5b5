#pragma once

#include "db/Query.h"
#include "depreciation/IKessansyoContext.h"
#include "depreciation/TGenkaSyokyakuRec.h"
#include "depreciation/TGenkaSyokyakuSisanRec.h"
#include "depreciation/TKessansyoForm.h"
#include "depreciation/TKessansyoRec.h"

namespace rendo {

// Reads an individual's blue-return settlement statement from the open
// dataset and, as part of it, builds the statement's depreciation rows by
// running the depreciation calculator over every asset of the ledger, read in
// one statement. The
// income-tax export uses only the two lists: AssetList (every asset whose
// method is not 5, in ledger order) and SmallAssetList (the small assets
// acquired within the year).
class TKojinKessansyoIO {
public:
    virtual ~TKojinKessansyoIO() = default;
    TKojinKessansyoIO(const TKojinKessansyoIO&) = delete;
    TKojinKessansyoIO& operator=(const TKojinKessansyoIO&) = delete;

    void SetTransaction(db::Transaction& transaction);

    // Fills the statement and both lists in one transaction (started here
    // unless the caller's is active). A failure is reported to the user when
    // this call started the transaction and dropped otherwise; either way Run
    // returns, the lists holding what was built before the failure, and
    // Completed() tells whether they are whole. The exception: an asset whose
    // values cannot be taken (EAssetError, which names it) is not reported
    // but thrown on, after the transaction that Run started is closed.
    void Run(int option);
    // The same, reading the ledger as it goes: each row of AssetList goes to
    // `onAsset` as soon as it is computed, in ledger order, and is not kept
    // (AssetList stays empty; SmallAssetList and the statement are filled).
    // What `onAsset` throws ends the run and passes to the caller as it is.
    void Run(int option, const TGenkaSyokyakuRecHandler& onAsset);
    bool Completed() const { return m_completed; }
    // Assets of the ledger acquired after the year, left out of both lists.
    int NotYetAcquiredCount() const { return m_notYetAcquired; }

    const TGenkaSyokyakuRecArray& AssetList() const { return m_assetList; }
    const TGenkaSyokyakuRecArray& SmallAssetList() const { return m_smallAssetList; }
    const TKessansyoRec& Statement() const { return m_statement; }

    static constexpr const char* kFailureMessage = "青色申告決算書レコードの取得に失敗しました。";

protected:
    TKojinKessansyoIO(IKessansyoContext& context, const TKessansyoForm& form);

private:
    void RunWith(const TGenkaSyokyakuRecHandler* onAsset);
    void InitStatement();
    void BuildGenkaRows(const TGenkaSyokyakuRecHandler* onAsset);
    // Throws EDepreciationError when the table holds another number of
    // assets than the ordered read gave.
    void CheckLedgerReadWhole(std::int64_t rowsRead);
    std::string AssetNameOf(std::int32_t rec) const;
    TGenkaSyokyakuRec RowFrom(const TGenkaSyokyakuSisanRec& result) const;
    TGenkaSyokyakuRec SmallAssetTotalRow(Money costs, Money businessAmounts) const;
    void CloseTransaction(db::Transaction& transaction) noexcept;

    IKessansyoContext& m_context;
    TKessansyoForm m_form;
    db::Query m_query;
    TKessansyoRec m_statement;
    TGenkaSyokyakuRecArray m_assetList;
    TGenkaSyokyakuRecArray m_smallAssetList;
    bool m_completed = false;
    int m_notYetAcquired = 0;
};

}  // namespace rendo
