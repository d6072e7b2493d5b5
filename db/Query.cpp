/*
 * Runs one SQL statement against a Database within a Transaction, and registers itself with both
 * so that they can close it when they end. setSql parses named parameters and keeps the text.
 * QueryParam setters store typed values by upper-case name in m_values. open or execute prepares
 * the statement lazily in code page 932, then bindInput builds an input message that follows each
 * value's kind. Result rows land in the m_row buffer with the layout from the output metadata, and
 * QueryField reads them through info, data and nullAt, converting between SQL types. Order of
 * calls: setSql, then set parameters, then open or execute, then next and field reads.
 */
#include "db/Query.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "db/Database.h"
#include "db/FbClient.h"
#include "db/Transaction.h"
#include "platform/Cp932.h"
#include "platform/StringUtil.h"

namespace rendo::db {

using detail::guarded;
using detail::Status;

Query::Query(Database& database, Transaction& transaction)
    : m_database(&database), m_transaction(&transaction) {
    // Registering lets the database and the transaction reach this query while it lives, and the
    // destructor undoes both registrations.
    database.enlist(this);
    transaction.bind(this);
}

Query::~Query() {
    // The cursor and the statement are freed before the query leaves its database and transaction.
    releaseStatement();
    if (m_transaction) {
        m_transaction->unbind(this);
    }
    if (m_database) {
        m_database->delist(this);
    }
}

void Query::setTransaction(Transaction& transaction) {
    // Binding the same transaction again does nothing. Another transaction closes the open cursor
    // first, since that cursor was opened in the old one, but the prepared statement is kept.
    if (&transaction != m_transaction) {
        close();
        if (m_transaction) {
            m_transaction->unbind(this);
        }
        m_transaction = &transaction;
        transaction.bind(this);
    }
}

void Query::transactionGone() noexcept {
    close();
    // After this, transaction() throws std::logic_error until setTransaction binds another
    // transaction.
    m_transaction = nullptr;
}

Transaction& Query::transaction() const {
    if (!m_transaction) {
        throw std::logic_error("the query's transaction no longer exists");
    }
    return *m_transaction;
}

// open, execute and blobBytes call this before they use the transaction handle. prepare itself
// dereferences m_transaction without checking.
void Query::checkReady() const {
    if (!database().connected()) {
        throw std::logic_error("the database is not connected");
    }
    if (!transaction().active()) {
        throw std::logic_error("the transaction is not active");
    }
}

Database& Query::database() const {
    if (!m_database) {
        throw std::logic_error("the query's database no longer exists");
    }
    return *m_database;
}

void Query::setSql(std::string_view sql) {
    close();
    // Parameter values are cleared even when the text is unchanged, so callers must set them again
    // after each setSql.
    m_values.clear();
    if (m_statement && sql == m_sql) {
        return;  // the same text keeps its prepared statement
    }
    releaseStatement();
    m_sql = std::string(sql);
    if (m_paramCheck) {
        m_parsed = rewriteNamedParameters(m_sql);
    } else {
        // With the check off, the text is sent as written and names stays empty, so hasParam is
        // false for every name.
        m_parsed = NamedParameters{m_sql, {}};
    }
}

void Query::setParamCheck(bool check) {
    if (check != m_paramCheck) {
        m_paramCheck = check;
        // Releasing first is required, because setSql keeps the prepared statement when the text
        // is the same.
        releaseStatement();
        // A copy is passed because setSql assigns m_sql from its argument, and a view of m_sql
        // itself would be read while it is replaced.
        setSql(std::string(m_sql));
    }
}

bool Query::hasParam(std::string_view name) const {
    return !m_parsed.positionsOf(name).empty();
}

QueryParam Query::param(std::string_view name) {
    if (!hasParam(name)) {
        throw std::invalid_argument("the statement has no parameter :" + std::string(name));
    }
    // The name is stored upper-cased to match the keys in m_parsed.names: param("Rec") and ":rec"
    // both become "REC".
    return QueryParam(*this, platform::toUpperAscii(name));
}

void Query::clearParams() {
    m_values.clear();
}

Query::Value& Query::valueFor(const std::string& name) {
    // operator[] inserts a default Value when the name has none yet.
    return m_values[name];
}

void Query::releaseStatement() noexcept {
    // A cursor ends before the statement it reads.
    close();
    m_inMeta.reset();
    m_outMeta.reset();
    detail::endOrRelease(m_statement, [](Firebird::IStatement* statement, Status& status) {
        statement->free(&status);
    });
    m_fields.clear();
    m_row.clear();
}

void Query::databaseClosing() noexcept {
    releaseStatement();
}

// A statement is prepared once per text and then reused until setSql changes the text or the
// statement is released.
void Query::prepare() {
    if (m_statement) {
        return;
    }
    Database& db = database();
    // The statement text travels in the connection's character set, so that
    // Japanese literals such as '空き領域' compare with the stored text.
    const std::string text = platform::utf8ToCp932(m_parsed.sql);
    guarded([&] {
        Status status;
        m_statement = db.attachment()->prepare(&status, m_transaction->handle(),
                                               static_cast<unsigned>(text.size()), text.c_str(),
                                               static_cast<unsigned>(db.sqlDialect()),
                                               Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        // The statement type decides whether open or execute is allowed and which one execute
        // delegates to.
        m_statementType = m_statement->getType(&status);
        m_inMeta.reset(m_statement->getInputMetadata(&status));
        m_outMeta.reset(m_statement->getOutputMetadata(&status));
        describeOutput();
    });
}

void Query::describeOutput() {
    Status status;
    m_fields.clear();
    const unsigned count = m_outMeta->getCount(&status);
    for (unsigned i = 0; i < count; ++i) {
        FieldInfo f;
        const char* alias = m_outMeta->getAlias(&status, i);
        const char* field = m_outMeta->getField(&status, i);
        // The alias is preferred over the source column, so "SELECT NAME AS n" gives a field named
        // "N".
        f.name = platform::toUpperAscii(alias && *alias ? alias : (field ? field : ""));
        // The low bit of a Firebird type marks it nullable; clearing it lets the switches compare
        // plain types, so SQL_VARYING|1 becomes SQL_VARYING.
        f.type = m_outMeta->getType(&status, i) & ~1u;
        f.subType = m_outMeta->getSubType(&status, i);
        f.scale = m_outMeta->getScale(&status, i);
        f.length = m_outMeta->getLength(&status, i);
        f.charSet = m_outMeta->getCharSet(&status, i);
        f.offset = m_outMeta->getOffset(&status, i);
        f.nullOffset = m_outMeta->getNullOffset(&status, i);
        m_fields.push_back(std::move(f));
    }
    // The row buffer is sized from the output message, and data and nullAt read from it at each
    // field's offsets.
    m_row.assign(m_outMeta->getMessageLength(&status), 0);
}

namespace {

// ISC_DATE counts days from kIscEpoch. kZeroDate is day 0 of the serial day numbers that asDouble
// returns for dates.
constexpr std::chrono::sys_days kIscEpoch{std::chrono::year{1858} / 11 / 17};
constexpr std::chrono::sys_days kZeroDate{std::chrono::year{1899} / 12 / 30};

ISC_DATE toIscDate(std::chrono::year_month_day date) {
    // The day after kIscEpoch gives 1.
    return static_cast<ISC_DATE>((std::chrono::sys_days(date) - kIscEpoch).count());
}

std::chrono::year_month_day fromIscDate(ISC_DATE date) {
    return std::chrono::year_month_day(kIscEpoch + std::chrono::days(date));
}

// Text for the database: code page 932 for the connection's character set,
// as it is for UTF8 and binary (OCTETS) targets.
std::pair<std::string, unsigned> textFor(const std::string& utf8, unsigned declaredCharSet) {
    // UTF8 and OCTETS targets get the UTF-8 bytes unchanged. Every other target gets CP932 bytes
    // declared as SJIS.
    if (declaredCharSet == detail::kCharSetUtf8 || declaredCharSet == detail::kCharSetOctets) {
        return {utf8, declaredCharSet};
    }
    return {platform::utf8ToCp932(utf8), detail::kCharSetSjis};
}

std::string textFrom(std::string bytes, unsigned charSet) {
    if (charSet == detail::kCharSetUtf8 || charSet == detail::kCharSetOctets) {
        return bytes;
    }
    return platform::cp932ToUtf8(bytes);
}

// Exponents of 0 or below give 1.
std::int64_t pow10(int exponent) {
    std::int64_t value = 1;
    for (int i = 0; i < exponent; ++i) {
        value *= 10;
    }
    return value;
}

// value * 10^scale brought to `targetScale`, rounding half away from zero.
std::int64_t rescale(std::int64_t value, int scale, int targetScale) {
    // rescale(12345, -4, -2) has divisor 100, quotient 123 and remainder 45; since 90 < 100 the
    // result is 123. rescale(-125, -2, -1) gives quotient -12 and remainder -5; since 10 >= 10 the
    // result is -13. rescale(5, 0, -4) scales up to 50000.
    if (scale == targetScale) {
        return value;
    }
    if (scale > targetScale) {
        return value * pow10(scale - targetScale);
    }
    const std::int64_t divisor = pow10(targetScale - scale);
    const std::int64_t quotient = value / divisor;
    const std::int64_t remainder = value % divisor;
    if (2 * (remainder < 0 ? -remainder : remainder) >= divisor) {
        return quotient + (value < 0 ? -1 : 1);
    }
    return quotient;
}

std::string scaledText(std::int64_t value, int scale) {
    if (scale >= 0) {
        return std::to_string(value * pow10(scale));
    }
    const bool negative = value < 0;
    // The magnitude is computed in unsigned arithmetic so that the most negative int64 does not
    // overflow when it is negated.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    const size_t places = static_cast<size_t>(-scale);
    // (-5, -1) pads "5" to "05", which becomes "0.5" and then "-0.5". (1200, -2) gives "12.00",
    // whose trailing zeros and point are stripped to "12".
    if (digits.size() <= places) {
        digits.insert(0, places - digits.size() + 1, '0');
    }
    std::string text =
        digits.substr(0, digits.size() - places) + "." + digits.substr(digits.size() - places);
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return negative ? "-" + text : text;
}

std::string doubleText(double value) {
    char buffer[64];
    // to_chars without a precision gives the shortest text that reads back as the same double, so
    // 0.1 gives "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string dateText(std::chrono::year_month_day date) {
    char buffer[16];
    // The date is written as a four-digit year, a two-digit month and a two-digit day, separated
    // by '/'.
    std::snprintf(buffer, sizeof(buffer), "%04d/%02u/%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

// "123", "-0.5", "12.3456": a decimal text as ten-thousandths.
std::int64_t parseMoney(const std::string& text) {
    const std::string t = platform::trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool anyDigit = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        whole = whole * 10 + (t[i] - '0');
        anyDigit = true;
    }
    if (i < t.size() && t[i] == '.') {
        // Digits past the fifth are ignored, and the fifth rounds: "1.23455" has fraction 23455
        // over five digits, which rescale brings to 2346, giving 12346.
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            if (fractionDigits < 5) {
                fraction = fraction * 10 + (t[i] - '0');
                ++fractionDigits;
            }
            anyDigit = true;
        }
    }
    // "", "-", "." and "1,000" all throw; "+.5" is accepted and gives 5000.
    if (!anyDigit || i != t.size()) {
        throw std::invalid_argument("not an amount: " + text);
    }
    // For "-0.5", whole is 0 and rescale(5, -1, -4) is 5000, so the result is -5000.
    std::int64_t value = whole * 10000 + rescale(fraction, -fractionDigits, -4);
    return negative ? -value : value;
}

}  // namespace

// Works in two passes. The first declares each parameter's type from the value's kind, which
// leaves the engine to convert to the declared column type. The second writes the values at the
// offsets of the built metadata. A statement with no parameters returns an empty buffer and leaves
// metadata null.
std::vector<unsigned char> Query::bindInput(FbOwned<Firebird::IMessageMetadata>& metadata) {
    Status status;
    const unsigned count = m_inMeta->getCount(&status);
    metadata.reset();
    if (count == 0) {
        return {};
    }
    const FbOwned<Firebird::IMetadataBuilder> builder(m_inMeta->getBuilder(&status));
    struct Bound {
        const Value* value;
        std::string bytes;
    };
    // bound keeps each value's address and its converted bytes alive between the two passes, and
    // null outlives both loops.
    std::vector<Bound> bound(count);
    const Value null;
    for (unsigned i = 0; i < count; ++i) {
        // A position without a name, a literal '?', finds no value that param() could have set, so
        // it is bound as null like any name left unset.
        const std::string& name = i < m_parsed.names.size() ? m_parsed.names[i] : std::string();
        const auto found = m_values.find(name);
        const Value& value = found == m_values.end() ? null : found->second;
        bound[i].value = &value;
        const unsigned declaredType = m_inMeta->getType(&status, i) & ~1u;
        switch (value.kind) {
            case Value::Kind::Null:
                // A null keeps the declared type and only adds the nullable bit.
                builder->setType(&status, i, declaredType | 1u);
                break;
            case Value::Kind::Int:
            case Value::Kind::Money:
                builder->setType(&status, i, SQL_INT64 | 1u);
                builder->setLength(&status, i, sizeof(ISC_INT64));
                // Money travels as an INT64 with scale -4, so 12345 reaches the engine as 1.2345.
                builder->setScale(&status, i, value.kind == Value::Kind::Money ? -4 : 0);
                break;
            case Value::Kind::Double:
                builder->setType(&status, i, SQL_DOUBLE | 1u);
                builder->setLength(&status, i, sizeof(double));
                builder->setScale(&status, i, 0);
                break;
            case Value::Kind::Date:
                builder->setType(&status, i, SQL_TYPE_DATE | 1u);
                builder->setLength(&status, i, sizeof(ISC_DATE));
                builder->setScale(&status, i, 0);
                break;
            case Value::Kind::Text: {
                auto [bytes, charSet] = textFor(value.bytes, m_inMeta->getCharSet(&status, i));
                bound[i].bytes = std::move(bytes);
                builder->setType(&status, i, SQL_VARYING | 1u);
                builder->setSubType(&status, i, 0);
                builder->setScale(&status, i, 0);
                builder->setCharSet(&status, i, charSet);
                builder->setLength(
                    &status, i, static_cast<unsigned>(std::max<size_t>(1, bound[i].bytes.size())));
                break;
            }
            case Value::Kind::Blob:
                // Bytes for a BLOB column go into a blob created in the second pass, and text
                // subtypes are converted to the column's character set first. For any other column
                // the bytes are sent unconverted as an OCTETS string.
                if (declaredType == SQL_BLOB) {
                    const bool text = m_inMeta->getSubType(&status, i) == isc_blob_text;
                    const unsigned charSet = m_inMeta->getCharSet(&status, i);
                    bound[i].bytes = text ? textFor(value.bytes, charSet).first : value.bytes;
                    builder->setType(&status, i, SQL_BLOB | 1u);
                    builder->setLength(&status, i, sizeof(ISC_QUAD));
                } else {
                    bound[i].bytes = value.bytes;
                    builder->setType(&status, i, SQL_VARYING | 1u);
                    builder->setSubType(&status, i, 0);
                    builder->setScale(&status, i, 0);
                    builder->setCharSet(&status, i, detail::kCharSetOctets);
                    builder->setLength(
                        &status, i,
                        static_cast<unsigned>(std::max<size_t>(1, bound[i].bytes.size())));
                }
                break;
        }
    }
    metadata.reset(builder->getMetadata(&status));

    std::vector<unsigned char> buffer(metadata->getMessageLength(&status), 0);
    for (unsigned i = 0; i < count; ++i) {
        const Value& value = *bound[i].value;
        unsigned char* at = buffer.data() + metadata->getOffset(&status, i);
        auto* nullFlag =
            reinterpret_cast<short*>(buffer.data() + metadata->getNullOffset(&status, i));
        *nullFlag = value.kind == Value::Kind::Null ? -1 : 0;
        switch (value.kind) {
            case Value::Kind::Null:
                break;
            case Value::Kind::Int:
            case Value::Kind::Money: {
                const ISC_INT64 v = value.number;
                std::memcpy(at, &v, sizeof v);
                break;
            }
            case Value::Kind::Double:
                std::memcpy(at, &value.real, sizeof value.real);
                break;
            case Value::Kind::Date: {
                const ISC_DATE v = static_cast<ISC_DATE>(value.number);
                std::memcpy(at, &v, sizeof v);
                break;
            }
            case Value::Kind::Text:
            case Value::Kind::Blob:
                // The built type, not the kind, chooses the path: only Blob values aimed at BLOB
                // columns were declared as SQL_BLOB. Their bytes are written in segments of at
                // most 32768 bytes, and the blob id goes into the message.
                if ((metadata->getType(&status, i) & ~1u) == SQL_BLOB) {
                    ISC_QUAD id{};
                    Firebird::IBlob* blob = database().attachment()->createBlob(
                        &status, m_transaction->handle(), &id, 0, nullptr);
                    const std::string& bytes = bound[i].bytes;
                    for (size_t done = 0; done < bytes.size();) {
                        const unsigned part =
                            static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 32768));
                        blob->putSegment(&status, part, bytes.data() + done);
                        done += part;
                    }
                    blob->close(&status);
                    std::memcpy(at, &id, sizeof id);
                } else {
                    const auto length = static_cast<ISC_USHORT>(bound[i].bytes.size());
                    // A VARYING value is a two-byte length followed by the bytes.
                    std::memcpy(at, &length, sizeof length);
                    std::memcpy(at + sizeof length, bound[i].bytes.data(), length);
                }
                break;
        }
    }
    return buffer;
}

