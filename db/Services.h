#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rendo::db {

// The Firebird service manager of one server: the local engine in this process
// (empty server name) or a server over TCP ("host" or "host/port"). Each call
// attaches, runs one service to its end and detaches. Failures raise FbError.
class Services {
public:
    using LineCallback = std::function<void(const std::string&)>;

    struct BackupOptions {
        bool ignoreLimbo = true;
        bool noGarbageCollection = true;
        bool nonTransportable = true;
    };
    struct RestoreOptions {
        int pageSize = 16384;
        int buffers = 4096;
        bool replace = true;  // false: create a new database, refuse an existing file
        bool deactivateIndexes = false;
    };

    Services(std::string server, std::string user, std::string password);

    // Names of the databases that the server has attached (the embedded
    // engine reports only this process's attachments).
    std::vector<std::string> attachedDatabases();
    // Full validation that ignores checksum errors; needs the database to be
    // free of other attachments. Damage raises FbError (335740952).
    void validate(const std::string& database, const LineCallback& onLine);
    void backup(const std::string& database, const std::string& backupFile,
                const BackupOptions& options, const LineCallback& onLine);
    // A restore counts as done only when the service reports its last step;
    // one that stops earlier (a backup cut short, a file that is no backup)
    // raises std::runtime_error. The database it leaves behind is incomplete.
    void restore(const std::string& backupFile, const std::string& database,
                 const RestoreOptions& options, const LineCallback& onLine);

private:
    std::string m_server;
    std::string m_user;
    std::string m_password;
};

}  // namespace rendo::db
