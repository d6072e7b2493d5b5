#pragma once

#include "db/Query.h"
#include "db/Transaction.h"

namespace rendo {

// The data module's rule for transactions: an operation joins the transaction
// that its caller already runs on the connection, or starts one of its own and
// ends it itself. Only the operation that started a transaction commits or rolls
// it back, so callers can group several operations into one unit of work.
class TOwnTransaction {
public:
    explicit TOwnTransaction(db::Transaction& transaction) : m_transaction(transaction) {}
    // An own transaction that was neither committed nor rolled back is rolled
    // back: the work of a failed operation is not kept.
    ~TOwnTransaction() { rollback(); }
    TOwnTransaction(const TOwnTransaction&) = delete;
    TOwnTransaction& operator=(const TOwnTransaction&) = delete;

    // Starts the transaction unless the caller's is active. Throws FbError.
    void begin() {
        if (!m_transaction.active()) {
            m_transaction.start();
            m_own = true;
        }
    }
    // Commits an own transaction; a joined one is left to its owner. Throws FbError.
    void commit() {
        if (m_own && m_transaction.active()) {
            m_transaction.commit();  // on failure the transaction stays ours to roll back
        }
        m_own = false;
    }
    // Never throws: it runs on the failure path, where the connection may be gone.
    void rollback() noexcept {
        if (m_own && m_transaction.active()) {
            try {
                m_transaction.rollback();
            } catch (...) {
            }
        }
        m_own = false;
    }
    // After a failure the operation keeps what it read so far when the step says
    // so (for example settings created while reading); a commit that fails too
    // rolls back.
    void commitOrRollback() noexcept {
        try {
            commit();
        } catch (...) {
            rollback();
        }
    }
    bool own() const { return m_own; }

private:
    db::Transaction& m_transaction;
    bool m_own = false;
};

// One unit of work on a connection: `body` gets a query in the transaction the
// caller runs there, or in one of its own that is committed after it. A
// failure passes to the caller, with the own transaction rolled back.
template <class Body>
auto InOwnTransaction(db::Database& database, db::Transaction& transaction, Body&& body) {
    TOwnTransaction own(transaction);
    own.begin();
    db::Query q(database, transaction);
    auto result = body(q);
    own.commit();
    return result;
}

}  // namespace rendo
