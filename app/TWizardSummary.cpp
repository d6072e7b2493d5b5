/*
 * Builds the wizard's display texts for a dataset. DateText renders a date as Gregorian or era
 * text, where DateToWareki supplies the era fields. ParticularRows turns a TACCINF record into
 * "key=value" rows. ExportPathOf resolves the file field's text against the documents folder.
 * Build collects the summary lines; when there is no parent it first stores the resolved path in
 * the exporter's ExportFile and then lists that same string.
 */
#include "app/TWizardSummary.h"

#include <cstdio>

#include "depreciation/TACCINF.h"
#include "depreciation/Wareki.h"
#include "export/TComDataExport.h"
#include "platform/Paths.h"

namespace rendo {

namespace {

// printf-style formatting into a 160-byte stack buffer: snprintf cuts longer output short and
// always ends it with a NUL, so the returned string is at most 159 bytes.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

struct TYmd {
    int year, month, day;
};

// Flattens a Date into plain ints so the printf patterns below can take them as %d.
TYmd ymdOf(Date date) {
    return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))};
}

}  // namespace

std::string TWizardSummary::DateText(Date date, std::string_view pattern, bool eraDates) {
    const TYmd d = ymdOf(date);
    if (eraDates) {
        TWarekiRec era;
        DateToWareki(date, era);
        // An empty era name means DateToWareki gave no era. The date then falls back to
        // zero-padded Gregorian fields ("2015年04月01日"), not the blank padding used elsewhere.
        if (!era.EraName.empty()) {
            const char* name = era.EraName.c_str();
            if (pattern == "yyyy年m月d日") {
                return format("%s %2d年%2d月%2d日", name, int(era.Year), int(era.Month),
                              int(era.Day));
            }
            // Every pattern but the full date, "yy年m月" included, gives the era year and month.
            return format("%s %2d年%2d月", name, int(era.Year), int(era.Month));
        }
        // No era for the date: the platform's long form.
        return format("%04d年%02d月%02d日", d.year, d.month, d.day);
    }
    if (pattern == "yyyy年m月d日") {
        return format("%4d年%2d月%2d日", d.year, d.month, d.day);
    }
    if (pattern == "yyyy年m月") {
        return format("%4d年%2d月", d.year, d.month);
    }
    // Any other pattern gives a two-digit year, zero-padded by the %.2d precision: 2005-04 gives
    // "05年 4月".
    return format("%.2d年%2d月", d.year % 100, d.month);
}

std::vector<std::string> TWizardSummary::ParticularRows(const TACCINF& basics, bool eraDates) {
    std::vector<std::string> rows;
    // The code type name is appended after a full-width slash only when it is not empty.
    rows.push_back(basics.CodeTypeName.empty()
                       ? "データ区分=" + basics.DataTypeName
                       : "データ区分=" + basics.DataTypeName + "／" + basics.CodeTypeName);
    // The code and the list name tell the dataset apart from the client's
    // other years, which share its trade name.
    rows.push_back("コード=" + basics.SCODE1);
    rows.push_back("データリスト名=" + basics.ENTTEXT);
    // DATATYPE 1 labels SHOUGOU as the company name and 2 as the data name; any other value adds
    // no row for it.
    if (basics.DATATYPE == 1) {
        rows.push_back("会社名=" + basics.SHOUGOU);
    } else if (basics.DATATYPE == 2) {
        rows.push_back("データ名=" + basics.SHOUGOU);
    }
    rows.push_back(format("会計年度=%d期", basics.NENDO));
    // Era dates here use the era sign and zero-padded two-digit fields: era year 5, April 1st
    // gives "<sign> 05/04/01".
    auto slashed = [eraDates](Date date) {
        if (eraDates) {
            TWarekiRec era;
            DateToWareki(date, era);
            return format("%s %.2d/%.2d/%.2d", era.EraSign.c_str(), int(era.Year), int(era.Month),
                          int(era.Day));
        }
        const TYmd d = ymdOf(date);
        return format("%04d/%02d/%02d", d.year, d.month, d.day);
    };
    rows.push_back("会計期間=" + slashed(basics.KISHU) + " ～ " + slashed(basics.KIMATU));
    return rows;
}

std::string TWizardSummary::ExportPathOf(const std::string& fieldText,
                                         const std::string& documents) {
    // Empty text is returned empty, and text starting with the path delimiter is taken as absolute
    // and kept unchanged.
    if (fieldText.empty() || fieldText.front() == platform::kPathDelimiter) {
        return fieldText;
    }
    return platform::joinPath(documents, fieldText);
}

std::vector<std::string> TWizardSummary::Build(TComDataExport& exporter, bool eraDates,
                                               bool fromParent, const std::string& fileField,
                                               const std::string& documents) {
    std::vector<std::string> lines;
    lines.push_back("【連動元情報】");
    lines.push_back(" 会社名        : " + exporter.KomonsakiName);
    // A fiscal year number of zero or less is shown as "-".
    lines.push_back(exporter.FiscalYearNo > 0
                        ? format(" 会計年度      : %d 期", exporter.FiscalYearNo)
                        : std::string(" 会計年度      : - 期"));
    lines.push_back(" 会計期間      : " + DateText(exporter.PeriodFrom, "yyyy年m月d日", eraDates) +
                    " ～ " + DateText(exporter.PeriodTo, "yyyy年m月d日", eraDates));
    if (!fromParent) {
        // Stores the path in the exporter before the line is added, so the summary shows exactly
        // the path the export will use.
        exporter.ExportFile = ExportPathOf(fileField, documents);
        lines.push_back("");
        lines.push_back("【中間ﾌｧｲﾙ】");
        lines.push_back(" " + exporter.ExportFile);
    }
    return lines;
}

}  // namespace rendo