void Query::open() {
    close();
    checkReady();
    prepare();
    if (m_statementType != isc_info_sql_stmt_select &&
        m_statementType != isc_info_sql_stmt_select_for_upd) {
        throw std::logic_error("open() needs a statement that returns rows; use execute()");
    }
    // inMeta stays alive in this scope for as long as openCursor uses the message.
    FbOwned<Firebird::IMessageMetadata> inMeta;
    guarded([&] {
        Status status;
        std::vector<unsigned char> input = bindInput(inMeta);
        m_cursor =
            m_statement->openCursor(&status, m_transaction->handle(), inMeta.get(),
                                    input.empty() ? nullptr : input.data(), m_outMeta.get(), 0);
    });
    m_rowsAffected = 0;
    // Fetching right away puts the first row, if there is one, in m_row, so fields can be read
    // straight after open.
    fetch();
}

void Query::fetch() {
    guarded([&] {
        Status status;
        const int result = m_cursor->fetchNext(&status, m_row.data());
        // Anything other than RESULT_OK, including the end of the rows, clears m_hasRow.
        m_hasRow = result == Firebird::IStatus::RESULT_OK;
    });
    if (m_hasRow) {
        // Each row fetched counts once, so after reading to the end m_rowsAffected equals the
        // number of rows.
        ++m_rowsAffected;
    }
}

