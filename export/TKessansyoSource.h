#pragma once

#include <functional>
#include <memory>

#include "depreciation/TGenkaSyokyakuRec.h"

namespace rendo {

// The three forms of an individual's settlement statement; each has its own
// reader.
enum class TKessansyoKind {
    Ippan,    // general business (also clinics)
    Fudosan,  // real estate
    Nougyou,  // agriculture
};

// A settlement-statement reader as the income-tax export uses it: created
// and bound to the open dataset's transaction by the factory below, loaded
// with Run, then its two depreciation lists read.
//
// SEAM: the readers themselves (the general, real-estate and agricultural
// statement readers) and the dataset transaction live in the layers that own
// the database; the application installs a TKessansyoFactory that creates the
// reader of the asked form, bound to the data module's dataset transaction,
// and adapts it to this interface.
class TKessansyoSource {
public:
    virtual ~TKessansyoSource() = default;

    // Loads the statement (the export passes option 0) and with it the
    // depreciation rows of every asset. Throws EDataExportError (code 4)
    // naming an asset whose stored values cannot be taken.
    virtual void Run(int option) = 0;
    // The same, handing each row of AssetList to `onAsset` in its order as
    // soon as it is there; a reader that reads the ledger as it goes keeps
    // none of them (AssetList is then empty), so that a ledger of any size
    // fits in memory. What `onAsset` throws passes to the caller. This
    // version loads the whole list first.
    virtual void Run(int option, const TGenkaSyokyakuRecHandler& onAsset) {
        Run(option);
        for (const TGenkaSyokyakuRec& asset : AssetList()) {
            onAsset(asset);
        }
    }
    // Every asset whose method is not 5 in ledger order, possibly ending with
    // the reader's own small-asset total row (method 5).
    virtual const TGenkaSyokyakuRecArray& AssetList() const = 0;
    // The small-amount assets (method 5) acquired within the fiscal year.
    virtual const TGenkaSyokyakuRecArray& SmallAssetList() const = 0;
    // Assets acquired after the fiscal year, in neither list.
    virtual int NotYetAcquiredCount() const { return 0; }
};

using TKessansyoFactory = std::function<std::unique_ptr<TKessansyoSource>(TKessansyoKind)>;

}  // namespace rendo
