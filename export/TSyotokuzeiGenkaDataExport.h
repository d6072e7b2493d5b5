#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "export/TComDataExport.h"
#include "export/TKessansyoSource.h"

namespace rendo {

// The income-tax depreciation export: the DATA part of the intermediate file
// holds one SISAN per depreciable asset of the individual's dataset, plus one
// summary of the small-amount assets acquired in the year. The depreciation
// itself comes from the settlement-statement reader that fits the dataset's
// code type.
class TSyotokuzeiGenkaDataExport : public TComDataExport {
public:
    using TComDataExport::TComDataExport;

    // Installs how readers are made (see TKessansyoSource). The application
    // does this once the data module exists.
    void SetReaderFactory(TKessansyoFactory factory) { m_readerFactory = std::move(factory); }

    // The reader form for a dataset code type: general for 1 and 3 (clinic),
    // real estate for 2, agriculture for 4; none for any other code type,
    // whose DATA stays empty.
    static std::optional<TKessansyoKind> ReaderKindOf(int codeType);

    // Loads the statement and writes DATA, each item as soon as its asset is
    // computed. Throws EDataExportError (code 4) for an asset without
    // acquisition date or with stored values outside their sound ranges, with
    // the items before it written (the caller drops the document); failures
    // of the reader pass through; std::logic_error when a reader is needed
    // and no factory is installed.
    void ExportData(TXmlSaveDoc& doc) override;

    // What the last ExportData found in the ledger that the user should
    // hear of before the file is used; the file is complete all the same.
    // Assets acquired after the year (left out of the file):
    int NotYetAcquiredCount = 0;
    // How many items (SISAN) the last ExportData wrote.
    int ItemCount = 0;
    // Names of the assets whose stored figures do not follow from the
    // recomputed depreciation: the ledger has not been brought up to date.
    std::vector<std::string> OutOfDateAssets;
    // Names of the assets retired or sold in the year whose depreciation
    // months in the ledger run past the month of the disposal: the months
    // are taken as stored, and so is the depreciation of those months.
    std::vector<std::string> MonthsPastDisposalAssets;
    // All as lines for the user (standard error, the wizard's summary
    // page); empty when there is nothing to say. A window shows at most
    // `namesShown` names of each list and says how many more there are; a
    // ledger computed by other rules may name thousands.
    std::string FindingsText(
        std::size_t namesShown = std::numeric_limits<std::size_t>::max()) const;
    // The same in a few lines, one for each kind found: how many assets and
    // what it means ("・計算した償却費と会計データが合わない資産: 3,412 件"), for
    // the top of a window that lists the names; empty when nothing was found.
    std::string FindingsCounts() const;

private:
    TKessansyoFactory m_readerFactory;
};

}  // namespace rendo