void Query::next() {
    // Once eof() is true, further calls do nothing and do not reach the cursor.
    if (eof()) {
        return;
    }
    fetch();
}

void Query::close() noexcept {
    // This is also called when no cursor is open.
    detail::endOrRelease(
        m_cursor, [](Firebird::IResultSet* cursor, Status& status) { cursor->close(&status); });
    m_hasRow = false;
}

void Query::execute() {
    close();
    checkReady();
    prepare();
    if (m_statementType == isc_info_sql_stmt_select ||
        m_statementType == isc_info_sql_stmt_select_for_upd) {
        // A SELECT passed to execute is opened as a cursor instead.
        open();
        return;
    }
    FbOwned<Firebird::IMessageMetadata> inMeta;
    guarded([&] {
        Status status;
        std::vector<unsigned char> input = bindInput(inMeta);
        // A statement with output columns, such as one with RETURNING or EXECUTE PROCEDURE,
        // returns a single row straight into m_row, which is then readable as the current row.
        const bool hasOutput = !m_fields.empty();
        m_statement->execute(
            &status, m_transaction->handle(), inMeta.get(), input.empty() ? nullptr : input.data(),
            hasOutput ? m_outMeta.get() : nullptr, hasOutput ? m_row.data() : nullptr);
        m_hasRow = hasOutput;
        m_rowsAffected = static_cast<std::int64_t>(m_statement->getAffectedRecords(&status));
    });
}

