// The settlement-statement readers on a real dataset database (embedded
// engine): which asset lands in which list, the statement's row limit and its
// small-asset total, the ledger order, the transitional flags each form
// carries, and a run that stops on a failure.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"
#include "depreciation/EAssetError.h"
#include "depreciation/IKessansyoContext.h"
#include "depreciation/TFudosanKessansyoIO.h"
#include "depreciation/TIppanKessansyoIO.h"
#include "depreciation/TNougyouKessansyoIO.h"
#include "platform/MessageDialog.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

namespace rendo {
namespace {

using namespace std::chrono_literals;

// The open dataset as the data module would offer it, without the data
// module: the connection, its main transaction, the basic settings of a
// calendar year 2024 of an individual, a settings registry without entries,
// and a record of the database failures handed to the error reporter.
class LedgerContext : public IKessansyoContext, public SettingReader {
public:
    // KISHU and KIMATU set a calendar year 2024, and deriveAccPeriods must run after them so the
    // derived periods match. The last test changes KIMATU and calls it again for the same reason.
    LedgerContext() {
        // These are Firebird transaction options; nowait makes a lock conflict fail at once
        // instead of blocking the test.
        transaction.params() = {"read_committed", "rec_version", "nowait"};
        inf.DATATYPE = 2;
        inf.KISHU = 2024y / 1 / 1;
        inf.KIMATU = 2024y / 12 / 31;
        inf.SIME = 99;
        deriveAccPeriods(inf);
    }

    db::Database& datasetDatabase() override { return database; }
    db::Transaction& datasetTransaction() override { return transaction; }
    const TACCINF& liveAccInf() override { return inf; }
    int operatorBusinessKind() override { return 0; }
    SettingReader& settingReader() override { return *this; }
    // Only the context and the message are kept, joined by one space, and the FbError is dropped.
    // The failure test compares against exactly this shape, "TKojinKessansyoIO.SelectIppan "
    // followed by the message.
    void reportDbError(const db::FbError&, std::string_view context,
                       std::string_view message) override {
        reports.push_back(std::string(context) + " " + std::string(message));
    }
    // Every key answers with the caller's default, so each reader sees its settings as if none
    // were ever stored.
    int readInteger(std::string_view, std::string_view, int defaultValue) override {
        return defaultValue;
    }

    db::Database database;
    // Members are built in declaration order, so the transaction is bound to an already
    // constructed database and is destroyed before it.
    db::Transaction transaction{database};
    TACCINF inf;
    std::vector<std::string> reports;
};

enum class Form { Ippan, Fudosan, Nougyou };

// The nullptr after the switch is reached only for a value outside the three enumerators; every
// test passes one of them.
std::unique_ptr<TKojinKessansyoIO> readerFor(Form form, IKessansyoContext& context) {
    switch (form) {
        case Form::Ippan:
            return std::make_unique<TIppanKessansyoIO>(context);
        case Form::Fudosan:
            return std::make_unique<TFudosanKessansyoIO>(context);
        case Form::Nougyou:
            return std::make_unique<TNougyouKessansyoIO>(context);
    }
    return nullptr;
}

// One ledger row; the columns left out keep their declared defaults.
struct Asset {
    int REC = 0;
    std::string KANRI;
    std::string MEISYOU;
    std::optional<int> GSHOUHOU = 1;  // nullopt: NULL
    Date SYUTODATE = 2020y / 1 / 1;
    int JYOBAI = 0;
    std::int64_t KISYUMISYOUKIN = 500000;  // yen
    std::int64_t SYOUKINKEI = 1000000;     // yen
    int TEIRITU250 = 0;
    int TEIRITU200 = 0;
};

// Integer division truncates, so any fraction of a yen is dropped and negative amounts move toward
// zero.
std::int64_t yenOf(Money amount) {
    return amount.raw() / Money::kScale;
}

// The names keep the list's order, so comparing two of these vectors checks both membership and
// ledger order.
std::vector<std::string> namesOf(const TGenkaSyokyakuRecArray& rows) {
    std::vector<std::string> names;
    for (const TGenkaSyokyakuRec& row : rows) {
        names.push_back(row.MEISYOU);
    }
    return names;
}

class KessansyoReader : public ::testing::Test {
protected:
    // Each test gets a freshly created dataset file in its own temporary directory, so ledger rows
    // and dropped columns never leak between tests.
    void SetUp() override {
        const std::string path = m_dir.file("hmacc.fdb");
        test::createDatasetDatabase(path);
        test::connect(m_context.database, path);
    }

