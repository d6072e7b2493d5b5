#pragma once

#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
}

namespace rendo::db {

class Transaction;
class Query;

// One attachment to a Firebird database. A name of the form "host:path" or
// "host/port:path" reaches a server over TCP; a plain local path is opened by
// the embedded engine in this process (never silently through a server that
// happens to hold the file).
//
// Parameter lines follow the framework's habit: "user_name=X", "password=Y",
// "lc_ctype=SJIS_0208", "sql_role_name=R"; "force_write=1" (or 0), for the
// database's owner, switches its forced writes for good. The caller fills and
// clears them.
class Database {
public:
    Database() = default;
    ~Database();  // disconnects; never throws
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setName(std::string name) { m_name = std::move(name); }
    const std::string& name() const { return m_name; }
    // Pages of the embedded engine's cache for this database when this
    // attachment opens it first (0: the engine's setting); ignored on a server.
    void setCachePages(int pages) { m_cachePages = pages; }
    std::vector<std::string>& params() { return m_params; }
    const std::vector<std::string>& params() const { return m_params; }
    void setSqlDialect(int dialect) { m_dialect = dialect; }
    int sqlDialect() const { return m_dialect; }

    // Throws FbError; std::invalid_argument for a parameter line it does not know.
    void connect();
    // Ends every transaction still active on this connection by rolling it back
    // (work that nobody committed is not kept), then detaches. Throws FbError.
    void disconnect();
    bool connected() const { return m_attachment != nullptr; }
    // Drops an attachment whose server may be gone: open transactions are let
    // go without asking it; cursors, statements and the attachment are ended
    // where it still answers and let go where it does not. Never throws; true
    // when the database counts as closed.
    bool forceClose() noexcept;
    // Disconnects when connected; a connection that no longer answers is
    // dropped with forceClose. Never throws.
    void letGo() noexcept;

    // Creates a database with the default character set SJIS_0208 and SQL
    // dialect 3, owned by `user`; without forced writes the engine leaves
    // writing back to the system. For tools and tests.
    static void createDatabase(const std::string& name, const std::string& user,
                               const std::string& password, int pageSize = 16384,
                               bool forcedWrites = true);
    // Deletes the connected database's file(s) and leaves this object disconnected.
    void dropDatabase();

    // For Transaction and Query of this layer, which register themselves so
    // that a disconnect can end them first.
    Firebird::IAttachment* attachment() const { return m_attachment; }
    void enlist(Transaction* transaction);
    void delist(Transaction* transaction);
    void enlist(Query* query);
    void delist(Query* query);

private:
    void releaseDependents(bool force) noexcept;

    std::string m_name;
    std::vector<std::string> m_params;
    int m_cachePages = 0;
    int m_dialect = 3;
    Firebird::IAttachment* m_attachment = nullptr;
    std::vector<Transaction*> m_transactions;
    std::vector<Query*> m_queries;
};

}  // namespace rendo::db
