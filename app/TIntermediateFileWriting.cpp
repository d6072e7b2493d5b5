#include "app/TIntermediateFileWriting.h"

#include "export/TKessansyoReaderSource.h"
#include "export/TSyotokuzeiGenkaDataExport.h"

namespace rendo {

TIntermediateFileWriting::TIntermediateFileWriting(TSyotokuzeiGenkaDataExport& exporter, TDM& dm)
    : m_exporter(exporter), m_context(dm), m_doc("1.0", "Shift_JIS", "") {
    m_exporter.SetReaderFactory(TKessansyoReaderSource::FactoryFor(m_context));
}

TIntermediateFileWriting::~TIntermediateFileWriting() {
    m_exporter.SetReaderFactory({});
}

void TIntermediateFileWriting::Build(const std::string& previewFile) {
    m_previewFile = previewFile;
    // Written while it is built: a ledger of any size is exported in little
    // memory, and the file appears only when it is complete.
    if (m_previewFile.empty()) {
        m_exporter.StreamToExportFile(m_doc);
    } else {
        m_doc.StreamTo(m_previewFile);
    }
    m_exporter.SetSystemNode(m_doc);
    m_exporter.SetBasicNode(m_doc);
    m_exporter.ExportData(m_doc);
}

void TIntermediateFileWriting::Save() {
    if (m_previewFile.empty()) {
        m_exporter.SaveToExportFile(m_doc);
    } else {
        m_doc.SaveToFile(m_previewFile);
    }
}

}  // namespace rendo
