#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "depreciation/Date.h"

namespace rendo {

class TComDataExport;
struct TACCINF;

// The texts the wizard shows about the chosen dataset and the file: the rows
// of the information list on the data page, and the summary on the last page.
// Building the summary also settles the file's path in the export object, so
// that the summary and the file always agree.
class TWizardSummary {
public:
    // A date in one of the summary's patterns ("yyyy年m月d日", "yyyy年m月",
    // "yy年m月"), in the Japanese era when `eraDates`. Single-digit numbers
    // are padded with a blank ("2015年 4月 1日").
    static std::string DateText(Date date, std::string_view pattern, bool eraDates);

    // The rows of the information list, "key=value".
    static std::vector<std::string> ParticularRows(const TACCINF& basics, bool eraDates);

    // Where the file goes for the text of the file field: an absolute path as
    // it stands; a relative one under the documents folder (the program's
    // current folder is nothing a person chose).
    static std::string ExportPathOf(const std::string& fieldText, const std::string& documents);

    // The summary's lines. Without a parent the file field's text becomes
    // the export's ExportFile (as ExportPathOf places it) and the summary
    // ends with it; a parent named the file itself.
    static std::vector<std::string> Build(TComDataExport& exporter, bool eraDates, bool fromParent,
                                          const std::string& fileField,
                                          const std::string& documents);
};

}  // namespace rendo
