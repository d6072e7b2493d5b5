#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace rendo::db {

class Query;

// Sets one named parameter of a Query (every position that uses the name).
// Values stay set until the statement text changes or clearParams().
class QueryParam {
public:
    QueryParam(Query& query, std::string name) : m_query(&query), m_name(std::move(name)) {}

    void setInt(std::int64_t value);
    void setDouble(double value);
    // UTF-8; crosses to the database as code page 932.
    void setString(std::string_view utf8);
    // NUMERIC(18,4): ten-thousandths of a yen.
    void setMoney(std::int64_t tenThousandths);
    void setDate(std::chrono::year_month_day date);
    // The bytes of a binary blob; for a text blob, UTF-8 text.
    void setBlob(std::string_view bytes);
    void setNull();

private:
    Query* m_query;
    std::string m_name;
};

}  // namespace rendo::db
