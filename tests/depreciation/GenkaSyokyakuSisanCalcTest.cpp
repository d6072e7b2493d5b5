// The calculator on a real dataset database (embedded engine): reading the
// ledger row, the transaction it starts and ends, and the two transition
// settings read when it is made.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/Database.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "depreciation/EDepreciationError.h"
#include "depreciation/TGenkaSyokyakuSisanCalc.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

namespace rendo {
namespace {

using namespace std::chrono_literals;

// The dataset's settings registry as the data module offers it: a missing
// item reads as the default.
class RecordedSettings : public SettingReader {
public:
    int readInteger(std::string_view group, std::string_view item, int defaultValue) override {
        asked.emplace_back(std::string(group) + "/" + std::string(item));
        const auto found = values.find(std::string(item));
        return found == values.end() ? defaultValue : found->second;
    }

    std::map<std::string, int> values;
    std::vector<std::string> asked;
};

class SisanCalcTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = m_dir.file("hmacc.fdb");
        test::createDatasetDatabase(path);
        test::connect(m_db, path);
        m_transaction.params() = {"read_committed", "rec_version", "nowait"};
        m_live.KISHU = 2020y / 1 / 1;
        m_live.KIMATU = 2020y / 12 / 31;
        m_live.SIME = 99;
        m_live.DATATYPE = 2;
        deriveAccPeriods(m_live);
    }

    void run(const std::string& sql) {
        db::Transaction transaction(m_db);
        transaction.start();
        db::Query query(m_db, transaction);
        query.setSql(sql);
        query.execute();
        transaction.commit();
    }

    test::TempDir m_dir;
    db::Database m_db;
    db::Transaction m_transaction{m_db};
    TACCINF m_live;
    RecordedSettings m_settings;
};

