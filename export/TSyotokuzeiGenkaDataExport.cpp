/*
 * Chooses the settlement-statement reader for the dataset's code type and streams the depreciation
 * items through a TSyotokuZeiDataMake made for each call. It then copies what the maker and its
 * reader found into the public findings fields. ExportData clears those fields first, so
 * FindingsCounts and FindingsText only ever describe the last export. If a step throws, the
 * findings stay at their cleared values.
 */
#include "export/TSyotokuzeiGenkaDataExport.h"

#include <stdexcept>

#include "export/TSyotokuZeiDataMake.h"

namespace rendo {

std::optional<TKessansyoKind> TSyotokuzeiGenkaDataExport::ReaderKindOf(int codeType) {
    switch (codeType) {
        case 1:  // general business
        case 3:  // clinic: the general form
            return TKessansyoKind::Ippan;
        case 2:
            return TKessansyoKind::Fudosan;
        case 4:
            return TKessansyoKind::Nougyou;
        default:
            return std::nullopt;
    }
}

void TSyotokuzeiGenkaDataExport::ExportData(TXmlSaveDoc& doc) {
    // The maker, and with it the reader, goes at the end of this call, also
    // when a step fails.
    NotYetAcquiredCount = 0;
    ItemCount = 0;
    OutOfDateAssets.clear();
    MonthsPastDisposalAssets.clear();
    TSyotokuZeiDataMake maker;
    maker.HasuuMode = HasuuMode;
    maker.PeriodFrom = PeriodFrom;

    // A code type with no reader kind still gets a DATA element, holding no SISAN, and ItemCount
    // stays 0.
    const std::optional<TKessansyoKind> kind = ReaderKindOf(CodeType);
    if (!kind) {
        maker.WriteItems(doc, {}, {});
        ItemCount = maker.ItemsWritten;
        return;
    }
    // The factory is checked only once a reader kind is known. An export for such a code type
    // therefore needs no factory at all.
    if (!m_readerFactory) {
        throw std::logic_error("no settlement-statement reader is installed for the export");
    }
    maker.Reader = m_readerFactory(*kind);
    if (!maker.Reader) {
        throw std::logic_error("the settlement-statement reader could not be created");
    }
    maker.StreamItems(doc);
    ItemCount = maker.ItemsWritten;
    // This is read from the reader only after StreamItems has run it through the whole ledger.
    NotYetAcquiredCount = maker.Reader->NotYetAcquiredCount();
    // The names are moved out before the maker, and with it the reader, is destroyed at the end of
    // the call.
    OutOfDateAssets = std::move(maker.OutOfDateNames);
    MonthsPastDisposalAssets = std::move(maker.MonthsPastDisposalNames);
}

namespace {

// The names of one list of findings, one line each, the ones beyond `shown`
// counted instead.
std::string nameLines(const std::vector<std::string>& names, std::size_t shown) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i) {
        text += "資産名:" + names[i] + "\n";
    }
    // With five names and shown 3, three name lines are followed by "ほか 2 件の資産". The default
    // namesShown lists every name and adds no count line.
    if (names.size() > shown) {
        text += "ほか " + std::to_string(names.size() - shown) + " 件の資産\n";
    }
    return text;
}

// A count with the thousands grouped, as amounts and counts are read.
std::string grouped(std::size_t count) {
    std::string digits = std::to_string(count);
    // A comma goes in every three digits from the right. For 1234567 the size is 7, so at = 4
    // gives "1234,567" and then at = 1 gives "1,234,567". A count of at most three digits is left
    // unchanged.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

}  // namespace

std::string TSyotokuzeiGenkaDataExport::FindingsCounts() const {
    std::string text;
    if (!OutOfDateAssets.empty()) {
        text += "・計算した償却費と会計データが合わない資産: " + grouped(OutOfDateAssets.size()) +
                " 件\n";
    }
    if (!MonthsPastDisposalAssets.empty()) {
        text += "・除却・売却の月より後まで償却期間が登録されている資産: " +
                grouped(MonthsPastDisposalAssets.size()) + " 件\n";
    }
    // The cast is done only after the check for a positive count.
    if (NotYetAcquiredCount > 0) {
        text += "・会計期間より後に取得した資産（中間ファイルに含めません）: " +
                grouped(static_cast<std::size_t>(NotYetAcquiredCount)) + " 件\n";
    }
    return text;
}

std::string TSyotokuzeiGenkaDataExport::FindingsText(std::size_t namesShown) const {
    std::string text;
    // Here the not-yet-acquired assets come first, while FindingsCounts lists them last. This
    // count is written without thousands grouping.
    if (NotYetAcquiredCount > 0) {
        text += "会計期間より後に取得した資産 " + std::to_string(NotYetAcquiredCount) +
                " 件は、この年度の中間ファイルに含めていません。\n";
    }
    if (!OutOfDateAssets.empty()) {
        text +=
            "次の資産は、計算した普通償却費と会計データに登録された償却費合計または期末帳簿価額が"
            "合いません。\n会計データの減価償却を最新の状態にしてから、もう一度作成してください。"
            "\n";
        text += nameLines(OutOfDateAssets, namesShown);
    }
    if (!MonthsPastDisposalAssets.empty()) {
        text +=
            "次の資産は、除却または売却した月より後の月まで償却期間が登録されています。\n"
            "会計データの償却期間を確かめてください。\n";
        text += nameLines(MonthsPastDisposalAssets, namesShown);
    }
    return text;
}

}  // namespace rendo
