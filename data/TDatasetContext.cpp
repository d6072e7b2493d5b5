#include "data/TDatasetContext.h"

#include "data/DbErrorInfo.h"
#include "data/DbErrorReport.h"
#include "data/TDM.h"

namespace rendo {

db::Database& TDatasetContext::datasetDatabase() {
    return m_dm.IBDatabaseDAT();
}

db::Transaction& TDatasetContext::datasetTransaction() {
    return m_dm.IBTransactionDAT();
}

const TACCINF& TDatasetContext::liveAccInf() {
    return accInf();
}

int TDatasetContext::operatorBusinessKind() {
    // The operator's usual facility decides the business kind; reading it
    // also makes it the current facility, as the statement expects.
    m_dm.GetOpeDefSisetu();
    return m_dm.CurrentJigyoKbn();
}

SettingReader& TDatasetContext::settingReader() {
    return m_dm;
}

void TDatasetContext::reportDbError(const db::FbError& error, std::string_view context,
                                    std::string_view message) {
    ReportDbError(DbErrorInfo(error), context, message, true);
}

}  // namespace rendo