TEST_F(SisanCalcTest, ComputesAnAssetFromItsLedgerRowInItsOwnTransaction) {
    // A 200 % asset held since 2013 that reaches its guaranteed amount; the
    // columns left out are NULL or their defaults.
    run("INSERT INTO KS_SISAN (REC, MEISYOU, GSHOUHOU, SYUTODATE, SYUTOKIN, KISYUMISYOUKIN, "
        "TAIYOUYY, SYOUKIKANSTR, SYOUKIKANEND, SYOUKINKEI, JIGYOUWARIAI_NEW, JIGYOUWARIAI, "
        "KAITEISYUTOKUKAGAKU) "
        "VALUES (7, '車両', 2, '2013-01-01', 1000000, 262144, 10, 1, 12, 65536, 80, 50, NULL)");
    TGenkaSyokyakuSisanCalc calc(m_db, m_transaction, m_settings, m_live);
    TGenkaSyokyakuSisanRec rec;
    calc.CalcAsset(7, rec);
    EXPECT_FALSE(m_transaction.active());  // started and committed by the call
    EXPECT_EQ(rec.FUTUSYOUKIN, Money::fromYen(65'536));
    EXPECT_EQ(rec.KAITEISYUTOKUKAGAKU, Money::fromYen(262'144));
    EXPECT_EQ(rec.Status, 5);
    EXPECT_EQ(rec.SYOURITU, Money::fromTenThousandths(2000));
    EXPECT_EQ(isoText(rec.AcqDate), "2013-01-01");
    EXPECT_FALSE(isDateSet(rec.DecreaseDate));
    // The share is JIGYOUWARIAI_NEW, read under the older column's name.
    EXPECT_EQ(rec.JIGYOUWARIAI, Money::fromYen(80));
    EXPECT_EQ(rec.BusinessAmount, Money::fromYen(52'428));

    // An asset without a row: the initial record.
    calc.CalcAsset(8, rec);
    EXPECT_EQ(rec.RateKind, 2);
    EXPECT_EQ(rec.Status, 0);
    EXPECT_EQ(rec.JIGYOUWARIAI, Money::fromYen(100));
    EXPECT_EQ(rec.FUTUSYOUKIN, Money{});
}

TEST_F(SisanCalcTest, LeavesTheCallersTransactionOpen) {
    run("INSERT INTO KS_SISAN (REC, GSHOUHOU, SYUTODATE, SYUTOKIN, SYOUKIKANSTR, SYOUKIKANEND) "
        "VALUES (1, 5, '2020-05-01', 250000, 5, 12)");
    db::Transaction own(m_db);
    TGenkaSyokyakuSisanCalc calc(m_db, m_transaction, m_settings, m_live);
    calc.SetTransaction(own);
    own.start();
    TGenkaSyokyakuSisanRec rec;
    calc.CalcAsset(1, rec);
    EXPECT_TRUE(own.active());
    EXPECT_FALSE(m_transaction.active());
    EXPECT_EQ(rec.FUTUSYOUKIN, Money::fromYen(250'000));
    EXPECT_TRUE(rec.InPeriod);
    own.commit();
}

TEST_F(SisanCalcTest, ReadsEachAssetsOwnRowAcrossCallsAndTransactions) {
    // A statement reader calls one calculator for every asset of the ledger,
    // in its own transactions and in the caller's: each call must see the
    // row of the asset it names, never the one read before.
    run("INSERT INTO KS_SISAN (REC, GSHOUHOU, SYUTODATE, SYUTOKIN, SYOUKIKANSTR, SYOUKIKANEND) "
        "VALUES (1, 5, '2020-05-01', 250000, 5, 12)");
    run("INSERT INTO KS_SISAN (REC, GSHOUHOU, SYUTODATE, SYUTOKIN, SYOUKIKANSTR, SYOUKIKANEND) "
        "VALUES (2, 5, '2020-07-01', 120000, 7, 12)");
    TGenkaSyokyakuSisanCalc calc(m_db, m_transaction, m_settings, m_live);
    TGenkaSyokyakuSisanRec rec;
    calc.CalcAsset(1, rec);
    EXPECT_EQ(rec.FUTUSYOUKIN, Money::fromYen(250'000));
    calc.CalcAsset(2, rec);
    EXPECT_EQ(rec.FUTUSYOUKIN, Money::fromYen(120'000));

    db::Transaction own(m_db);
    calc.SetTransaction(own);
    own.start();
    for (const auto& [asset, cost] : {std::pair{1, 250'000}, std::pair{2, 120'000}}) {
        SCOPED_TRACE(asset);
        calc.CalcAsset(asset, rec);
        EXPECT_EQ(rec.FUTUSYOUKIN, Money::fromYen(cost));  // a small asset: its cost
    }
    own.commit();
}

TEST_F(SisanCalcTest, FailuresPassToTheCallerAfterTheTransactionEnds) {
    run("INSERT INTO KS_SISAN (REC, GSHOUHOU, SYUTODATE, SYUTOKIN) "
        "VALUES (1, 1, '2020-05-01', 100000)");
    TGenkaSyokyakuSisanRec rec;
    {
        // A fiscal year of thirteen months cannot be computed.
        TGenkaSyokyakuSisanCalc calc(m_db, m_transaction, m_settings, m_live);
        calc.AccInf().KIMATU = 2021y / 1 / 31;
        EXPECT_THROW(calc.CalcAsset(1, rec), EDepreciationError);
        EXPECT_FALSE(m_transaction.active());
    }
    // A database failure: the ledger is gone.
    run("DROP TABLE KS_SISAN");
    TGenkaSyokyakuSisanCalc calc(m_db, m_transaction, m_settings, m_live);
    EXPECT_THROW(calc.CalcAsset(1, rec), db::FbError);
    EXPECT_FALSE(m_transaction.active());
}

TEST_F(SisanCalcTest, ReadsTheTransitionSettingsWhenMade) {
    {
        TGenkaSyokyakuSisanCalc calc(m_db, m_transaction, m_settings, m_live);
        EXPECT_EQ(calc.Keika250Setting(), 0);  // not in the registry: 0
        EXPECT_EQ(calc.Keika200Setting(), 0);
        EXPECT_EQ(calc.Keika250Period(), 0);
        EXPECT_EQ(calc.Keika200Period(), 0);
    }
    EXPECT_EQ(m_settings.asked,
              (std::vector<std::string>{"減価償却設定/250%定率法で償却する経過措置",
                                        "減価償却設定/200%定率法で償却する経過措置"}));

    m_settings.values = {{"250%定率法で償却する経過措置", 1}, {"200%定率法で償却する経過措置", 2}};
    m_live.KISHU = 2012y / 1 / 1;
    m_live.KIMATU = 2012y / 12 / 31;
    deriveAccPeriods(m_live);
    TGenkaSyokyakuSisanCalc calc(m_db, m_transaction, m_settings, m_live);
    EXPECT_EQ(calc.Keika250Setting(), 1);
    EXPECT_EQ(calc.Keika200Setting(), 2);
    EXPECT_EQ(calc.Keika250Period(), 1);
    EXPECT_EQ(calc.Keika200Period(), 1);
}

}  // namespace
}  // namespace rendo
