#pragma once

#include <memory>
#include <string>
#include <vector>

#include "depreciation/Date.h"
#include "depreciation/TGenkaSyokyakuRec.h"
#include "export/TKessansyoSource.h"
#include "export/TST14_G_ITEM2.h"
#include "export/TXmlSaveDoc.h"

namespace rendo {

// Turns the depreciation rows of a settlement statement into the items of
// the depreciation schedule and writes them as the DATA part of the
// intermediate file. Made afresh for every export.
class TSyotokuZeiDataMake {
public:
    // The dataset's depreciation rounding mode (SDAI_HASUU1).
    int HasuuMode = 0;
    // First day of the fiscal year: dates the small-asset summary.
    Date PeriodFrom = kNoDate;
    // The reader whose lists are written; owned, released with the maker.
    std::unique_ptr<TKessansyoSource> Reader;
    // The items in the order of the file.
    std::vector<TST14_G_ITEM2> Items;
    // What StreamItems found, in ledger order: the assets of OutOfDateAssets,
    // and the assets retired or sold in the year whose depreciation months
    // run past the disposal.
    std::vector<std::string> OutOfDateNames;
    std::vector<std::string> MonthsPastDisposalNames;
    // How many SISAN items the last WriteItems or StreamItems wrote.
    int ItemsWritten = 0;

    // Counts, builds and writes the items: DATA after BASIC (also when there
    // are none), one SISAN with Count 1, 2, ... per item. Throws
    // EDataExportError before DATA is added when an asset cannot be written.
    void WriteItems(TXmlSaveDoc& doc, const TGenkaSyokyakuRecArray& assetList,
                    const TGenkaSyokyakuRecArray& smallAssetList);
    // One item per asset whose method is not 5, plus one summary item when
    // there are small-amount assets of the year.
    static int CountItems(const TGenkaSyokyakuRecArray& assetList,
                          const TGenkaSyokyakuRecArray& smallAssetList);
    // Names of the ordinary assets whose stored figures do not follow from
    // the recomputed ordinary depreciation: the stored total is not the
    // ordinary plus the additional depreciation, or (for an asset still
    // held) the closing book value is not the opening value less the total.
    // The file keeps the stored figures, which the accounting product shows.
    static std::vector<std::string> OutOfDateAssets(const TGenkaSyokyakuRecArray& assetList);
    // The same for one row of the list.
    static bool IsOutOfDate(const TGenkaSyokyakuRec& asset);
    // Fills Items in that order.
    void BuildItems(const TGenkaSyokyakuRecArray& assetList,
                    const TGenkaSyokyakuRecArray& smallAssetList);
    // Loads Reader and writes the same items as WriteItems, each as soon as
    // its asset is computed, so that no list of the whole ledger is held: DATA
    // is added first, and an asset that cannot be written (EDataExportError)
    // stops with the items before it written. The caller then drops the
    // document (a streamed one never reaches its file). Fills OutOfDateNames
    // and MonthsPastDisposalNames.
    void StreamItems(TXmlSaveDoc& doc);

private:
    static void WriteItem(TXmlSaveDoc& doc, TXmlElement data, const TST14_G_ITEM2& item, int count);
};

}  // namespace rendo
