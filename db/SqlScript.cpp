#include "db/SqlScript.h"

#include <stdexcept>

#include "db/Database.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "db/Transaction.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo::db {
namespace {

// "SET TERM ^ ;" -> "^" (the statement has already lost its terminator).
bool isSetTerm(const std::string& statement, std::string& newTerminator) {
    const std::vector<std::string> words = [&] {
        std::vector<std::string> out;
        for (const std::string& part : platform::split(statement, ' ')) {
            const std::string word = platform::trim(part);
            if (!word.empty()) {
                out.push_back(word);
            }
        }
        return out;
    }();
    if (words.size() == 3 && platform::equalsIgnoreCase(words[0], "SET") &&
        platform::equalsIgnoreCase(words[1], "TERM")) {
        newTerminator = words[2];
        return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> splitSqlScript(std::string_view script) {
    std::vector<std::string> statements;
    std::string terminator = ";";
    std::string current;
    size_t i = 0;
    auto finish = [&] {
        std::string statement = platform::trim(current);
        current.clear();
        std::string newTerminator;
        if (statement.empty()) {
            return;
        }
        // Line breaks and tabs inside a SET TERM are blanks.
        std::string flat = statement;
        for (char& c : flat) {
            if (c == '\n' || c == '\r' || c == '\t') {
                c = ' ';
            }
        }
        if (isSetTerm(flat, newTerminator)) {
            terminator = newTerminator;
            return;
        }
        statements.push_back(std::move(statement));
    };
    while (i < script.size()) {
        const char c = script[i];
        const size_t skipped = endOfQuotedOrComment(script, i);
        if (skipped != i) {
            // Literals and identifiers are kept; comments are dropped, a block
            // comment still parting the words on either side.
            if (c == '\'' || c == '"') {
                current.append(script.substr(i, skipped - i));
            } else if (c == '/') {
                current += ' ';
            }
            i = skipped;
        } else if (script.substr(i, terminator.size()) == terminator) {
            i += terminator.size();
            finish();
        } else {
            current += c;
            ++i;
        }
    }
    finish();
    return statements;
}

void runSqlScript(Database& database, std::string_view script) {
    Transaction transaction(database);
    Query query(database, transaction);
    query.setParamCheck(false);
    for (const std::string& statement : splitSqlScript(script)) {
        if (platform::equalsIgnoreCase(statement, "COMMIT") ||
            platform::equalsIgnoreCase(statement, "COMMIT WORK")) {
            continue;
        }
        transaction.start();
        query.setSql(statement);
        query.execute();
        transaction.commit();
    }
}

std::string schemaFolder() {
    return platform::joinPath(platform::extractFileDir(platform::KnownFolders::programFile()),
                              "schema");
}

void createDatabaseFromSchema(const std::string& name, const std::string& user,
                              const std::string& password, const std::string& schemaFile) {
    const auto bytes = platform::readFileBytes(schemaFile);
    if (!bytes) {
        throw std::runtime_error("schema file not found: " + schemaFile);
    }
    // The schema commits every statement on its own. With forced writes each
    // commit waits for the disk several times over, so the database is built
    // without them and gets them once it is complete, as every database of
    // the installation has them.
    Database::createDatabase(name, user, password, 16384, false);
    Database database;
    database.setName(name);
    database.params() = {"user_name=" + user, "password=" + password, "lc_ctype=SJIS_0208"};
    database.connect();
    try {
        runSqlScript(database, *bytes);
        database.disconnect();
        database.params().push_back("force_write=1");
        database.connect();
    } catch (...) {
        // No half-built database is left behind.
        try {
            database.connect();
            database.dropDatabase();
        } catch (...) {
        }
        throw;
    }
    database.disconnect();
}

}  // namespace rendo::db