bool Query::hasField(std::string_view name) const {
    const std::string wanted = platform::toUpperAscii(name);
    return std::any_of(m_fields.begin(), m_fields.end(),
                       [&](const FieldInfo& f) { return f.name == wanted; });
}

// When two columns share a name, the first one wins.
QueryField Query::field(std::string_view name) const {
    const std::string wanted = platform::toUpperAscii(name);
    for (unsigned i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == wanted) {
            return QueryField(*this, i);
        }
    }
    throw std::invalid_argument("the statement has no column " + std::string(name));
}

QueryField Query::field(unsigned index) const {
    if (index >= m_fields.size()) {
        throw std::out_of_range("column index out of range");
    }
    return QueryField(*this, index);
}

const Query::FieldInfo& Query::info(unsigned index) const {
    return m_fields.at(index);
}

const unsigned char* Query::data(unsigned index) const {
    return m_row.data() + m_fields.at(index).offset;
}

bool Query::nullAt(unsigned index) const {
    // Without a current row, every field reads as null.
    if (!m_hasRow) {
        return true;
    }
    short flag = 0;
    std::memcpy(&flag, m_row.data() + m_fields.at(index).nullOffset, sizeof flag);
    return flag != 0;
}

std::string Query::blobBytes(unsigned index) const {
    ISC_QUAD id{};
    // The row holds only the blob id; the content is read in the query's transaction, which must
    // still be active.
    std::memcpy(&id, data(index), sizeof id);
    checkReady();
    std::string bytes;
    guarded([&] {
        Status status;
        Firebird::IBlob* blob =
            database().attachment()->openBlob(&status, m_transaction->handle(), &id, 0, nullptr);
        try {
            char buffer[32768];
            for (;;) {
                unsigned length = 0;
                const int result = blob->getSegment(&status, sizeof buffer, buffer, &length);
                if (result == Firebird::IStatus::RESULT_NO_DATA) {
                    break;
                }
                bytes.append(buffer, length);
            }
            blob->close(&status);
        } catch (...) {
            // The blob handle is released when reading fails, and the error then propagates.
            blob->release();
            throw;
        }
    });
    return bytes;
}

