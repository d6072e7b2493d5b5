#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "db/FbOwned.h"
#include "db/NamedParameters.h"
#include "db/QueryField.h"
#include "db/QueryParam.h"

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace rendo::db {

class Database;
class Transaction;

// A statement on one database, run in a transaction that the caller started.
// The text may span several lines and names its parameters (":REC"); open()
// runs a SELECT (or a selectable procedure) and stands on the first row,
// execute() runs anything else (EXECUTE PROCEDURE included: its outputs are
// then the current row). The statement is prepared once and reused until the
// text changes or the database disconnects.
class Query {
public:
    Query(Database& database, Transaction& transaction);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setTransaction(Transaction& transaction);
    Transaction& transaction() const;
    Database& database() const;

    // Closes an open cursor, forgets the parameter values.
    void setSql(std::string_view sql);
    const std::string& sql() const { return m_sql; }
    // false: the text goes to the engine as it is (procedure bodies, whose
    // ":NAME" are PSQL variables).
    void setParamCheck(bool check);

    // Throws std::invalid_argument for a name the statement does not use.
    QueryParam param(std::string_view name);
    bool hasParam(std::string_view name) const;
    void clearParams();

    // Throw FbError for the engine's failures, std::logic_error when the
    // transaction is not active or open() meets a statement without rows. A
    // SELECT given to execute() is opened.
    void open();
    // True without a cursor or past its last row.
    bool eof() const { return !m_cursor || !m_hasRow; }
    void next();
    void close() noexcept;
    bool isOpen() const { return m_cursor != nullptr; }
    void execute();
    std::int64_t rowsAffected() const { return m_rowsAffected; }

    // By column or alias name, without case; std::invalid_argument when the
    // statement has no such column.
    QueryField field(std::string_view name) const;
    bool hasField(std::string_view name) const;
    unsigned fieldCount() const { return static_cast<unsigned>(m_fields.size()); }
    QueryField field(unsigned index) const;

    // For the layer (Database, Transaction).
    void databaseClosing() noexcept;
    void databaseGone() noexcept { m_database = nullptr; }
    void transactionGone() noexcept;

private:
    friend class QueryParam;
    friend class QueryField;

    struct Value {
        enum class Kind { Null, Int, Double, Text, Money, Date, Blob } kind = Kind::Null;
        std::int64_t number = 0;
        double real = 0;
        std::string bytes = {};  // UTF-8 for Text, raw for Blob
    };
    struct FieldInfo {
        std::string name;  // alias, upper case
        unsigned type = 0;
        int subType = 0;
        int scale = 0;
        unsigned length = 0;
        unsigned charSet = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };

    Value& valueFor(const std::string& name);
    void prepare();
    void releaseStatement() noexcept;
    void describeOutput();
    std::vector<unsigned char> bindInput(FbOwned<Firebird::IMessageMetadata>& metadata);
    void fetch();
    void checkReady() const;
    const FieldInfo& info(unsigned index) const;
    const unsigned char* data(unsigned index) const;
    bool nullAt(unsigned index) const;
    std::string blobBytes(unsigned index) const;

    Database* m_database;
    Transaction* m_transaction;
    std::string m_sql;
    bool m_paramCheck = true;
    NamedParameters m_parsed;
    std::map<std::string, Value> m_values;  // by upper-case name

    Firebird::IStatement* m_statement = nullptr;
    FbOwned<Firebird::IMessageMetadata> m_inMeta;
    FbOwned<Firebird::IMessageMetadata> m_outMeta;
    unsigned m_statementType = 0;
    std::vector<FieldInfo> m_fields;
    std::vector<unsigned char> m_row;

    Firebird::IResultSet* m_cursor = nullptr;
    bool m_hasRow = false;
    std::int64_t m_rowsAffected = 0;
};

}  // namespace rendo::db
