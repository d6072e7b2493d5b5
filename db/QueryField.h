#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace rendo::db {

class Query;

// One column of the current row of a Query. A NULL (and every column while
// there is no current row) reads as 0, "" or the zero date.
class QueryField {
public:
    QueryField(const Query& query, unsigned index) : m_query(&query), m_index(index) {}

    bool isNull() const;
    int asInt() const;
    std::int64_t asInt64() const;
    double asDouble() const;       // a date gives its day count since 1899-12-30
    std::string asString() const;  // UTF-8; CHAR columns without their padding
    // Ten-thousandths; any scale of NUMERIC, INTEGER or DOUBLE is brought to four
    // decimals (half away from zero).
    std::int64_t asMoney() const;
    // NULL gives 1899-12-30, the framework's "zero date".
    std::chrono::year_month_day asDate() const;
    // The bytes of a blob; a text blob in code page 932 comes as UTF-8.
    std::string asBlob() const;

    const std::string& name() const;

private:
    const Query* m_query;
    unsigned m_index;
};

}  // namespace rendo::db
