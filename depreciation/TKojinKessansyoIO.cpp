#include "depreciation/TKojinKessansyoIO.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "db/Database.h"
#include "db/FbError.h"
#include "db/Transaction.h"
#include "depreciation/EAssetError.h"
#include "depreciation/EDepreciationError.h"
#include "depreciation/KsSisanRow.h"
#include "depreciation/LedgerRowCheck.h"
#include "depreciation/TGenkaSyokyakuSisanCalc.h"
#include "platform/LocalTime.h"
#include "platform/MessageDialog.h"

namespace rendo {

namespace {

constexpr int kSmallAssetMethod = 5;

// What the caller's row handler threw, carried past the reader's own
// failure handling to the caller unchanged.
struct HandlerFailure {
    std::exception_ptr error;
};

}  // namespace

TKojinKessansyoIO::TKojinKessansyoIO(IKessansyoContext& context, const TKessansyoForm& form)
    : m_context(context),
      m_form(form),
      m_query(context.datasetDatabase(), context.datasetTransaction()) {
    // Asking for the operator's usual facility makes it the current facility,
    // which the statement is made for.
    context.operatorBusinessKind();
    InitStatement();
}

void TKojinKessansyoIO::SetTransaction(db::Transaction& transaction) {
    m_query.setTransaction(transaction);
}

void TKojinKessansyoIO::InitStatement() {
    const TACCINF& inf = m_context.liveAccInf();
    m_statement = TKessansyoRec{};
    m_statement.KISHU = inf.KISHU;
    m_statement.KIMATU = inf.KIMATU;
    m_statement.CreatedAt = platform::localTimeText("%Y/%m/%d %H:%M:%S");
    m_statement.SHOUGOU = inf.SHOUGOU;
    m_statement.AO_SIMEI = inf.AO_SIMEI;
    m_statement.AO_YAGO = inf.AO_YAGO;
    m_statement.AO_ADD1 = inf.AO_ADD1;
    m_statement.AO_ADD2 = inf.AO_ADD2;
    m_statement.AO_TEL = inf.AO_TEL;
    m_statement.AO_GYOUSHU = inf.AO_GYOUSHU;
    m_statement.GenkaRows.assign(static_cast<size_t>(m_form.rowLimit), TGenkaSyokyakuRec{});
}

void TKojinKessansyoIO::Run(int /*option*/) {
    RunWith(nullptr);
}

void TKojinKessansyoIO::Run(int /*option*/, const TGenkaSyokyakuRecHandler& onAsset) {
    RunWith(&onAsset);
}

void TKojinKessansyoIO::RunWith(const TGenkaSyokyakuRecHandler* onAsset) {
    InitStatement();
    m_completed = false;
    db::Transaction& transaction = m_query.transaction();
    const bool started = !transaction.active();
    try {
        if (started) {
            transaction.start();
        }
        BuildGenkaRows(onAsset);
        if (started) {
            transaction.commit();
        }
        m_completed = true;
    } catch (const HandlerFailure& failure) {
        m_query.close();
        if (started) {
            CloseTransaction(transaction);
        }
        std::rethrow_exception(failure.error);
    } catch (const EAssetError&) {
        // One asset's values: the export says which, as for an asset without
        // acquisition date; nothing is reported here.
        m_query.close();
        if (started) {
            CloseTransaction(transaction);
        }
        throw;
    } catch (const db::FbError& error) {
        m_query.close();
        if (started) {
            m_context.reportDbError(error, m_form.errorContext, kFailureMessage);
            CloseTransaction(transaction);
        }
    } catch (const std::exception& error) {
        m_query.close();
        if (started) {
            platform::showMessage(std::string(kFailureMessage) + "\n\n[詳細情報]\n" + error.what(),
                                  platform::MsgType::Error, platform::MsgButtons::Ok);
            CloseTransaction(transaction);
        }
    }
}

void TKojinKessansyoIO::CloseTransaction(db::Transaction& transaction) noexcept {
    // What was read stays read; a connection that is gone cannot commit, and
    // then the transaction is let go so that nothing stays open behind it.
    try {
        if (transaction.active()) {
            transaction.commit();
        }
    } catch (...) {
        try {
            transaction.rollback();
        } catch (...) {
        }
    }
}

std::string TKojinKessansyoIO::AssetNameOf(std::int32_t rec) const {
    try {
        const std::string name = m_query.field("MEISYOU").asString();
        if (!name.empty()) {
            return name;
        }
    } catch (const std::exception&) {
        // The name itself cannot be read: the record number has to do.
    }
    return "（資産番号 " + std::to_string(rec) + "）";
}

void TKojinKessansyoIO::BuildGenkaRows(const TGenkaSyokyakuRecHandler* onAsset) {
    m_assetList.clear();
    m_smallAssetList.clear();
    m_notYetAcquired = 0;
    Money costs;            // S1
    Money businessAmounts;  // S2
    const TACCINF& inf = m_context.liveAccInf();

    TGenkaSyokyakuSisanCalc calc(m_context.datasetDatabase(), m_context.datasetTransaction(),
                                 m_context.settingReader(), inf);
    // Handed over, an asset is still kept while the statement has room for it.
    TGenkaSyokyakuRecArray handedOver;
    auto takeAsset = [&](TGenkaSyokyakuRec&& row) {
        if (onAsset == nullptr) {
            m_assetList.push_back(std::move(row));
            return;
        }
        try {
            (*onAsset)(row);
        } catch (...) {
            throw HandlerFailure{std::current_exception()};
        }
        if (handedOver.size() < static_cast<size_t>(m_form.rowLimit)) {
            handedOver.push_back(std::move(row));
        }
    };

    // The whole ledger in one statement, every column the calculator needs:
    // each asset is computed from the row in hand. The counts that size the
    // statement are those of the ledger as stored: assets with a method code
    // other than 5, and small assets dated within the year. An asset belongs
    // to a list where the calculator's view puts it: an asset without a
    // method code counts in neither and is still an ordinary asset, and
    // extends its list instead of being lost. An asset acquired after the
    // year is in neither list: it is counted, so that the user hears of it.
    int assetCount = 0;
    int smallCount = 0;
    std::int64_t rowsRead = 0;
    m_query.setSql(kKsSisanLedger);
    m_query.open();
    const db::QueryField recNo = m_query.field("REC");
    const db::QueryField method = m_query.field("GSHOUHOU");
    TGenkaSyokyakuSisanRec result;
    while (!m_query.eof()) {
        const std::int32_t rec = recNo.asInt();
        ++rowsRead;
        TGenkaSyokyakuRec row;
        try {
            const KsSisanRow ledgerRow = KsSisanRow::FromQuery(m_query);
            if (ledgerRow.GSHOUHOU != kSmallAssetMethod) {
                assetCount += method.isNull() ? 0 : 1;
            } else if (inf.KISHU <= ledgerRow.SYUTODATE && ledgerRow.SYUTODATE <= inf.KIMATU) {
                ++smallCount;
            }
            calc.CalcRow(ledgerRow, result);
            row = RowFrom(result);
            row.MEISYOU = ledgerRow.MEISYOU;
            row.SURYO = ledgerRow.SURYO.toDouble();
            row.TEKIYO = ledgerRow.TEKIYO;
            if (m_form.general) {
                row.SYOUKINKEI = ledgerRow.SYOUKINKEI;
            }
        } catch (const EDepreciationError&) {
            throw;  // names the asset or the year already
        } catch (const db::FbError&) {
            throw;  // the database's failure, reported as such
        } catch (const std::overflow_error&) {
            throw EAssetError("資産の金額が大きすぎるため、減価償却費を計算できません。",
                              AssetNameOf(rec));
        } catch (const std::exception& error) {
            // An amount out of range, a text that is not code page 932: the
            // user needs to know which asset to look at.
            throw EAssetError(
                std::string("資産の内容を処理できないため、減価償却費を計算できません。（") +
                    error.what() + "）",
                AssetNameOf(rec));
        }
        if (result.NotYetAcquired) {
            ++m_notYetAcquired;
        } else if (result.GSHOUHOU == kSmallAssetMethod) {
            if (result.InPeriod) {
                try {
                    costs += row.SYUTOKIN;
                    businessAmounts += row.BusinessAmount;
                } catch (const std::overflow_error&) {
                    throw EAssetError(
                        "少額減価償却資産の合計が大きすぎるため、減価償却費を計算できません。",
                        row.MEISYOU);
                }
                m_smallAssetList.push_back(std::move(row));
            }
        } else {
            takeAsset(std::move(row));
        }
        m_query.next();
    }
    m_query.close();
    CheckLedgerReadWhole(rowsRead);

    m_statement.HasSmallAssetTotal = smallCount > 0;
    const int smallFlag = m_statement.HasSmallAssetTotal ? 1 : 0;
    m_statement.GenkaOverflow = assetCount + smallFlag > m_form.rowLimit;
    if (m_statement.GenkaOverflow) {
        m_statement.GenkaNote = "別紙参照";
        if (m_statement.HasSmallAssetTotal) {
            takeAsset(SmallAssetTotalRow(costs, businessAmounts));
        }
        return;
    }
    const TGenkaSyokyakuRecArray& assets = onAsset == nullptr ? m_assetList : handedOver;
    size_t next = 0;
    for (; next < assets.size() && next < m_statement.GenkaRows.size(); ++next) {
        m_statement.GenkaRows[next] = assets[next];
    }
    if (m_statement.HasSmallAssetTotal && next < m_statement.GenkaRows.size()) {
        m_statement.GenkaRows[next] = SmallAssetTotalRow(costs, businessAmounts);
    }
}

void TKojinKessansyoIO::CheckLedgerReadWhole(std::int64_t rowsRead) {
    // The ordered read goes through an index; a damaged index page ends it
    // early (or at once) without an error, and a schedule of fewer assets
    // would look whole. The count reads the table itself, in the same
    // transaction: a different number means the ledger was not read whole.
    m_query.setSql("SELECT COUNT(*) AS N FROM KS_SISAN");
    m_query.open();
    const std::int64_t stored = m_query.eof() ? -1 : m_query.field("N").asInt64();
    m_query.close();
    if (stored != rowsRead) {
        throw EDepreciationError(
            "会計データの減価償却資産を最後まで読み取れませんでした（読み取れた資産 " +
            std::to_string(rowsRead) + " 件、登録されている資産 " + std::to_string(stored) +
            " 件）。会計データが破損している可能性があります。\n会計データ: " +
            m_context.datasetDatabase().name());
    }
}

TGenkaSyokyakuRec TKojinKessansyoIO::RowFrom(const TGenkaSyokyakuSisanRec& result) const {
    TGenkaSyokyakuRec row;
    row.RateKind = result.RateKind;
    row.AcqDate = result.AcqDate;
    row.SYUTOKIN = result.SYUTOKIN;
    row.GuaranteedAmount = Money::fromExtended(result.GuaranteedAmount);
    row.GuaranteeCost = result.GuaranteeCost;
    row.GuaranteeRatio = result.GuaranteeRatio;
    row.KISOKIN = result.KISOKIN;
    row.GSHOUHOU = result.GSHOUHOU;
    row.TAIYOUYY = result.TAIYOUYY;
    row.Rate = result.SYOURITU.toDouble();
    row.Months = LedgerMonthCount(result.SYOUKIKANSTR, result.SYOUKIKANEND);
    row.FUTUSYOUKIN = result.FUTUSYOUKIN;
    row.WARISYOUKIN = result.WARISYOUKIN;
    row.SYOUKINKEI = result.SYOUKINKEI;
    row.JIGYOUWARIAI = result.JIGYOUWARIAI.toDouble();
    row.BusinessAmount = result.BusinessAmount;
    row.MATUMISYOUKIN = result.MATUMISYOUKIN;
    row.OpeningValue = result.OpeningValue;
    row.KAITEISYUTOKUKAGAKU = result.KAITEISYUTOKUKAGAKU;
    row.RevisedRate = Money::fromTenThousandths(std::llround(result.RevisedRate * Money::kScale));
    row.SummaryRow = 0;
    row.JYOBAI = result.JYOBAI;
    row.MonthsPastDisposal = result.MonthsPastDisposal;
    if (m_form.general) {
        row.TEIRITU250 = result.TEIRITU250;
        row.TEIRITU200 = result.TEIRITU200;
        row.SYUTOKUKAGAKUCHOSEI = result.SYUTOKUKAGAKUCHOSEI;
    }
    return row;
}

TGenkaSyokyakuRec TKojinKessansyoIO::SmallAssetTotalRow(Money costs, Money businessAmounts) const {
    TGenkaSyokyakuRec row;
    row.RateKind = 0;
    row.MEISYOU = m_smallAssetList.empty() ? std::string() : m_smallAssetList.front().MEISYOU;
    row.SURYO = 0;
    row.AcqDate = m_context.liveAccInf().KIMATU;
    row.SYUTOKIN = costs;
    row.GSHOUHOU = 5;
    row.BusinessAmount = businessAmounts;
    row.TEKIYO = "措法28の2";
    row.SummaryRow = 1;
    return row;
}

}  // namespace rendo
