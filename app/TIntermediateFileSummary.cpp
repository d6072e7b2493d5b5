/*
 * Reads an intermediate file back from disk and turns it into a summary that a person can check.
 * The bytes are converted from code page 932 to UTF-8 and parsed with libxml2. The REPORT root's
 * BASIC element supplies the client and the year. Each element under DATA becomes one schedule row
 * and adds to the running totals. Text() renders those fields as labelled lines, and scheduleTable
 * lays the rows out for ScheduleText and ScheduleTsv.
 */
#include "app/TIntermediateFileSummary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "app/TTextTable.h"
#include "depreciation/Date.h"
#include "depreciation/TWarekiRec.h"
#include "depreciation/Wareki.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/StringUtil.h"

namespace rendo {

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

std::string textOf(xmlNode* node) {
    // The buffer libxml allocates is freed before returning. A null content gives an empty string.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

xmlNode* child(xmlNode* parent, const char* name) {
    // Only the first matching element child is returned. A null parent yields null, so lookups can
    // chain through missing elements without checks at each step.
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE &&
            std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0) {
            return n;
        }
    }
    return nullptr;
}

std::int64_t amount(xmlNode* item, const char* name) {
    // A missing element or a text that is not an integer counts as 0, so a gap in the file never
    // stops the read.
    return platform::parseInteger(textOf(child(item, name))).value_or(0);
}

// Texts in the file carry the escaping twice; a reader sees it once.
std::string unescaped(std::string text) {
    // "&amp;" is replaced last so that only one layer is removed. "&amp;lt;" passes the "&lt;"
    // step unchanged and then becomes "&lt;", not "<".
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        text = platform::replaceAll(text, entity, character);
    }
    return text;
}

std::string grouped(std::int64_t value) {
    // The sign is stripped, commas are inserted every three digits from the right, and the sign is
    // put back. For 1234567, commas go in at 4 and then at 1, giving "1,234,567".
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return (value < 0 ? "-" : "") + digits;
}

// The method's name as the statement shows it: the file's own name where it
// gives one, else the name of the tax-return program's method code.
std::string methodName(const std::string& code, const std::string& name) {
    if (!name.empty()) {
        return name;
    }
    static const std::pair<const char*, const char*> names[] = {{"1", "定率法"},
                                                                {"2", "定額法"},
                                                                {"3", "一括償却"},
                                                                {"4", "均等償却"},
                                                                {"6", "リース期間定額法"}};
    // A code outside this table is shown as the code itself.
    for (const auto& [known, text] : names) {
        if (code == known) {
            return text;
        }
    }
    return code;
}

TScheduleRow rowOf(xmlNode* item) {
    auto text = [&](const char* name) { return unescaped(textOf(child(item, name))); };
    TScheduleRow row;
    row.Name = text("SISANMEI");
    // The acquisition text is built only when a year is present, for example "令和" + "6" + "年",
    // with "4月" appended when a month is given.
    if (!text("SYUTOKUNENGETU_NEN").empty()) {
        row.Acquired = text("SYUTOKUNENGETU_GENGO") + text("SYUTOKUNENGETU_NEN") + "年";
        // The summary line of the small-amount assets names the year alone.
        if (!text("SYUTOKUNENGETU_TUKI").empty()) {
            row.Acquired += text("SYUTOKUNENGETU_TUKI") + "月";
        }
    }
    row.Method = methodName(text("SYOUKYAKUHOUHOU"), text("SYOUKYAKUMEI"));
    row.Life = text("TAIYOUNENSU");
    row.Rate = text("SYOUKYAKURITU");
    row.Months = text("SYOUKYAKUKIKAN");
    row.Share = text("JIGYOUSENYUWARIAI");
    row.Cost = amount(item, "SYUTOKUKINGAKU");
    row.Ordinary = amount(item, "FUTUUSYOUKYAKUHI");
    row.Additional = amount(item, "WARIMASISYOUKYAKUHI");
    row.NecessaryExpenses = amount(item, "HITUYOUKEIHISANNYUUGAKU");
    row.Undepreciated = amount(item, "MISYOUKYAKUZANDAKA");
    // The two remark lines are joined with a space, and the trim drops that space when either line
    // is empty.
    row.Remarks = platform::trim(text("TEKIYOU_JYOUDAN") + " " + text("TEKIYOU_GEDAN"));
    return row;
}

// "yyyymmdd" as a person reads it, with its era form:
// "2024年1月1日" and "令和6年1月1日". A text that is not such a date stays as
// it is in both.
std::pair<std::string, std::string> readableDate(const std::string& yyyymmdd) {
    const std::optional<long long> n = platform::parseInteger(yyyymmdd);
    // Anything other than exactly eight digits is returned unchanged. For "20240101" the year is
    // 2024, the month is 20240101 / 100 % 100 = 1 and the day is 1.
    if (yyyymmdd.size() != 8 || !n) {
        return {yyyymmdd, yyyymmdd};
    }
    const Date date{std::chrono::year{static_cast<int>(*n / 10000)},
                    std::chrono::month{static_cast<unsigned>(*n / 100 % 100)},
                    std::chrono::day{static_cast<unsigned>(*n % 100)}};
    // A date that cannot exist, such as "20240230", also stays as written.
    if (!date.ok()) {
        return {yyyymmdd, yyyymmdd};
    }
    TWarekiRec era;
    DateToWareki(date, era);
    const std::string monthDay = std::to_string(static_cast<unsigned>(date.month())) + "月" +
                                 std::to_string(static_cast<unsigned>(date.day())) + "日";
    return {std::to_string(static_cast<int>(date.year())) + "年" + monthDay,
            era.EraName + std::to_string(era.Year) + "年" + monthDay};
}

}  // namespace

