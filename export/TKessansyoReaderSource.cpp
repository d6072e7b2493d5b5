/*
 * Adapts one of the three statement readers to TKessansyoSource. The constructor creates the
 * reader for the asked form, and each Run binds it to the dataset's current transaction before
 * running it. RunReader turns an asset failure or an incomplete load into EDataExportError. The
 * list accessors pass straight through to the reader.
 */
#include "export/TKessansyoReaderSource.h"

#include "depreciation/EAssetError.h"
#include "depreciation/TFudosanKessansyoIO.h"
#include "depreciation/TIppanKessansyoIO.h"
#include "depreciation/TNougyouKessansyoIO.h"
#include "export/EDataExportError.h"

namespace rendo {

namespace {

// A kind outside the three gives no reader.
std::unique_ptr<TKojinKessansyoIO> readerFor(IKessansyoContext& context, TKessansyoKind kind) {
    switch (kind) {
        case TKessansyoKind::Ippan:
            return std::make_unique<TIppanKessansyoIO>(context);
        case TKessansyoKind::Fudosan:
            return std::make_unique<TFudosanKessansyoIO>(context);
        case TKessansyoKind::Nougyou:
            return std::make_unique<TNougyouKessansyoIO>(context);
    }
    return nullptr;
}

}  // namespace

TKessansyoReaderSource::TKessansyoReaderSource(IKessansyoContext& context, TKessansyoKind kind)
    : m_context(context), m_reader(readerFor(context, kind)) {}

void TKessansyoReaderSource::Run(int option) {
    RunReader([&] { m_reader->Run(option); });
}

void TKessansyoReaderSource::Run(int option, const TGenkaSyokyakuRecHandler& onAsset) {
    RunReader([&] { m_reader->Run(option, onAsset); });
}

void TKessansyoReaderSource::RunReader(const std::function<void()>& run) {
    // Bound anew before every run, so each run reads through whatever transaction the context
    // holds at that moment.
    m_reader->SetTransaction(m_context.datasetTransaction());
    try {
        run();
    } catch (const EAssetError& e) {
        // The asset's name goes into the error's detail, with code kAssetIncomplete.
        throw EDataExportError(e.what(), "資産名:" + e.AssetName,
                               EDataExportError::kAssetIncomplete);
    }
    // A reader that stopped without throwing may still hold incomplete lists; this check refuses
    // them.
    if (!m_reader->Completed()) {
        throw EDataExportError(
            "減価償却資産の計算を完了できなかったため、中間ファイルを作成できません。",
            "ExportData(減価償却資産の取得)", EDataExportError::kReaderFailed);
    }
}

TKessansyoFactory TKessansyoReaderSource::FactoryFor(IKessansyoContext& context) {
    // Captures the context by reference, so it must outlive the factory and every source the
    // factory makes.
    return [&context](TKessansyoKind kind) -> std::unique_ptr<TKessansyoSource> {
        return std::make_unique<TKessansyoReaderSource>(context, kind);
    };
}

}  // namespace rendo