    void sql(const std::string& text) { db::runSqlScript(m_context.database, text); }

    // Replaces the ledger.
    void ledger(const std::vector<Asset>& assets) {
        // The ledger is written in its own transaction and committed, so under the read-committed
        // main transaction the reader's run sees every row.
        db::Transaction transaction(m_context.database);
        transaction.start();
        db::Query q(m_context.database, transaction);
        // The table is emptied first, so a case sees only the assets it passes; each loop
        // iteration in the tests relies on this.
        q.setSql("DELETE FROM KS_SISAN");
        q.execute();
        // Columns not in Asset are fixed for every row: cost 1,000,000, 10 for TAIYOUYY, period
        // months 1 to 12, and SYUTOKUKAGAKUCHOSEI 800,000. The small-asset totals and the flag
        // test depend on these figures.
        q.setSql(
            "INSERT INTO KS_SISAN (REC, KANRI, MEISYOU, GSHOUHOU, SYUTODATE, SYUTOKIN,\n"
            "  KISYUMISYOUKIN, TAIYOUYY, SYOUKIKANSTR, SYOUKIKANEND, SYOUKINKEI, JYOBAI,\n"
            "  GENSYODATE, TEIRITU250, TEIRITU200, SYUTOKUKAGAKUCHOSEI)\n"
            "VALUES (:REC, :KANRI, :MEISYOU, :GSHOUHOU, :SYUTODATE, 1000000,\n"
            "  :KISYUMISYOUKIN, 10, 1, 12, :SYOUKINKEI, :JYOBAI, '2024-06-30', :T250, :T200, "
            "800000)");
        for (const Asset& a : assets) {
            q.param("REC").setInt(a.REC);
            q.param("KANRI").setString(a.KANRI);
            q.param("MEISYOU").setString(a.MEISYOU);
            if (a.GSHOUHOU) {
                q.param("GSHOUHOU").setInt(*a.GSHOUHOU);
            } else {
                q.param("GSHOUHOU").setNull();
            }
            q.param("SYUTODATE").setDate(a.SYUTODATE);
            // The money parameter takes ten-thousandths of a yen: the default 500,000 yen is
            // stored as 5,000,000,000.
            q.param("KISYUMISYOUKIN").setMoney(a.KISYUMISYOUKIN * 10000);
            q.param("SYOUKINKEI").setMoney(a.SYOUKINKEI * 10000);
            q.param("JYOBAI").setInt(a.JYOBAI);
            q.param("T250").setInt(a.TEIRITU250);
            q.param("T200").setInt(a.TEIRITU200);
            q.execute();
        }
        transaction.commit();
    }

    // `ordinary` straight-line assets and `small` small assets of the year.
    void ledgerOf(int ordinary, int small) {
        // Ordinary rows get REC 1 to n under KANRI "A", and small ones REC 101 onward under "B".
        // Small assets therefore sort after ordinary ones, and their acquisition date in May 2024
        // falls inside the year.
        std::vector<Asset> assets;
        for (int i = 1; i <= ordinary; ++i) {
            assets.push_back({.REC = i, .KANRI = "A", .MEISYOU = "資産" + std::to_string(i)});
        }
        for (int i = 1; i <= small; ++i) {
            assets.push_back({.REC = 100 + i,
                              .KANRI = "B",
                              .MEISYOU = "少額" + std::to_string(i),
                              .GSHOUHOU = 5,
                              .SYUTODATE = 2024y / 5 / 1});
        }
        ledger(assets);
    }

