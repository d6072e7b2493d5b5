#include "app/TIntermediateFileSummary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <stdexcept>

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
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

xmlNode* child(xmlNode* parent, const char* name) {
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE &&
            std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0) {
            return n;
        }
    }
    return nullptr;
}

std::int64_t amount(xmlNode* item, const char* name) {
    return platform::parseInteger(textOf(child(item, name))).value_or(0);
}

// Texts in the file carry the escaping twice; a reader sees it once.
std::string unescaped(std::string text) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        text = platform::replaceAll(text, entity, character);
    }
    return text;
}

std::string grouped(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return (value < 0 ? "-" : "") + digits;
}

// "yyyymmdd" as a person reads it, with its era form:
// "2024年1月1日" and "令和6年1月1日". A text that is not such a date stays as
// it is in both.
std::pair<std::string, std::string> readableDate(const std::string& yyyymmdd) {
    const std::optional<long long> n = platform::parseInteger(yyyymmdd);
    if (yyyymmdd.size() != 8 || !n) {
        return {yyyymmdd, yyyymmdd};
    }
    const Date date{std::chrono::year{static_cast<int>(*n / 10000)},
                    std::chrono::month{static_cast<unsigned>(*n / 100 % 100)},
                    std::chrono::day{static_cast<unsigned>(*n % 100)}};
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
    const std::optional<std::string> bytes = platform::readFileBytes(path);
    if (!bytes) {
        throw std::runtime_error("no file: " + path);
    }
    std::string text = platform::cp932ToUtf8(*bytes);
    // Parsed as the UTF-8 it now is.
    text = platform::replaceAll(text, "encoding=\"Shift_JIS\"", "encoding=\"UTF-8\"");
    Document doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), path.c_str(), nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                 &xmlFreeDoc);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "REPORT") != 0) {
        throw std::runtime_error("not an intermediate file: " + path);
    }
    TIntermediateFileSummary summary;
    xmlNode* basic = child(root, "BASIC");
    summary.ClientName = unescaped(textOf(child(basic, "KOMONSAKINAME")));
    summary.PeriodFrom = textOf(child(basic, "JIGYOUNENDOFROM"));
    summary.PeriodTo = textOf(child(basic, "JIGYOUNENDOTO"));
    for (xmlNode* item = child(root, "DATA") ? child(root, "DATA")->children : nullptr; item;
         item = item->next) {
        if (item->type != XML_ELEMENT_NODE) {
            continue;
        }
        ++summary.Items;
        if (textOf(child(item, "SYOUKYAKUMEI")) == "少額") {
            ++summary.SmallAssetSummaries;
        }
        summary.AcquisitionCost += amount(item, "SYUTOKUKINGAKU");
        summary.OrdinaryDepreciation += amount(item, "FUTUUSYOUKYAKUHI");
        summary.NecessaryExpenses += amount(item, "HITUYOUKEIHISANNYUUGAKU");
        summary.Undepreciated += amount(item, "MISYOUKYAKUZANDAKA");
    }
    return summary;
}

std::string TIntermediateFileSummary::Text() const {
    std::string text;
    text += "  顧問先名            : " + ClientName + "\n";
    const auto [from, eraFrom] = readableDate(PeriodFrom);
    const auto [to, eraTo] = readableDate(PeriodTo);
    text += "  事業年度            : " + from + "～" + to + "（" + eraFrom + "～" + eraTo + "）\n";
    text += "  減価償却資産        : " + std::to_string(Items) + " 件";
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

}  // namespace rendo