// ---- QueryParam ----

void QueryParam::setInt(std::int64_t value) {
    // Setters only record the value by name; nothing reaches the engine until the next open or
    // execute binds it.
    m_query->valueFor(m_name) = {.kind = Query::Value::Kind::Int, .number = value};
}

void QueryParam::setDouble(double value) {
    m_query->valueFor(m_name) = {.kind = Query::Value::Kind::Double, .real = value};
}

void QueryParam::setString(std::string_view utf8) {
    m_query->valueFor(m_name) = {.kind = Query::Value::Kind::Text, .bytes = std::string(utf8)};
}

void QueryParam::setMoney(std::int64_t tenThousandths) {
    m_query->valueFor(m_name) = {.kind = Query::Value::Kind::Money, .number = tenThousandths};
}

void QueryParam::setDate(std::chrono::year_month_day date) {
    // Invalid dates such as the 30th of February throw here instead of failing at execution.
    if (!date.ok()) {
        throw std::invalid_argument("not a calendar date");
    }
    m_query->valueFor(m_name) = {.kind = Query::Value::Kind::Date, .number = toIscDate(date)};
}

void QueryParam::setBlob(std::string_view bytes) {
    m_query->valueFor(m_name) = {.kind = Query::Value::Kind::Blob, .bytes = std::string(bytes)};
}

