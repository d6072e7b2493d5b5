#pragma once

#include "depreciation/IKessansyoContext.h"

namespace rendo {

class TDM;

// The open dataset of the data module as the settlement-statement readers see
// it: the dataset connection and its main transaction, the live basic
// settings, the operator's usual facility, the dataset's settings registry and
// the data module's reporting of database failures.
class TDatasetContext : public IKessansyoContext {
public:
    explicit TDatasetContext(TDM& dm) : m_dm(dm) {}

    db::Database& datasetDatabase() override;
    db::Transaction& datasetTransaction() override;
    const TACCINF& liveAccInf() override;
    int operatorBusinessKind() override;
    SettingReader& settingReader() override;
    void reportDbError(const db::FbError& error, std::string_view context,
                       std::string_view message) override;

private:
    TDM& m_dm;
};

}  // namespace rendo
