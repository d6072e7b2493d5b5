#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo {

using TMojiArray = std::vector<std::string>;

// Splits a delimited text into items, as version texts ("10.0.0") and
// comma-separated lists are taken apart. A field in double quotes may hold the
// delimiter (a doubled quote inside stands for one); blanks and control
// characters around a field are skipped and also end an unquoted field; a
// delimiter at the very end adds one empty last item.
class TMojiBunkatu {
public:
    char Delimiter = ',';

    // Replaces the items by the parts of `text`. An empty text gives exactly
    // one empty item, so Count() is never 0 after a split.
    void Split(std::string_view text);

    int Count() const { return static_cast<int>(m_items.size()); }
    // The item at `index` (0-based); an empty text outside 0 .. Count() - 1.
    std::string Item(int index) const;
    const TMojiArray& Items() const { return m_items; }

private:
    TMojiArray m_items;
};

}  // namespace rendo
