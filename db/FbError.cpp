#include "db/FbError.h"

namespace rendo::db {

FbError::FbError(int status, int sqlCode, std::string text)
    : std::runtime_error(text), m_status(status), m_sqlCode(sqlCode), m_text(std::move(text)) {}

}  // namespace rendo::db
