/*
 * Renders the table either as blank-padded columns or as tab-separated lines. Text and Tsv both
 * emit the heading line and then each row through line, which differs only in how cells are
 * separated and shaped.
 */
#include "app/TTextTable.h"

#include "export/St14TextForms.h"
#include "platform/Cp932.h"
#include "platform/StringUtil.h"

namespace rendo {

namespace {

// Width is counted in code page 932 bytes: with a width of 6, "資産" counts 4 and gets two blanks
// after it, or two before it in a number column.
std::string aligned(const std::string& text, std::size_t width, bool number, bool last) {
    const std::size_t length = platform::cp932Length(text);
    if (length >= width) {
        // The last column has nothing beside it to keep in line.
        return last ? text : FixedWidth(text, width);
    }
    const std::string blanks(width - length, ' ');
    return number ? blanks + text : text + blanks;
}

}  // namespace

std::string TTextTable::line(const std::vector<std::string>& cells, bool alignedColumns) const {
    std::string text;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column& column = m_columns[i];
        std::string value = i < cells.size() ? cells[i] : std::string();
        if (i > 0) {
            text += alignedColumns ? " " : "\t";
        }
        if (alignedColumns) {
            text += aligned(value, column.width, column.number, i + 1 == m_columns.size());
            continue;
        }
        // Tabs and line breaks inside a name would break the table.
        for (char& ch : value) {
            if (ch == '\t' || ch == '\n' || ch == '\r') {
                ch = ' ';
            }
        }
        // A script gets numbers without grouping: "1,234" becomes "1234".
        text += column.number ? platform::replaceAll(value, ",", "") : value;
    }
    // Trailing blanks go from every line, so padding after the last cells and empty trailing cells
    // leave nothing behind, in both forms.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text + "\n";
}

std::string TTextTable::Text() const {
    std::vector<std::string> headings;
    for (const Column& column : m_columns) {
        headings.push_back(column.heading);
    }
    std::string text = line(headings, true);
    for (const auto& row : m_rows) {
        text += line(row, true);
    }
    return text;
}

std::string TTextTable::Tsv() const {
    std::vector<std::string> headings;
    for (const Column& column : m_columns) {
        headings.push_back(column.heading);
    }
    std::string text = line(headings, false);
    for (const auto& row : m_rows) {
        text += line(row, false);
    }
    return text;
}

}  // namespace rendo