    test::TempDir m_dir;
    LedgerContext m_context;
    platform::ScriptedMessages m_messages;
};

TEST_F(KessansyoReader, AStatementThatCannotHoldEveryRowPointsToASeparateSheet) {
    struct Case {
        const char* what;
        Form form;
        int ordinary;
        int small;
        bool overflow;
    } const cases[] = {
        {"an empty ledger", Form::Ippan, 0, 0, false},
        {"eleven general rows fill the general form", Form::Ippan, 11, 0, false},
        {"ten rows and the small-asset total fill it too", Form::Ippan, 10, 2, false},
        {"eleven rows and the small-asset total overflow", Form::Ippan, 11, 1, true},
        {"the agricultural form holds eleven rows as well", Form::Nougyou, 11, 1, true},
        {"the real-estate form holds twelve rows", Form::Fudosan, 12, 0, false},
        {"eleven and the total fill the real-estate form", Form::Fudosan, 11, 1, false},
        {"twelve and the total overflow it", Form::Fudosan, 12, 1, true},
    };
    // Every case reuses the same context and main transaction. ledgerOf replaces the ledger, so no
    // case inherits the previous one's rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ledgerOf(c.ordinary, c.small);
        const auto reader = readerFor(c.form, m_context);
        // The main transaction is not active here, so the run must start it and end it itself,
        // which is checked right after.
        reader->SetTransaction(m_context.transaction);
        reader->Run(0);
        ASSERT_TRUE(reader->Completed());
        EXPECT_FALSE(m_context.transaction.active()) << "the run ends the transaction it started";

        const TKessansyoRec& statement = reader->Statement();
        const TGenkaSyokyakuRecArray& assets = reader->AssetList();
        EXPECT_EQ(reader->SmallAssetList().size(), static_cast<size_t>(c.small));
        EXPECT_EQ(statement.GenkaOverflow, c.overflow);
        EXPECT_EQ(statement.GenkaNote, c.overflow ? "別紙参照" : "");
        // The total row of the small assets closes the list only when the
        // statement overflows; otherwise it is the statement's next row.
        const size_t totalRows = c.overflow && c.small > 0 ? 1 : 0;
        ASSERT_EQ(assets.size(), static_cast<size_t>(c.ordinary) + totalRows);
        const TGenkaSyokyakuRec* total = nullptr;
        if (totalRows == 1) {
            total = &assets.back();
        } else if (c.small > 0) {
            // at() throws if the statement holds fewer rows than expected, so a short statement
            // fails the case instead of reading past the end.
            total = &statement.GenkaRows.at(static_cast<size_t>(c.ordinary));
            EXPECT_EQ(statement.GenkaRows.at(static_cast<size_t>(c.ordinary) - 1).MEISYOU,
                      "資産" + std::to_string(c.ordinary));
        }
        if (total) {
            EXPECT_EQ(total->SummaryRow, 1);
            EXPECT_EQ(total->GSHOUHOU, 5);
            EXPECT_EQ(total->MEISYOU, "少額1") << "named after the first small asset";
            // Cost and business share of each small asset: 1,000,000 at 100 %.
            EXPECT_EQ(yenOf(total->SYUTOKIN), 1000000 * c.small);
            EXPECT_EQ(yenOf(total->BusinessAmount), 1000000 * c.small);
            // The total row takes the year end as its acquisition date, not any asset's own date.
            EXPECT_EQ(total->AcqDate, m_context.inf.KIMATU);
            EXPECT_EQ(total->TEKIYO, "措法28の2");
        }
        for (size_t i = 0; i < static_cast<size_t>(c.ordinary); ++i) {
            EXPECT_EQ(assets[i].SummaryRow, 0);
        }
    }
    // Across every case, including the overflowing ones, the reader raised no message box.
    EXPECT_TRUE(m_messages.texts().empty());
}

TEST_F(KessansyoReader, EveryAssetGoesWhereTheCalculatorPutsItInLedgerOrder) {
    // Expected order by KANRI then REC: 0001 (REC 2), then 0002 with REC 3 before REC 4, then
    // 0003, then 0009. The KANRI 0004 small asset was acquired in 2020, before the year, and must
    // appear in neither list nor in the count.
    ledger({
        {.REC = 9, .KANRI = "0003", .MEISYOU = "除却済み", .JYOBAI = 1},
        {.REC = 4, .KANRI = "0002", .MEISYOU = "売却済み", .JYOBAI = 2},
        {.REC = 3, .KANRI = "0002", .MEISYOU = "同番号で先のREC"},
        {.REC = 1, .KANRI = "0009", .MEISYOU = "償却済み", .KISYUMISYOUKIN = 1},
        // Without a method the year has no depreciation, nor does the ledger.
        {.REC = 2,
         .KANRI = "0001",
         .MEISYOU = "方法なし",
         .GSHOUHOU = std::nullopt,
         .SYOUKINKEI = 0},
        {.REC = 5, .KANRI = "0004", .MEISYOU = "前年の少額", .GSHOUHOU = 5},
        {.REC = 6,
         .KANRI = "0005",
         .MEISYOU = "今年の少額",
         .GSHOUHOU = 5,
         .SYUTODATE = 2024y / 3 / 1},
        // Acquired after the year: not part of it, in neither list, counted.
        {.REC = 7,
         .KANRI = "0006",
         .MEISYOU = "翌年の少額",
         .GSHOUHOU = 5,
         .SYUTODATE = 2025y / 2 / 1},
    });
    const auto reader = readerFor(Form::Ippan, m_context);
    reader->SetTransaction(m_context.transaction);
    reader->Run(0);
    ASSERT_TRUE(reader->Completed());

    // No status keeps an ordinary asset off the list; the order is the
    // management number, then the record number.
    EXPECT_EQ(namesOf(reader->AssetList()),
              (std::vector<std::string>{"方法なし", "同番号で先のREC", "売却済み", "除却済み",
                                        "償却済み"}));
    // A NULL method in the ledger reaches the row as 0.
    EXPECT_EQ(reader->AssetList().front().GSHOUHOU, 0);
    EXPECT_EQ(namesOf(reader->SmallAssetList()), (std::vector<std::string>{"今年の少額"}));
    // Only REC 7, acquired in 2025 after KIMATU, counts. The 2020 small asset is not counted as
    // not yet acquired.
    EXPECT_EQ(reader->NotYetAcquiredCount(), 1);
    EXPECT_TRUE(reader->Statement().HasSmallAssetTotal);
    EXPECT_FALSE(reader->Statement().GenkaOverflow);
}

TEST_F(KessansyoReader, OnlyTheGeneralFormCarriesTheTransitionalFlags) {
    struct Case {
        const char* what;
        Form form;
        int flags;
    } const cases[] = {
        {"general business", Form::Ippan, 1},
        {"real estate drops them", Form::Fudosan, 0},
        {"agriculture drops them", Form::Nougyou, 0},
    };
    // One declining-balance asset with both transitional flags set serves all three forms, so any
    // difference comes from the form alone.
    ledger({{.REC = 1,
             .KANRI = "1",
             .MEISYOU = "定率資産",
             .GSHOUHOU = 2,
             .SYUTODATE = 2010y / 4 / 1,
             .TEIRITU250 = 1,
             .TEIRITU200 = 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reader = readerFor(c.form, m_context);
        reader->SetTransaction(m_context.transaction);
        reader->Run(0);
        ASSERT_EQ(reader->AssetList().size(), 1u);
        const TGenkaSyokyakuRec& row = reader->AssetList().front();
        EXPECT_EQ(row.TEIRITU250, c.flags);
        EXPECT_EQ(row.TEIRITU200, c.flags);
        // The fixed 800,000 from the insert survives only where the flags do: 800,000 on the
        // general form and 0 elsewhere.
        EXPECT_EQ(yenOf(row.SYUTOKUKAGAKUCHOSEI), 800000 * c.flags);
        // The calculation itself followed the 200 % rules in every form:
        // 500,000 x 0.200.
        EXPECT_EQ(row.RateKind, 2);
        EXPECT_EQ(yenOf(row.FUTUSYOUKIN), 100000);
    }
}

// An asset the calculation cannot take is not the statement's failure to
// report: the run throws on, naming the asset, so that the export can say
// which one to put right.
TEST_F(KessansyoReader, AnAssetThatCannotBeComputedIsNamedNotReported) {
    struct Case {
        const char* what;
        std::string insert;
        std::string message;  // the start of it
        std::string name;
    } const cases[] = {
        {"stored months from 13 to 0",
         "INSERT INTO KS_SISAN (REC, KANRI, MEISYOU, GSHOUHOU, SYUTODATE, SYUTOKIN, TAIYOUYY,"
         " SYOUKIKANSTR, SYOUKIKANEND) VALUES (1, 'A', '月数不正', 1, '2020-01-01', 1000,"
         " 10, 13, 0)",
         "資産の償却期間（13月～0月）", "月数不正"},
        // A lease of one month over twelve months: twelve times the base,
        // beyond what a money amount holds.
        {"an amount out of range deep inside",
         "INSERT INTO KS_SISAN (REC, KANRI, MEISYOU, GSHOUHOU, SYUTODATE, SYUTOKIN,"
         " KISYUMISYOUKIN, TAIYOUYY, SYOUKIKANSTR, SYOUKIKANEND) VALUES (1, 'A', '巨額リース', 6,"
         " '2020-01-01', 900000000000000, 900000000000000, 1, 1, 12)",
         "資産の金額が大きすぎるため", "巨額リース"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ledger is emptied, and the raw insert then supplies columns that Asset does not
        // expose, such as the broken month range.
        ledger({});
        sql(c.insert);
        // Clearing both records makes the later checks see only what this case produced.
        m_messages.clear();
        m_context.reports.clear();
        const auto reader = readerFor(Form::Ippan, m_context);
        reader->SetTransaction(m_context.transaction);
        try {
            reader->Run(0);
            ADD_FAILURE() << "the run went through";
        } catch (const EAssetError& e) {
            // rfind with position 0 is a starts-with test; the message continues past the expected
            // prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            EXPECT_EQ(e.AssetName, c.name);
        }
        // A thrown asset error still leaves the run incomplete, raises no message box, sends no
        // database report, and ends the transaction the run started.
        EXPECT_FALSE(reader->Completed());
        EXPECT_TRUE(m_messages.texts().empty());
        EXPECT_TRUE(m_context.reports.empty());
        EXPECT_FALSE(m_context.transaction.active()) << "the transaction the run started is ended";
    }
}

TEST_F(KessansyoReader, AFailureStopsTheRunReportedOnceByWhoeverStartedTheTransaction) {
    // The ledger is written once. The cases change only the year end or the schema, and dropping
    // the column is permanent for this test, which is why that case comes last.
    ledgerOf(2, 1);
    struct Case {
        const char* what;
        std::string breakIt;
        bool callerTransaction;
        size_t messages;  // the reader's own box
        size_t reports;   // the database error reporter
    } const cases[] = {
        // Thirteen accounting months: the calculation has no rate for them.
        {"a year of thirteen months", "", false, 1, 0},
        {"the same inside the caller's transaction, dropped silently", "", true, 0, 0},
        // A column that only the calculator reads: the ledger's statement
        // fails in the engine.
        {"a database failure reading the ledger", "ALTER TABLE KS_SISAN DROP TAIYONENSU200", false,
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        m_context.reports.clear();
        if (c.breakIt.empty()) {
            // From 1 January 2024 to 31 January 2025 is thirteen accounting months.
            m_context.inf.KIMATU = 2025y / 1 / 31;
        } else {
            // The 2024 year end is restored so that only the dropped column can make this case
            // fail.
            m_context.inf.KIMATU = 2024y / 12 / 31;
            sql(c.breakIt);
        }
        // The periods are re-derived because KIMATU just changed.
        deriveAccPeriods(m_context.inf);
        if (c.callerTransaction) {
            // When the caller starts the transaction, the run must neither show its box nor end
            // that transaction (both checked below).
            m_context.transaction.start();
        }
        const auto reader = readerFor(Form::Ippan, m_context);
        reader->SetTransaction(m_context.transaction);
        reader->Run(0);

        EXPECT_FALSE(reader->Completed());
        EXPECT_TRUE(reader->AssetList().empty());
        EXPECT_EQ(m_messages.texts().size(), c.messages);
        if (c.messages == 1) {
            // The box text begins with the reader's failure message, a blank line and a detail
            // heading, and the details follow.
            EXPECT_EQ(m_messages.texts().front().rfind(
                          std::string(TKojinKessansyoIO::kFailureMessage) + "\n\n[詳細情報]\n", 0),
                      0u)
                << m_messages.texts().front();
        }
        EXPECT_EQ(m_context.reports.size(), c.reports);
        if (c.reports == 1) {
            EXPECT_EQ(m_context.reports.front(), std::string("TKojinKessansyoIO.SelectIppan ") +
                                                     TKojinKessansyoIO::kFailureMessage);
        }
        EXPECT_EQ(m_context.transaction.active(), c.callerTransaction)
            << "the run ends only a transaction it started";
        // The caller's transaction is rolled back here, so the next case starts with an inactive
        // main transaction.
        if (m_context.transaction.active()) {
            m_context.transaction.rollback();
        }
    }
}

TEST_F(KessansyoReader, RowsHandedOverAreTheListsRowsAndTheStatementIsTheSame) {
    struct Case {
        const char* what;
        int ordinary;
        int small;
    } const cases[] = {
        {"a statement with room for every row", 3, 1},
        {"an overflowing statement ends with the small-asset total", 12, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ledgerOf(c.ordinary, c.small);
        // The kept run stores the ledger rows in AssetList. The streamed run below hands each row
        // to the callback instead, and both read the same committed ledger.
        const auto kept = readerFor(Form::Ippan, m_context);
        kept->SetTransaction(m_context.transaction);
        kept->Run(0);
        const auto streamed = readerFor(Form::Ippan, m_context);
        streamed->SetTransaction(m_context.transaction);
        std::vector<std::string> handedOver;
        streamed->Run(0, [&](const TGenkaSyokyakuRec& row) { handedOver.push_back(row.MEISYOU); });
        ASSERT_TRUE(streamed->Completed());
        EXPECT_TRUE(streamed->AssetList().empty()) << "nothing of the ledger is kept";
        // Streaming covers every ledger row, including the small-asset total that closes an
        // overflowing list, in the same order as the kept list.
        EXPECT_EQ(handedOver, namesOf(kept->AssetList()));
        EXPECT_EQ(namesOf(streamed->SmallAssetList()), namesOf(kept->SmallAssetList()));
        EXPECT_EQ(namesOf(streamed->Statement().GenkaRows), namesOf(kept->Statement().GenkaRows));
        EXPECT_EQ(streamed->Statement().GenkaOverflow, kept->Statement().GenkaOverflow);
    }

    // What the receiver throws ends the run and reaches the caller as it is;
    // the transaction the run started is ended, and the reader shows nothing.
    const auto failing = readerFor(Form::Ippan, m_context);
    // This reader runs on the last case's ledger of 12 ordinary and 2 small assets.
    failing->SetTransaction(m_context.transaction);
    // The receiver's std::out_of_range reaches the caller as that same type, not wrapped in the
    // reader's own error.
    EXPECT_THROW(failing->Run(0, [](const TGenkaSyokyakuRec&) { throw std::out_of_range("x"); }),
                 std::out_of_range);
    EXPECT_FALSE(failing->Completed());
    EXPECT_FALSE(m_context.transaction.active());
    EXPECT_TRUE(m_messages.texts().empty());
}

}  // namespace
}  // namespace rendo
