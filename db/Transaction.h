#pragma once

#include <string>
#include <vector>

namespace Firebird {
class ITransaction;
}

namespace rendo::db {

class Database;
class Query;

// A transaction on one database. Parameter lines name the kind, as the
// framework's components do: "read_committed", "rec_version",
// "no_rec_version", "nowait", "wait", "concurrency", "consistency", "write",
// "read" (an "isc_tpb_" prefix is allowed). Without lines Firebird's default
// applies (concurrency, wait, write).
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();  // rolls back an active transaction; never throws
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    std::vector<std::string>& params() { return m_params; }
    const std::vector<std::string>& params() const { return m_params; }

    // Throws FbError; std::logic_error when already active or the database is
    // not connected; std::invalid_argument for an unknown parameter line.
    void start();
    // Both close the cursors still open on this transaction first. On failure
    // (FbError) the transaction stays active.
    void commit();
    void rollback();
    bool active() const { return m_transaction != nullptr; }

    Database& database() const;

    // For the layer: the live handle (null when not active), the queries bound
    // to it (whose cursors it closes before it ends) and the end of the
    // database under it.
    Firebird::ITransaction* handle() const { return m_transaction; }
    void bind(Query* query);
    void unbind(Query* query);
    void databaseClosing(bool force) noexcept;
    void databaseGone() noexcept { m_database = nullptr; }

private:
    void closeCursors() noexcept;

    Database* m_database;
    std::vector<std::string> m_params;
    Firebird::ITransaction* m_transaction = nullptr;
    std::vector<Query*> m_queries;
};

}  // namespace rendo::db
