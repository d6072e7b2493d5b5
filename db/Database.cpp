/*
 * Opens, closes, creates and drops one Firebird attachment. The parameter buffer is built from the
 * caller's parameter lines, then the SQL dialect and a provider config. Transactions and queries
 * register through enlist and delist. disconnect, forceClose and dropDatabase each tell them
 * through releaseDependents before the attachment ends, queries first. A local name is checked for
 * symbolic links before the engine sees it, and every engine failure leaves as FbError through
 * detail::guarded.
 */
#include "db/Database.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>

#include "db/FbClient.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "db/XpbBuilder.h"
#include "platform/StringUtil.h"

namespace rendo::db {
namespace {

// "host:path" and "host/port:path" go to a server; a local path (which on this
// system starts with '/', or has no colon at all) is opened in this process.
bool isRemoteName(const std::string& name) {
    // For example, "srv:/data/a.fdb" and "srv/3050:/data/a.fdb" are remote, while "/data/a.fdb",
    // "a.fdb" (no colon) and the empty name are local.
    return !name.empty() && name[0] != '/' && name.find(':') != std::string::npos;
}

// One accepted parameter key, its DPB tag, and whether its value is inserted as an integer instead
// of a string.
struct DpbWord {
    const char* name;
    unsigned char tag;
    bool number = false;
};

// "user_name" and "user" both give the same tag. Keys are matched after lowercasing and dropping
// an "isc_dpb_" prefix, so "ISC_DPB_USER_NAME=X" matches as well.
constexpr DpbWord kDpbWords[] = {
    {"user_name", isc_dpb_user_name},         {"user", isc_dpb_user_name},
    {"password", isc_dpb_password},           {"lc_ctype", isc_dpb_lc_ctype},
    {"sql_role_name", isc_dpb_sql_role_name}, {"force_write", isc_dpb_force_write, true},
};

void addParameterLines(detail::Status& status, Firebird::IXpbBuilder* dpb,
                       const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (platform::trim(line).empty()) {
            continue;
        }
        const auto equals = line.find('=');
        // With no '=', substr takes the whole line as the key and the value is empty. The key is
        // trimmed, but the value is not.
        std::string key = platform::toLowerAscii(platform::trim(line.substr(0, equals)));
        const std::string value =
            equals == std::string::npos ? std::string() : line.substr(equals + 1);
        if (platform::startsWith(key, "isc_dpb_")) {
            // 8 is the length of "isc_dpb_".
            key.erase(0, 8);
        }
        const auto found = std::find_if(std::begin(kDpbWords), std::end(kDpbWords),
                                        [&](const DpbWord& w) { return key == w.name; });
        if (found == std::end(kDpbWords)) {
            // Only the key: the value may be a password.
            throw std::invalid_argument("unknown database parameter: " + key);
        }
        if (found->number) {
            // Only a number value is trimmed before parsing, so "force_write= 1 " gives 1.
            const std::optional<long long> number = platform::parseInteger(platform::trim(value));
            if (!number) {
                throw std::invalid_argument("database parameter " + key + " needs a number");
            }
            dpb->insertInt(&status, found->tag, static_cast<int>(*number));
        } else {
            dpb->insertString(&status, found->tag, value.c_str());
        }
    }
}

// The engine follows a database name that is a symbolic link, and one that
// leads to itself (or a folder that does) exhausts the client library's stack
// before any error: the process dies. A database file is opened only where it
// lies, named by a path without loops.
void refuseLinkedFile(const std::string& name) {
    struct stat entry {};
    // lstat looks at the name itself, not at what a link leads to, so a link to a valid file is
    // refused too.
    if (::lstat(name.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        throw FbError(static_cast<int>(isc_io_error), -902,
                      "データベースファイルがシンボリックリンクのため、開きません。\n" + name);
    }
    // stat follows links, and ELOOP reports a loop anywhere along the path. Other failures, such
    // as a missing file, pass here so that the engine reports them.
    if (::stat(name.c_str(), &entry) != 0 && errno == ELOOP) {
        throw FbError(
            static_cast<int>(isc_io_error), -902,
            "データベースファイルのパスがシンボリックリンクの循環のため、開けません。\n" + name);
    }
}

}  // namespace

// disconnect can throw FbError when the server no longer answers. forceClose then ends what it can
// and lets go of the rest.
void Database::letGo() noexcept {
    if (!connected()) {
        return;
    }
    try {
        disconnect();
    } catch (...) {
        forceClose();
    }
}

// letGo already runs releaseDependents while connected. Each transaction and query still
// registered afterwards is then told through databaseGone, on every destruction.
Database::~Database() {
    letGo();
    for (Transaction* transaction : m_transactions) {
        transaction->databaseGone();
    }
    for (Query* query : m_queries) {
        query->databaseGone();
    }
}

void Database::connect() {
    // Already attached: a second call opens no second attachment.
    if (m_attachment) {
        return;
    }
    if (m_name.empty()) {
        throw std::logic_error("no database name is set");
    }
    // Only a local file is checked here; a remote path is resolved by the server.
    if (!isRemoteName(m_name)) {
        refuseLinkedFile(m_name);
    }
    detail::guarded([&] {
        detail::Status status;
        detail::XpbBuilder dpb(status, Firebird::IXpbBuilder::DPB);
        addParameterLines(status, dpb.get(), m_params);
        // The dialect is inserted after the caller's lines; m_dialect defaults to 3.
        dpb->insertInt(&status, isc_dpb_sql_dialect, m_dialect);
        const bool remote = isRemoteName(m_name);
        // For example, a local name with 2048 cache pages gives
        // "Providers=Engine12\nDefaultDbCachePages=2048".
        std::string config = detail::providersFor(remote);
        // The page cache is the engine's per database; a server keeps its own.
        if (m_cachePages > 0 && !remote) {
            config += "\nDefaultDbCachePages=" + std::to_string(m_cachePages);
        }
        dpb->insertString(&status, isc_dpb_config, config.c_str());
        // m_attachment is set only when attachDatabase returns. On a throw it stays null, and
        // connected() stays false.
        m_attachment = detail::dispatcher()->attachDatabase(
            &status, m_name.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    });
}

void Database::disconnect() {
    if (!m_attachment) {
        return;
    }
    // Dependents are ended without force before the detach.
    releaseDependents(false);
    detail::guarded([&] {
        detail::Status status;
        m_attachment->detach(&status);
    });
    // Cleared only after detach succeeded. If detach throws, the attachment stays set, so letGo
    // falls back to forceClose.
    m_attachment = nullptr;
}

bool Database::forceClose() noexcept {
    if (!m_attachment) {
        return true;
    }
    // Forced: transactions are let go without asking the server. endOrRelease then leaves
    // m_attachment null whether or not the detach worked.
    releaseDependents(true);
    detail::endOrRelease(m_attachment, [](Firebird::IAttachment* attachment,
                                          detail::Status& status) { attachment->detach(&status); });
    // Returns true on every path.
    return true;
}

// Static: it uses no Database object's name, parameters or dialect. It opens a fresh attachment
// only to detach it at once. The dialect is fixed at 3, and the provider config carries no cache
// pages.
void Database::createDatabase(const std::string& name, const std::string& user,
                              const std::string& password, int pageSize, bool forcedWrites) {
    detail::guarded([&] {
        detail::Status status;
        detail::XpbBuilder dpb(status, Firebird::IXpbBuilder::DPB);
        dpb->insertString(&status, isc_dpb_user_name, user.c_str());
        dpb->insertString(&status, isc_dpb_password, password.c_str());
        dpb->insertInt(&status, isc_dpb_page_size, pageSize);
        dpb->insertInt(&status, isc_dpb_force_write, forcedWrites ? 1 : 0);
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertString(&status, isc_dpb_set_db_charset, "SJIS_0208");
        dpb->insertString(&status, isc_dpb_lc_ctype, "SJIS_0208");
        dpb->insertString(&status, isc_dpb_config, detail::providersFor(isRemoteName(name)));
        Firebird::IAttachment* attachment = detail::dispatcher()->createDatabase(
            &status, name.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        attachment->detach(&status);
    });
}

// Dependents are released first. m_attachment is cleared only after the drop succeeds.
void Database::dropDatabase() {
    if (!m_attachment) {
        throw std::logic_error("the database is not connected");
    }
    releaseDependents(false);
    detail::guarded([&] {
        detail::Status status;
        m_attachment->dropDatabase(&status);
    });
    m_attachment = nullptr;
}

// No duplicate check; std::erase in delist removes every equal pointer.
void Database::enlist(Transaction* transaction) {
    m_transactions.push_back(transaction);
}
void Database::delist(Transaction* transaction) {
    std::erase(m_transactions, transaction);
}
void Database::enlist(Query* query) {
    m_queries.push_back(query);
}
void Database::delist(Query* query) {
    std::erase(m_queries, query);
}

// Queries are told first, then transactions; force is passed to transactions only.
void Database::releaseDependents(bool force) noexcept {
    for (Query* query : m_queries) {
        query->databaseClosing();
    }
    for (Transaction* transaction : m_transactions) {
        transaction->databaseClosing(force);
    }
}

}  // namespace rendo::db
