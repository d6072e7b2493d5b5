#include "export/TSyotokuZeiDataMake.h"

#include <stdexcept>
#include <string>

#include "export/EDataExportError.h"

namespace rendo {

namespace {

// A row of this method is a small-amount asset, or the reader's own total of
// them when it had to condense the statement: the export makes its own.
constexpr int kSmallAmountMethod = 5;
// The item that stands for every small-amount asset.
constexpr const char* kSmallAssetsName = "少額減価償却資産";

// An amount of one asset (or of the small assets together) beyond what the
// file's sums can hold names the asset, so that the operator can look at it.
template <class Step>
auto forAsset(const std::string& name, Step&& step) {
    try {
        return step();
    } catch (const std::overflow_error&) {
        throw EDataExportError("資産の金額が大きすぎるため、中間ファイルを作成できません。",
                               "資産名:" + name, EDataExportError::kAssetIncomplete);
    }
}

}  // namespace

int TSyotokuZeiDataMake::CountItems(const TGenkaSyokyakuRecArray& assetList,
                                    const TGenkaSyokyakuRecArray& smallAssetList) {
    int count = 0;
    for (const TGenkaSyokyakuRec& asset : assetList) {
        count += asset.GSHOUHOU != kSmallAmountMethod ? 1 : 0;
    }
    return count + (smallAssetList.empty() ? 0 : 1);
}

std::vector<std::string> TSyotokuZeiDataMake::OutOfDateAssets(
    const TGenkaSyokyakuRecArray& assetList) {
    std::vector<std::string> names;
    for (const TGenkaSyokyakuRec& asset : assetList) {
        if (forAsset(asset.MEISYOU, [&] { return IsOutOfDate(asset); })) {
            names.push_back(asset.MEISYOU);
        }
    }
    return names;
}

bool TSyotokuZeiDataMake::IsOutOfDate(const TGenkaSyokyakuRec& asset) {
    if (asset.GSHOUHOU == kSmallAmountMethod) {
        return false;
    }
    const bool totalDiffers = asset.FUTUSYOUKIN + asset.WARISYOUKIN != asset.SYOUKINKEI;
    // A retired or sold asset leaves the books; what the ledger keeps as its
    // closing value then is the product's own affair.
    const bool closingDiffers =
        asset.JYOBAI == 0 && asset.OpeningValue - asset.SYOUKINKEI != asset.MATUMISYOUKIN;
    return totalDiffers || closingDiffers;
}

void TSyotokuZeiDataMake::BuildItems(const TGenkaSyokyakuRecArray& assetList,
                                     const TGenkaSyokyakuRecArray& smallAssetList) {
    Items.clear();
    Items.reserve(static_cast<std::size_t>(CountItems(assetList, smallAssetList)));
    for (const TGenkaSyokyakuRec& asset : assetList) {
        if (asset.GSHOUHOU != kSmallAmountMethod) {
            Items.push_back(forAsset(asset.MEISYOU,
                                     [&] { return TST14_G_ITEM2::FromAsset(asset, HasuuMode); }));
        }
    }
    if (!smallAssetList.empty()) {
        Items.push_back(forAsset(kSmallAssetsName, [&] {
            return TST14_G_ITEM2::SmallAssetSummary(smallAssetList, PeriodFrom, HasuuMode);
        }));
    }
}

void TSyotokuZeiDataMake::WriteItems(TXmlSaveDoc& doc, const TGenkaSyokyakuRecArray& assetList,
                                     const TGenkaSyokyakuRecArray& smallAssetList) {
    // Every item is built before DATA is added, so an asset that cannot be
    // written stops the export with the document unchanged.
    BuildItems(assetList, smallAssetList);
    TXmlElement data = doc.AddNode(nullptr, "DATA");
    int count = 0;
    for (const TST14_G_ITEM2& item : Items) {
        WriteItem(doc, data, item, ++count);
    }
    ItemsWritten = count;
}

void TSyotokuZeiDataMake::StreamItems(TXmlSaveDoc& doc) {
    TXmlElement data = doc.AddNode(nullptr, "DATA");
    int count = 0;
    ItemsWritten = 0;
    OutOfDateNames.clear();
    MonthsPastDisposalNames.clear();
    Reader->Run(0, [&](const TGenkaSyokyakuRec& asset) {
        if (asset.GSHOUHOU != kSmallAmountMethod) {
            WriteItem(
                doc, data,
                forAsset(asset.MEISYOU, [&] { return TST14_G_ITEM2::FromAsset(asset, HasuuMode); }),
                ++count);
        }
        if (forAsset(asset.MEISYOU, [&] { return IsOutOfDate(asset); })) {
            OutOfDateNames.push_back(asset.MEISYOU);
        }
        if (asset.MonthsPastDisposal) {
            MonthsPastDisposalNames.push_back(asset.MEISYOU);
        }
    });
    const TGenkaSyokyakuRecArray& smallAssetList = Reader->SmallAssetList();
    if (!smallAssetList.empty()) {
        WriteItem(doc, data,
                  forAsset(kSmallAssetsName,
                           [&] {
                               return TST14_G_ITEM2::SmallAssetSummary(smallAssetList, PeriodFrom,
                                                                       HasuuMode);
                           }),
                  ++count);
    }
    ItemsWritten = count;
}

void TSyotokuZeiDataMake::WriteItem(TXmlSaveDoc& doc, TXmlElement data, const TST14_G_ITEM2& item,
                                    int count) {
    TXmlElement sisan = doc.AddNode(data, "SISAN", "Count", std::to_string(count));
    for (const TST14_G_ITEM2::Field& field : TST14_G_ITEM2::Fields()) {
        doc.AddTextNode(sisan, field.element, item.*field.member);
    }
}

}  // namespace rendo