void QueryParam::setNull() {
    // Storing a default Value binds the parameter as null, the same as leaving it unset.
    m_query->valueFor(m_name) = {};
}

// ---- QueryField ----

const std::string& QueryField::name() const {
    return m_query->info(m_index).name;
}

bool QueryField::isNull() const {
    return m_query->nullAt(m_index);
}

namespace {

// Reading through memcpy works at any offset in the row buffer, whatever the type's alignment.
template <class T>
T load(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

// A null reads as 0. Scaled integers are rounded half away from zero, so NUMERIC 12.50 stored as
// 1250 with scale -2 gives 13.
std::int64_t QueryField::asInt64() const {
    if (isNull()) {
        return 0;
    }
    const auto& f = m_query->info(m_index);
    const unsigned char* at = m_query->data(m_index);
    switch (f.type) {
        case SQL_SHORT:
            return rescale(load<ISC_SHORT>(at), f.scale, 0);
        case SQL_LONG:
            return rescale(load<ISC_LONG>(at), f.scale, 0);
        case SQL_INT64:
            return rescale(load<ISC_INT64>(at), f.scale, 0);
        case SQL_BOOLEAN:
            return load<FB_BOOLEAN>(at) ? 1 : 0;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
        case SQL_TYPE_DATE:
        case SQL_TIMESTAMP:
            // Floating values round to the nearest integer, and dates give their serial day
            // number.
            return std::llround(asDouble());
        default: {
            const std::string text = asString();
            // Text and other types are parsed as an integer, and the call throws when the text
            // does not parse.
            if (auto value = platform::parseInteger(text)) {
                return *value;
            }
            throw std::invalid_argument("column " + f.name + " is not an integer: " + text);
        }
    }
}

int QueryField::asInt() const {
    // The value is narrowed to int without a range check.
    return static_cast<int>(asInt64());
}

double QueryField::asDouble() const {
    if (isNull()) {
        return 0;
    }
    const auto& f = m_query->info(m_index);
    const unsigned char* at = m_query->data(m_index);
    switch (f.type) {
        case SQL_SHORT:
            // Scaled integers are multiplied by 10^scale, so 1250 with scale -2 gives 12.5.
            return load<ISC_SHORT>(at) * std::pow(10.0, f.scale);
        case SQL_LONG:
            return load<ISC_LONG>(at) * std::pow(10.0, f.scale);
        case SQL_INT64:
            return static_cast<double>(load<ISC_INT64>(at)) * std::pow(10.0, f.scale);
        case SQL_FLOAT:
            return load<float>(at);
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return load<double>(at);
        case SQL_BOOLEAN:
            return load<FB_BOOLEAN>(at) ? 1 : 0;
        case SQL_TYPE_DATE:
            return static_cast<double>(
                (kIscEpoch + std::chrono::days(load<ISC_DATE>(at)) - kZeroDate).count());
        case SQL_TIMESTAMP: {
            const auto stamp = load<ISC_TIMESTAMP>(at);
            const double day = static_cast<double>(
                (kIscEpoch + std::chrono::days(stamp.timestamp_date) - kZeroDate).count());
            // The time of day is added as a fraction of a day: noon adds 0.5.
            return day + stamp.timestamp_time / (86400.0 * ISC_TIME_SECONDS_PRECISION);
        }
        default: {
            const std::string text = platform::trim(asString());
            double value = 0;
            const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            // The whole trimmed text must be a number, and text such as "12abc" throws.
            if (text.empty() || result.ec != std::errc() ||
                result.ptr != text.data() + text.size()) {
                throw std::invalid_argument("column " + f.name + " is not a number: " + text);
            }
            return value;
        }
    }
}

// The result is in ten-thousandths: NUMERIC 12.50 stored as 1250 with scale -2 gives 125000.
std::int64_t QueryField::asMoney() const {
    if (isNull()) {
        return 0;
    }
    const auto& f = m_query->info(m_index);
    const unsigned char* at = m_query->data(m_index);
    switch (f.type) {
        case SQL_SHORT:
            return rescale(load<ISC_SHORT>(at), f.scale, -4);
        case SQL_LONG:
            return rescale(load<ISC_LONG>(at), f.scale, -4);
        case SQL_INT64:
            return rescale(load<ISC_INT64>(at), f.scale, -4);
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            // Floating values are rounded to the nearest ten-thousandth.
            return std::llround(asDouble() * 10000.0);
        case SQL_TEXT:
        case SQL_VARYING:
            return parseMoney(asString());
        default:
            // Booleans, dates and any other types go through asInt64 and are then scaled by 10000.
            return asInt64() * 10000;
    }
}

std::chrono::year_month_day QueryField::asDate() const {
    if (isNull()) {
        // A null reads as kZeroDate, the day whose serial number is 0.
        return std::chrono::year_month_day(kZeroDate);
    }
    const auto& f = m_query->info(m_index);
    const unsigned char* at = m_query->data(m_index);
    switch (f.type) {
        case SQL_TYPE_DATE:
            return fromIscDate(load<ISC_DATE>(at));
        case SQL_TIMESTAMP:
            return fromIscDate(load<ISC_TIMESTAMP>(at).timestamp_date);
        case SQL_TEXT:
        case SQL_VARYING: {
            const std::string text = platform::trim(asString());
            int y = 0;
            unsigned m = 0, d = 0;
            char s1 = 0, s2 = 0;
            // "y/m/d" and "y-m-d" are accepted only when both separators are the same, and a date
            // that is not valid throws below.
            if (std::sscanf(text.c_str(), "%d%c%u%c%u", &y, &s1, &m, &s2, &d) == 5 && s1 == s2 &&
                (s1 == '/' || s1 == '-')) {
                const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m},
                                                       std::chrono::day{d}};
                if (date.ok()) {
                    return date;
                }
            }
            throw std::invalid_argument("column " + f.name + " is not a date: " + text);
        }
        default:
            throw std::invalid_argument("column " + f.name + " is not a date");
    }
}

