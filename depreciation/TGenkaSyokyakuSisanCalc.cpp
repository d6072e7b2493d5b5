#include "depreciation/TGenkaSyokyakuSisanCalc.h"

#include "db/Transaction.h"
#include "depreciation/KsSisanRow.h"

namespace rendo {

namespace {

constexpr const char* kSettingGroup = "減価償却設定";
constexpr const char* kKeika250Item = "250%定率法で償却する経過措置";
constexpr const char* kKeika200Item = "200%定率法で償却する経過措置";

KsSisanRow rowOf(const db::Query& q) {
    auto integer = [&q](const char* name) { return q.field(name).asInt(); };
    auto money = [&q](const char* name) {
        return Money::fromTenThousandths(q.field(name).asMoney());
    };
    auto text = [&q](const char* name) { return q.field(name).asString(); };
    auto date = [&q](const char* name) { return q.field(name).asDate(); };

    KsSisanRow row;
    row.REC = integer("REC");
    row.SCODE = text("SCODE");
    row.KANRI = text("KANRI");
    row.KCODE = text("KCODE");
    row.HCODE = text("HCODE");
    row.BCODE = text("BCODE");
    row.MEISYOU = text("MEISYOU");
    row.SURYO = money("SURYO");
    row.JYOKYO = integer("JYOKYO");
    row.GSKAHI = integer("GSKAHI");
    row.GSHOUHOU = integer("GSHOUHOU");
    row.GSSISANZEI = integer("GSSISANZEI");
    row.SYUTODATE = date("SYUTODATE");
    row.SYUTOSWK = integer("SYUTOSWK");
    row.SIHAKCODE = text("SIHAKCODE");
    row.SIHAHCODE = text("SIHAHCODE");
    row.KOUNYUTAXCODE = integer("KOUNYUTAXCODE");
    row.KOUNYUKIN = money("KOUNYUKIN");
    row.KOUNYUTAX = money("KOUNYUTAX");
    row.KOUNYUTAXCALCU = integer("KOUNYUTAXCALCU");
    row.ISINPKOUNYUTAX = integer("ISINPKOUNYUTAX");
    row.SYUTOKIN = money("SYUTOKIN");
    row.ISINPSYUTOKIN = integer("ISINPSYUTOKIN");
    row.KISYUMISYOUKIN = money("KISYUMISYOUKIN");
    row.KISOKIN = money("KISOKIN");
    row.ISINPKISOKIN = integer("ISINPKISOKIN");
    row.TAIYOUYY = integer("TAIYOUYY");
    row.SYOURITU = money("SYOURITU");
    row.ISINPSYOURITU = integer("ISINPSYOURITU");
    row.JYOBAI = integer("JYOBAI");
    row.GENSYODATE = date("GENSYODATE");
    row.GENSYOSWK = integer("GENSYOSWK");
    row.SYUNYUKCODE = text("SYUNYUKCODE");
    row.SYUNYUHCODE = text("SYUNYUHCODE");
    row.BAIKYAKUTAXCODE = integer("BAIKYAKUTAXCODE");
    row.BAIKYAKUKIN = money("BAIKYAKUKIN");
    row.BAIKYAKUTAX = money("BAIKYAKUTAX");
    row.BAIKYAKUTAXCALCU = integer("BAIKYAKUTAXCALCU");
    row.ISINPBAIKYAKUTAX = integer("ISINPBAIKYAKUTAX");
    row.SYOUKIKANSTR = integer("SYOUKIKANSTR");
    row.SYOUKIKANEND = integer("SYOUKIKANEND");
    row.ISINPSYOUKIKAN = integer("ISINPSYOUKIKAN");
    row.FUTUSYOUKIN = money("FUTUSYOUKIN");
    row.ISINPFUTUSYOUKIN = integer("ISINPFUTUSYOUKIN");
    row.WARISYOUKIN = money("WARISYOUKIN");
    row.SYOUKINKEI = money("SYOUKINKEI");
    row.MATUMISYOUKIN = money("MATUMISYOUKIN");
    row.TEKIYO = text("TEKIYO");
    row.TRANSKBN = integer("TRANSKBN");
    row.ZANKAHOSYOUGAKU = money("ZANKAHOSYOUGAKU");
    row.JIGYOUWARIAI = money("JIGYOUWARIAI");
    row.KAITEISYUTOKUKAGAKU = money("KAITEISYUTOKUKAGAKU");
    row.KAITEISYUTOKUKAGAKU_INPUT = money("KAITEISYUTOKUKAGAKU_INPUT");
    row.ISINPKAITEISYUTOKUKAGAKU = integer("ISINPKAITEISYUTOKUKAGAKU");
    row.TEIRITU250 = integer("TEIRITU250");
    row.TEIRITU200 = integer("TEIRITU200");
    row.TAIYONENSU200 = integer("TAIYONENSU200");
    row.SYUTOKUKAGAKUCHOSEI = money("SYUTOKUKAGAKUCHOSEI");
    return row;
}

}  // namespace

TGenkaSyokyakuSisanCalc::TGenkaSyokyakuSisanCalc(db::Database& dataset,
                                                 db::Transaction& mainTransaction,
                                                 SettingReader& settings, const TACCINF& live)
    : m_engine(live), m_query(dataset, mainTransaction) {
    const auto periods = DepreciationEngine::DeriveTransitionPeriods(m_engine.accInf());
    m_keika250Period = periods.keika250;
    m_keika200Period = periods.keika200;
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
            m_engine.CalcRow(rowOf(m_query));
        }
        m_query.close();
    } catch (...) {
        m_query.close();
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

}  // namespace rendo
