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
    TSyotokuZeiDataMake maker;
    maker.HasuuMode = HasuuMode;
    maker.PeriodFrom = PeriodFrom;

    const std::optional<TKessansyoKind> kind = ReaderKindOf(CodeType);
    if (!kind) {
        maker.WriteItems(doc, {}, {});
        return;
    }
    if (!m_readerFactory) {
        throw std::logic_error("no settlement-statement reader is installed for the export");
    }
    maker.Reader = m_readerFactory(*kind);
    if (!maker.Reader) {
        throw std::logic_error("the settlement-statement reader could not be created");
    }
    maker.Reader->Run(0);
    maker.WriteItems(doc, maker.Reader->AssetList(), maker.Reader->SmallAssetList());
}

}  // namespace rendo
