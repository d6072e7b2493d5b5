#pragma once

#include <string>

#include "data/TDatasetContext.h"
#include "export/TXmlSaveDoc.h"

namespace rendo {

class TDM;
class TSyotokuzeiGenkaDataExport;

// Writing one intermediate file of the connected dataset, in the steps every
// road takes: the writer (version "1.0", Shift_JIS, no standalone value), the
// SYSTEM header, the BASIC node, the DATA body from the settlement-statement
// reader, then the file put in place. The wizard, its schedule preview and
// the command line all write through this one piece, so that what a preview
// shows is what the finished file holds.
//
// The document is written while it is built into a temporary file beside the
// target; it appears under its name only in Save. A writing that goes away
// before Save leaves the old file, or none.
class TIntermediateFileWriting {
public:
    TIntermediateFileWriting(TSyotokuzeiGenkaDataExport& exporter, TDM& dm);
    // The export forgets the reader factory, which leads to this object.
    ~TIntermediateFileWriting();
    TIntermediateFileWriting(const TIntermediateFileWriting&) = delete;
    TIntermediateFileWriting& operator=(const TIntermediateFileWriting&) = delete;

    // Builds the whole document, into the export's ExportFile under the
    // export's output rule, or, for a file that only shows the schedule,
    // into `previewFile`. Throws EDataExportError for what the export
    // refuses; failures of the database or the file pass through as they are.
    void Build(const std::string& previewFile = {});
    // Puts the built file in place (ExportFile is then remembered as the last
    // file created; a preview file is not).
    void Save();

private:
    TSyotokuzeiGenkaDataExport& m_exporter;
    TDatasetContext m_context;
    TXmlSaveDoc m_doc;
    std::string m_previewFile;
};

}  // namespace rendo
