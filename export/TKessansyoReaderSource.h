#pragma once

#include <functional>
#include <memory>

#include "depreciation/IKessansyoContext.h"
#include "depreciation/TKojinKessansyoIO.h"
#include "export/TKessansyoSource.h"

namespace rendo {

// The settlement-statement reader of the open dataset, as the export uses it:
// created for the asked form, bound to the dataset's main transaction, and
// refusing to hand over lists that a failure left incomplete, so that a
// failed load never becomes a file with assets missing.
class TKessansyoReaderSource : public TKessansyoSource {
public:
    TKessansyoReaderSource(IKessansyoContext& context, TKessansyoKind kind);

    // Throws EDataExportError when the reader stopped on a failure (the
    // reader has already reported it), and with code 4 for an asset whose
    // values cannot be taken, as for an asset without acquisition date.
    void Run(int option) override;
    void Run(int option, const TGenkaSyokyakuRecHandler& onAsset) override;
    const TGenkaSyokyakuRecArray& AssetList() const override { return m_reader->AssetList(); }
    const TGenkaSyokyakuRecArray& SmallAssetList() const override {
        return m_reader->SmallAssetList();
    }
    int NotYetAcquiredCount() const override { return m_reader->NotYetAcquiredCount(); }

    // The factory that the export installs for a data module.
    static TKessansyoFactory FactoryFor(IKessansyoContext& context);

private:
    // Runs the reader bound to the dataset transaction and turns its
    // outcome into the export's errors.
    void RunReader(const std::function<void()>& run);

    IKessansyoContext& m_context;
    std::unique_ptr<TKojinKessansyoIO> m_reader;
};

}  // namespace rendo
