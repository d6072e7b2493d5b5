/*
 * Wraps one Firebird transaction handle for a Database. Parameter lines are turned into a
 * transaction parameter block only when start() runs. The transaction enlists with its database,
 * which can end it through databaseClosing() and then drop its pointer through databaseGone().
 * Queries bound to it have their cursors closed before every commit, rollback or forced end.
 */
#include "db/Transaction.h"

#include <algorithm>
#include <stdexcept>

#include "db/Database.h"
#include "db/FbClient.h"
#include "db/Query.h"
#include "platform/StringUtil.h"

namespace rendo::db {
namespace {

struct TpbWord {
    const char* name;
    unsigned char tag;
};

// Lowercased words and their TPB tags; each line adds one tag, in the order of the lines.
constexpr TpbWord kTpbWords[] = {
    {"read_committed", isc_tpb_read_committed},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"nowait", isc_tpb_nowait},
    {"wait", isc_tpb_wait},
    {"concurrency", isc_tpb_concurrency},
    {"consistency", isc_tpb_consistency},
    {"write", isc_tpb_write},
    {"read", isc_tpb_read},
};

std::vector<unsigned char> buildTpb(const std::vector<std::string>& lines) {
    std::vector<unsigned char> tpb;
    for (const std::string& raw : lines) {
        std::string word = platform::toLowerAscii(platform::trim(raw));
        if (word.empty()) {
            continue;
        }
        // Lets "ISC_TPB_NOWAIT" match as "nowait", since the word is already lowercased.
        if (platform::startsWith(word, "isc_tpb_")) {
            word.erase(0, 8);
        }
        const auto found = std::find_if(std::begin(kTpbWords), std::end(kTpbWords),
                                        [&](const TpbWord& w) { return word == w.name; });
        if (found == std::end(kTpbWords)) {
            throw std::invalid_argument("unknown transaction parameter: " + raw);
        }
        tpb.push_back(found->tag);
    }
    // With no lines the block stays empty, and start() passes a null pointer and zero length so
    // the engine's default applies; otherwise the version byte leads: {"wait", "write"} gives
    // version3, wait, write.
    if (!tpb.empty()) {
        tpb.insert(tpb.begin(), isc_tpb_version3);
    }
    return tpb;
}

}  // namespace

Transaction::Transaction(Database& database) : m_database(&database) {
    database.enlist(this);
}

// Rolls back first, then tells each bound query that this transaction is gone, so no query keeps a
// pointer to it.
Transaction::~Transaction() {
    // Work that nobody committed is not kept, as when the database closes.
    databaseClosing(false);
    for (Query* query : m_queries) {
        query->transactionGone();
    }
    // Null after databaseGone(), when there is no database left to delist from.
    if (m_database) {
        m_database->delist(this);
    }
}

Database& Transaction::database() const {
    if (!m_database) {
        throw std::logic_error("the transaction's database no longer exists");
    }
    return *m_database;
}

void Transaction::start() {
    if (m_transaction) {
        throw std::logic_error("the transaction is already active");
    }
    Database& db = database();
    if (!db.connected()) {
        throw std::logic_error("the database is not connected");
    }
    const std::vector<unsigned char> tpb = buildTpb(m_params);
    detail::guarded([&] {
        detail::Status status;
        m_transaction = db.attachment()->startTransaction(
            &status, static_cast<unsigned>(tpb.size()), tpb.empty() ? nullptr : tpb.data());
    });
}

void Transaction::commit() {
    if (!m_transaction) {
        throw std::logic_error("the transaction is not active");
    }
    closeCursors();
    detail::guarded([&] {
        detail::Status status;
        m_transaction->commit(&status);
    });
    // The handle is cleared only after the commit succeeded; a throw from guarded() leaves it set,
    // so commit() or rollback() can be called again.
    m_transaction = nullptr;
}

void Transaction::rollback() {
    if (!m_transaction) {
        throw std::logic_error("the transaction is not active");
    }
    closeCursors();
    detail::guarded([&] {
        detail::Status status;
        m_transaction->rollback(&status);
    });
    m_transaction = nullptr;
}

void Transaction::bind(Query* query) {
    // Duplicates are ignored, so each query's cursor is closed once per end.
    if (std::find(m_queries.begin(), m_queries.end(), query) == m_queries.end()) {
        m_queries.push_back(query);
    }
}

void Transaction::unbind(Query* query) {
    std::erase(m_queries, query);
}

void Transaction::closeCursors() noexcept {
    for (Query* query : m_queries) {
        query->close();
    }
}

void Transaction::databaseClosing(bool force) noexcept {
    if (!m_transaction) {
        return;
    }
    closeCursors();
    // A forced end only releases the handle; otherwise the rollback goes through
    // detail::endOrRelease.
    if (force) {
        m_transaction->release();
        m_transaction = nullptr;
        return;
    }
    detail::endOrRelease(m_transaction,
                         [](Firebird::ITransaction* transaction, detail::Status& status) {
                             transaction->rollback(&status);
                         });
}

}  // namespace rendo::db
