#pragma once

#include <cstdint>

#include "db/Query.h"
#include "depreciation/DepreciationEngine.h"
#include "depreciation/KsSisanRow.h"
#include "depreciation/SettingReader.h"
#include "depreciation/TACCINF.h"
#include "depreciation/TGenkaSyokyakuSisanRec.h"

namespace rendo::db {
class Database;
class Transaction;
}  // namespace rendo::db

namespace rendo {

// Computes the depreciation of the dataset's assets one at a time: assembles
// an asset's record for the fiscal year of the basic settings from its
// KS_SISAN row. A statement reader creates one calculator from the live basic
// settings (it keeps its own copy) and, reading the whole ledger in one
// statement, calls CalcRow for every row; CalcAsset reads one asset itself.
class TGenkaSyokyakuSisanCalc {
public:
    // Bound to the dataset connection and its main transaction. Reads the two
    // transition settings of the dataset's registry (a failure passes to the
    // caller). `live` is the application-wide record of basic settings.
    TGenkaSyokyakuSisanCalc(db::Database& dataset, db::Transaction& mainTransaction,
                            SettingReader& settings, const TACCINF& live = accInf());

    void SetTransaction(db::Transaction& transaction);

    // Reads the asset `rec` and fills `result`; an asset without a row gives
    // the initial record. When the transaction is not active it is started
    // here and committed when the call ends, also when it fails: the failure
    // (db::FbError, EDepreciationError) then passes to the caller.
    void CalcAsset(std::int32_t rec, TGenkaSyokyakuSisanRec& result);
    // The same for a row read already (KsSisanRow::FromQuery); the failure of
    // a computation (EDepreciationError) passes to the caller.
    void CalcRow(const KsSisanRow& row, TGenkaSyokyakuSisanRec& result);

    // The calculator's copy of the basic settings; callers may overwrite it.
    TACCINF& AccInf() { return m_engine.accInf(); }

    int Keika250Period() const { return m_keika250Period; }
    int Keika200Period() const { return m_keika200Period; }
    int Keika250Setting() const { return m_keika250Setting; }
    int Keika200Setting() const { return m_keika200Setting; }

private:
    DepreciationEngine m_engine;
    db::Query m_query;
    int m_keika250Period = 0;
    int m_keika200Period = 0;
    int m_keika250Setting = 0;
    int m_keika200Setting = 0;
};

}  // namespace rendo
