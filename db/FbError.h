#pragma once

#include <stdexcept>
#include <string>

namespace rendo::db {

// Every failure that the Firebird client or engine reports, translated once at
// the edge of this layer. The status code is the first error code of the status
// vector (for example 335544344 for a database file that cannot be opened); the
// SQL code is the legacy code that the engine derives from the whole vector.
class FbError : public std::runtime_error {
public:
    FbError(int status, int sqlCode, std::string text);

    int status() const { return m_status; }
    int sqlCode() const { return m_sqlCode; }
    // The engine's own description, all lines, UTF-8.
    const std::string& text() const { return m_text; }
    // Another transaction wrote the same row at the same moment: a lock or
    // update conflict, a deadlock, or the unique key of a row it added. The
    // statement was undone; the work can be tried again.
    bool isWriteConflict() const;
    // The database file could not be opened or read at all: missing, not
    // reachable or held by another process (not a damaged file).
    bool isFileUnreachable() const;
    // The connection to a server is gone: the network failed, a read or write
    // on the connection failed, or the server went away while a client
    // attached (it answers with a rejection instead of a closed port).
    bool isConnectionLost() const { return IsConnectionLost(m_status); }
    static bool IsConnectionLost(int status);

private:
    int m_status;
    int m_sqlCode;
    std::string m_text;
};

}  // namespace rendo::db
