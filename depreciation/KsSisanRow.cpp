/*
 * Builds a KsSisanRow from the current row of a ledger query by reading the columns one after
 * another through a cursor that compares each column's name with the one expected. FromQuery must
 * ask for the columns in exactly the statement's order; a mismatch throws logic_error naming both
 * names, and the members after it stay unfilled. Money columns arrive as ten-thousandths of a yen
 * and become Money directly.
 */
#include "depreciation/KsSisanRow.h"

#include <stdexcept>

#include "db/Query.h"

namespace rendo {

namespace {

// Reads the columns in the order of the statement: a lookup by name for each
// of the sixty columns of every row would cost more than the row itself. The
// name is still compared, so that a statement out of step with the row fails
// at once instead of filling the wrong members.
class ColumnCursor {
public:
    explicit ColumnCursor(const db::Query& query) : m_query(query) {}

    // Takes the field at the running position and moves past it even when the name check then
    // throws; FromQuery makes a new cursor for each row, so each row starts at column zero.
    db::QueryField next(std::string_view name) {
        const db::QueryField field = m_query.field(m_index++);
        if (field.name() != name) {
            throw std::logic_error("the ledger statement has " + field.name() + " where " +
                                   std::string(name) + " belongs");
        }
        return field;
    }
    std::int32_t integer(std::string_view name) { return next(name).asInt(); }
    // The value is taken as ten-thousandths of a yen: a raw 12345 is 1.2345 yen.
    Money money(std::string_view name) { return Money::fromTenThousandths(next(name).asMoney()); }
    std::string text(std::string_view name) { return next(name).asString(); }
    Date date(std::string_view name) { return next(name).asDate(); }

private:
    const db::Query& m_query;
    // Position of the next column; each call of next uses one, whatever the name.
    unsigned m_index = 0;
};

}  // namespace

KsSisanRow KsSisanRow::FromQuery(const db::Query& query) {
    ColumnCursor c(query);
    KsSisanRow row;
    // The reads below follow the statement's select list. A column added there needs a read here
    // at the same place, or every later read fails the name check.
    row.REC = c.integer("REC");
    row.SCODE = c.text("SCODE");
    row.KANRI = c.text("KANRI");
    row.KCODE = c.text("KCODE");
    row.HCODE = c.text("HCODE");
    row.BCODE = c.text("BCODE");
    row.MEISYOU = c.text("MEISYOU");
    row.SURYO = c.money("SURYO");
    row.JYOKYO = c.integer("JYOKYO");
    row.GSKAHI = c.integer("GSKAHI");
    row.GSHOUHOU = c.integer("GSHOUHOU");
    row.GSSISANZEI = c.integer("GSSISANZEI");
    row.SYUTODATE = c.date("SYUTODATE");
    row.SYUTOSWK = c.integer("SYUTOSWK");
    row.SIHAKCODE = c.text("SIHAKCODE");
    row.SIHAHCODE = c.text("SIHAHCODE");
    row.KOUNYUTAXCODE = c.integer("KOUNYUTAXCODE");
    row.KOUNYUKIN = c.money("KOUNYUKIN");
    row.KOUNYUTAX = c.money("KOUNYUTAX");
    row.KOUNYUTAXCALCU = c.integer("KOUNYUTAXCALCU");
    row.ISINPKOUNYUTAX = c.integer("ISINPKOUNYUTAX");
    row.SYUTOKIN = c.money("SYUTOKIN");
    row.ISINPSYUTOKIN = c.integer("ISINPSYUTOKIN");
    row.KISYUMISYOUKIN = c.money("KISYUMISYOUKIN");
    row.KISOKIN = c.money("KISOKIN");
    row.ISINPKISOKIN = c.integer("ISINPKISOKIN");
    row.TAIYOUYY = c.integer("TAIYOUYY");
    row.SYOURITU = c.money("SYOURITU");
    row.ISINPSYOURITU = c.integer("ISINPSYOURITU");
    row.JYOBAI = c.integer("JYOBAI");
    row.GENSYODATE = c.date("GENSYODATE");
    row.GENSYOSWK = c.integer("GENSYOSWK");
    row.SYUNYUKCODE = c.text("SYUNYUKCODE");
    row.SYUNYUHCODE = c.text("SYUNYUHCODE");
    row.BAIKYAKUTAXCODE = c.integer("BAIKYAKUTAXCODE");
    row.BAIKYAKUKIN = c.money("BAIKYAKUKIN");
    row.BAIKYAKUTAX = c.money("BAIKYAKUTAX");
    row.BAIKYAKUTAXCALCU = c.integer("BAIKYAKUTAXCALCU");
    row.ISINPBAIKYAKUTAX = c.integer("ISINPBAIKYAKUTAX");
    row.SYOUKIKANSTR = c.integer("SYOUKIKANSTR");
    row.SYOUKIKANEND = c.integer("SYOUKIKANEND");
    row.ISINPSYOUKIKAN = c.integer("ISINPSYOUKIKAN");
    row.FUTUSYOUKIN = c.money("FUTUSYOUKIN");
    row.ISINPFUTUSYOUKIN = c.integer("ISINPFUTUSYOUKIN");
    row.WARISYOUKIN = c.money("WARISYOUKIN");
    row.SYOUKINKEI = c.money("SYOUKINKEI");
    row.MATUMISYOUKIN = c.money("MATUMISYOUKIN");
    row.TEKIYO = c.text("TEKIYO");
    row.TRANSKBN = c.integer("TRANSKBN");
    row.ZANKAHOSYOUGAKU = c.money("ZANKAHOSYOUGAKU");
    row.JIGYOUWARIAI = c.money("JIGYOUWARIAI");
    row.KAITEISYUTOKUKAGAKU = c.money("KAITEISYUTOKUKAGAKU");
    row.KAITEISYUTOKUKAGAKU_INPUT = c.money("KAITEISYUTOKUKAGAKU_INPUT");
    row.ISINPKAITEISYUTOKUKAGAKU = c.integer("ISINPKAITEISYUTOKUKAGAKU");
    row.TEIRITU250 = c.integer("TEIRITU250");
    row.TEIRITU200 = c.integer("TEIRITU200");
    row.TAIYONENSU200 = c.integer("TAIYONENSU200");
    row.SYUTOKUKAGAKUCHOSEI = c.money("SYUTOKUKAGAKUCHOSEI");
    // Columns after the last one read are neither read nor checked, so a statement with extra
    // trailing columns still gives a row.
    return row;
}

}  // namespace rendo