TIntermediateFileSummary TIntermediateFileSummary::Read(const std::string& path) {
    // A large ledger makes a large file: more than the limit of a settings file.
    const std::optional<std::string> bytes = platform::readFileBytes(path, std::size_t{1} << 30);
    if (!bytes) {
        throw std::runtime_error("no file: " + path);
    }
    std::string text = platform::cp932ToUtf8(*bytes);
    // Parsed as the UTF-8 it now is.
    text = platform::replaceAll(text, "encoding=\"Shift_JIS\"", "encoding=\"UTF-8\"");
    // NONET keeps the parser off the network, and NOERROR and NOWARNING silence its reports. A
    // file that fails to parse gives a null document, which the root check below rejects.
    Document doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), path.c_str(), nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                 &xmlFreeDoc);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // Any well-formed XML whose root is not REPORT is refused as not being an intermediate file.
    if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "REPORT") != 0) {
        throw std::runtime_error("not an intermediate file: " + path);
    }
    TIntermediateFileSummary summary;
    xmlNode* basic = child(root, "BASIC");
    summary.ClientName = unescaped(textOf(child(basic, "KOMONSAKINAME")));
    summary.PeriodFrom = textOf(child(basic, "JIGYOUNENDOFROM"));
    summary.PeriodTo = textOf(child(basic, "JIGYOUNENDOTO"));
    // A file without DATA yields no items. Text and comment nodes between the items are skipped.
    for (xmlNode* item = child(root, "DATA") ? child(root, "DATA")->children : nullptr; item;
         item = item->next) {
        if (item->type != XML_ELEMENT_NODE) {
            continue;
        }
        ++summary.Items;
        // The small-amount summary line is recognised by the raw SYOUKYAKUMEI text. It counts both
        // as an item and as a row.
        if (textOf(child(item, "SYOUKYAKUMEI")) == "少額") {
            ++summary.SmallAssetSummaries;
        }
        TScheduleRow row = rowOf(item);
        // The totals are sums of the rows as read. The additional depreciation is kept on each row
        // but is not totalled.
        summary.AcquisitionCost += row.Cost;
        summary.OrdinaryDepreciation += row.Ordinary;
        summary.NecessaryExpenses += row.NecessaryExpenses;
        summary.Undepreciated += row.Undepreciated;
        summary.Rows.push_back(std::move(row));
    }
    return summary;
}

std::string TIntermediateFileSummary::Text() const {
    std::string text;
    text += "  顧問先名            : " + ClientName + "\n";
    const auto [from, eraFrom] = readableDate(PeriodFrom);
    const auto [to, eraTo] = readableDate(PeriodTo);
    // The period appears twice, as Gregorian dates and then in era form in parentheses.
    text += "  事業年度            : " + from + "～" + to + "（" + eraFrom + "～" + eraTo + "）\n";
    text += "  減価償却資産        : " + std::to_string(Items) + " 件";
    // The small-amount count is mentioned only when there is at least one summary line.
    if (SmallAssetSummaries > 0) {
        text += "（うち少額減価償却資産の集計 " + std::to_string(SmallAssetSummaries) + " 件）";
    }
    text += "\n";
    text += "  取得価額の合計      : " + grouped(AcquisitionCost) + " 円\n";
    text += "  普通償却費の合計    : " + grouped(OrdinaryDepreciation) + " 円\n";
    text += "  必要経費算入額の合計: " + grouped(NecessaryExpenses) + " 円\n";
    text += "  未償却残高の合計    : " + grouped(Undepreciated) + " 円\n";
    return text;
}

namespace {

TTextTable scheduleTable(const TIntermediateFileSummary& summary, bool withTotals) {
    TTextTable table({{"資産名", 24},
                      {"取得年月", 12},
                      {"取得価額", 12, true},
                      {"償却方法", 10},
                      {"耐用", 4, true},
                      {"償却率", 6, true},
                      {"月数", 4, true},
                      {"普通償却費", 11, true},
                      {"事業割合", 8, true},
                      {"必要経費算入額", 14, true},
                      {"未償却残高", 12, true}});
    for (const TScheduleRow& r : summary.Rows) {
        // The rate 9.999 becomes "－" only in the text table. The TSV keeps the number as written
        // and has no totals row.
        table.AddRow({r.Name, r.Acquired, grouped(r.Cost), r.Method, r.Life,
                      withTotals && r.Rate == "9.999" ? std::string("－") : r.Rate, r.Months,
                      grouped(r.Ordinary), r.Share, grouped(r.NecessaryExpenses),
                      grouped(r.Undepreciated)});
    }
    if (withTotals) {
        table.AddRow({"合計", "", grouped(summary.AcquisitionCost), "", "", "", "",
                      grouped(summary.OrdinaryDepreciation), "", grouped(summary.NecessaryExpenses),
                      grouped(summary.Undepreciated)});
    }
    return table;
}

}  // namespace

std::string TIntermediateFileSummary::ScheduleText() const {
    // The note under the table explains the "－" that only this text form shows.
    return scheduleTable(*this, true).Text() +
           "償却率の「－」: 定額法・定率法の償却率は中間ファイルに 9.999 と書かれ、"
           "取込側が耐用年数から求めます。\n";
}

std::string TIntermediateFileSummary::ScheduleTsv() const {
    return scheduleTable(*this, false).Tsv();
}

}  // namespace rendo
