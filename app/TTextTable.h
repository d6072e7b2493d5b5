#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rendo {

// A table that the command line prints: aligned columns for a person at a
// terminal, or tab-separated lines for a script. Widths are terminal cells,
// counted as the bytes of the code page 932 form (a full-width character takes
// two), so Japanese names line up; a longer text is cut without halving a
// character.
class TTextTable {
public:
    struct Column {
        std::string heading;
        std::size_t width = 0;
        bool number = false;  // right-aligned; a script gets it without digit grouping
    };

    explicit TTextTable(std::vector<Column> columns) : m_columns(std::move(columns)) {}

    // One text per column; missing ones are empty.
    void AddRow(std::vector<std::string> cells) { m_rows.push_back(std::move(cells)); }

    std::string Text() const;
    std::string Tsv() const;

private:
    std::string line(const std::vector<std::string>& cells, bool aligned) const;

    std::vector<Column> m_columns;
    std::vector<std::vector<std::string>> m_rows;
};

}  // namespace rendo
