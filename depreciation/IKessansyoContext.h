#pragma once

#include <string_view>

#include "depreciation/SettingReader.h"
#include "depreciation/TACCINF.h"

namespace rendo::db {
class Database;
class Transaction;
class FbError;
}  // namespace rendo::db

namespace rendo {

// What the settlement-statement readers need from the data module that owns
// the open dataset: its connection and main transaction, its live basic
// settings, the operator's usual facility, its settings registry and the
// uniform report of database failures. The data module implements it.
class IKessansyoContext {
public:
    virtual ~IKessansyoContext() = default;

    virtual db::Database& datasetDatabase() = 0;
    virtual db::Transaction& datasetTransaction() = 0;
    virtual const TACCINF& liveAccInf() = 0;
    // Business kind (JIGYOKBN) of the operator's usual facility.
    virtual int operatorBusinessKind() = 0;
    virtual SettingReader& settingReader() = 0;
    // Logs and shows a database failure (the data module's error reporter).
    virtual void reportDbError(const db::FbError& error, std::string_view context,
                               std::string_view message) = 0;
};

}  // namespace rendo
