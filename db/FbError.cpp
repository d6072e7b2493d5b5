/*
 * Holds a Firebird failure's status code, SQL code and text, and sorts it into kinds by the status
 * code alone.
 */
#include "db/FbError.h"

namespace rendo::db {

// The text goes to runtime_error and into m_text, so what() and text() give the same string.
FbError::FbError(int status, int sqlCode, std::string text)
    : std::runtime_error(text), m_status(status), m_sqlCode(sqlCode), m_text(std::move(text)) {}

// Only the first status code is compared; the SQL code plays no part.
bool FbError::isWriteConflict() const {
    constexpr int kDeadlock = 335544336;
    constexpr int kLockConflict = 335544345;
    constexpr int kUpdateConflict = 335544451;
    constexpr int kUniqueKeyViolation = 335544665;
    return m_status == kDeadlock || m_status == kLockConflict || m_status == kUpdateConflict ||
           m_status == kUniqueKeyViolation;
}

bool FbError::isFileUnreachable() const {
    constexpr int kIoError = 335544344;
    return m_status == kIoError;
}

// Static, so a caller holding only a raw status code can classify it without an FbError.
bool FbError::IsConnectionLost(int status) {
    constexpr int kNetworkFailure = 335544721;
    constexpr int kNetworkReadFailure = 335544726;
    constexpr int kNetworkWriteFailure = 335544727;
    constexpr int kConnectionLost = 335544741;
    constexpr int kConnectionRejected = 335544421;
    return status == kNetworkFailure || status == kNetworkReadFailure ||
           status == kNetworkWriteFailure || status == kConnectionLost ||
           status == kConnectionRejected;
}

}  // namespace rendo::db
