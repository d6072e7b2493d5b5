/*
 * Wraps a depreciation engine, which holds its own copy of the basic settings, together with a
 * query on the dataset. Each calculation first resets the engine and stores its initial record in
 * the result. A throw therefore leaves the result at that initial record, and only a finished
 * computation overwrites it with the engine's final record. CalcAsset reads the one ledger row
 * itself, while CalcRow takes a row its caller has already read.
 */
#include "depreciation/TGenkaSyokyakuSisanCalc.h"

#include "db/Transaction.h"
#include "depreciation/KsSisanRow.h"

namespace rendo {

namespace {

constexpr const char* kSettingGroup = "減価償却設定";
constexpr const char* kKeika250Item = "250%定率法で償却する経過措置";
constexpr const char* kKeika200Item = "200%定率法で償却する経過措置";

}  // namespace

TGenkaSyokyakuSisanCalc::TGenkaSyokyakuSisanCalc(db::Database& dataset,
                                                 db::Transaction& mainTransaction,
                                                 SettingReader& settings, const TACCINF& live)
    : m_engine(live), m_query(dataset, mainTransaction) {
    // The transition periods are derived from the engine's copy of the settings, which is built
    // from `live` just above.
    const auto periods = DepreciationEngine::DeriveTransitionPeriods(m_engine.accInf());
    m_keika250Period = periods.keika250;
    m_keika200Period = periods.keika200;
    // The 0 is the default value passed to the reader for each of the two transition items.
    m_keika250Setting = settings.readInteger(kSettingGroup, kKeika250Item, 0);
    m_keika200Setting = settings.readInteger(kSettingGroup, kKeika200Item, 0);
}

void TGenkaSyokyakuSisanCalc::SetTransaction(db::Transaction& transaction) {
    m_query.setTransaction(transaction);
}

void TGenkaSyokyakuSisanCalc::CalcAsset(std::int32_t rec, TGenkaSyokyakuSisanRec& result) {
    m_engine.Initialise();
    result = m_engine.rec();

    db::Transaction& transaction = m_query.transaction();
    // Only a transaction started here is ended here; a caller's active transaction stays open for
    // the caller to finish.
    const bool started = !transaction.active();
    if (started) {
        transaction.start();
    }
    try {
        // The same text keeps the statement prepared for the first asset:
        // preparing it anew costs twenty times as much as reading a row.
        m_query.setSql(kKsSisanSelect);
        m_query.param("REC").setInt(rec);
        m_query.open();
        if (!m_query.eof()) {
            m_engine.CalcRow(KsSisanRow::FromQuery(m_query));
        }
        m_query.close();
    } catch (...) {
        m_query.close();
        // A transaction started here is committed here too, and rolled back only if that commit
        // fails; the bare throw then passes on the asset's own exception.
        if (started) {
            try {
                transaction.commit();
            } catch (...) {
                // The asset's failure is the one to report; the transaction
                // must not stay open behind it.
                try {
                    transaction.rollback();
                } catch (...) {
                }
            }
        }
        throw;
    }
    if (started) {
        transaction.commit();
    }
    result = m_engine.rec();
}

void TGenkaSyokyakuSisanCalc::CalcRow(const KsSisanRow& row, TGenkaSyokyakuSisanRec& result) {
    m_engine.Initialise();
    result = m_engine.rec();
    m_engine.CalcRow(row);
    result = m_engine.rec();
}

}  // namespace rendo