std::string QueryField::asString() const {
    if (isNull()) {
        return {};
    }
    const auto& f = m_query->info(m_index);
    const unsigned char* at = m_query->data(m_index);
    switch (f.type) {
        case SQL_TEXT: {
            std::string bytes(reinterpret_cast<const char*>(at), f.length);
            // CHAR columns come padded to their full width.
            while (!bytes.empty() && bytes.back() == ' ') {
                bytes.pop_back();
            }
            return textFrom(std::move(bytes), f.charSet);
        }
        case SQL_VARYING: {
            // A VARYING value holds its two-byte length before the bytes.
            const auto length = load<ISC_USHORT>(at);
            return textFrom(std::string(reinterpret_cast<const char*>(at) + sizeof length, length),
                            f.charSet);
        }
        case SQL_SHORT:
            return scaledText(load<ISC_SHORT>(at), f.scale);
        case SQL_LONG:
            return scaledText(load<ISC_LONG>(at), f.scale);
        case SQL_INT64:
            return scaledText(load<ISC_INT64>(at), f.scale);
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return doubleText(asDouble());
        case SQL_BOOLEAN:
            // Booleans read as "True" or "False".
            return load<FB_BOOLEAN>(at) ? "True" : "False";
        case SQL_TYPE_DATE:
        case SQL_TIMESTAMP:
            // Timestamps lose their time of day here, because only the date is formatted.
            return dateText(asDate());
        case SQL_BLOB:
            return asBlob();
        default:
            throw std::invalid_argument("column " + f.name +
                                        " has a type this layer does not read");
    }
}

std::string QueryField::asBlob() const {
    if (isNull()) {
        return {};
    }
    const auto& f = m_query->info(m_index);
    if (f.type != SQL_BLOB) {
        // A column that is not a BLOB is read as text instead.
        return asString();
    }
    std::string bytes = m_query->blobBytes(m_index);
    // Text blobs are converted from their character set, and binary blobs are returned unchanged.
    if (f.subType == isc_blob_text) {
        return textFrom(std::move(bytes), f.charSet);
    }
    return bytes;
}

}  // namespace rendo::db
