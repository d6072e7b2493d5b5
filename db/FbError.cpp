#include "db/FbError.h"

namespace rendo::db {

FbError::FbError(int status, int sqlCode, std::string text)
    : std::runtime_error(text), m_status(status), m_sqlCode(sqlCode), m_text(std::move(text)) {}

bool FbError::isWriteConflict() const {
    constexpr int kDeadlock = 335544336;
    constexpr int kLockConflict = 335544345;
    constexpr int kUpdateConflict = 335544451;
    constexpr int kUniqueKeyViolation = 335544665;
    return m_status == kDeadlock || m_status == kLockConflict || m_status == kUpdateConflict ||
           m_status == kUniqueKeyViolation;
}

}  // namespace rendo::db
