#pragma once

#include <exception>
#include <string_view>

#include "data/DbErrorReport.h"
#include "data/TOwnTransaction.h"
#include "db/FbError.h"
#include "platform/MessageDialog.h"

namespace rendo {

// How an operation ends the transaction it started when it fails.
enum class TFailureEnd { Rollback, Commit };

// The data module's failure handling in one place: runs `body`; a database
// error goes to the reporter (support log, message, reconnection after a lost
// network), any other error is shown with the message and its text as
// details; then the operation's own transaction is ended and `failure` is the
// result. A joined transaction is left to its owner.
template <class Result, class Body>
Result ReportedCall(std::string_view context, std::string_view message, TOwnTransaction* own,
                    TFailureEnd end, Result failure, Body&& body) {
    try {
        return body();
    } catch (const db::FbError& error) {
        ReportDbError(error, context, message, true);
    } catch (const std::exception& error) {
        ShowErrorDetails(message, error.what(), platform::MsgType::Error);
    }
    if (own != nullptr) {
        if (end == TFailureEnd::Commit) {
            own->commitOrRollback();
        } else {
            own->rollback();
        }
    }
    return failure;
}

// One unit of work on a connection (InOwnTransaction) with the failure
// handling of ReportedCall.
template <class Result, class Body>
Result ReportedUnit(db::Database& database, db::Transaction& transaction, std::string_view context,
                    std::string_view message, Result failure, Body&& body) {
    return ReportedCall(context, message, nullptr, TFailureEnd::Rollback, failure,
                        [&]() -> Result { return InOwnTransaction(database, transaction, body); });
}

}  // namespace rendo
