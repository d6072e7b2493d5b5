// The data module's file operations, local (mode 0) or through the server
// procedures of the system database (mode 1), and the database services:
// attached databases, validation, backup and restore.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>

#include <array>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "data/DbErrorReport.h"
#include "data/ReportedCall.h"
#include "data/TDM.h"
#include "data/TDataListStore.h"
#include "data/TOwnTransaction.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "db/Services.h"
#include "db/Transaction.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;
namespace fs = std::filesystem;

namespace {

constexpr int kLocal = 0;
constexpr int kServer = 1;

// Validation outcomes that do not mean damage: the engine could not read the
// file at all (I/O error) or found nothing to lock (a database being created).
constexpr int kLockError = 335544325;

constexpr std::array<std::string_view, 3> kFileOperations{"FEXIST", "FCOPY", "FDEL"};
constexpr std::array<std::string_view, 3> kFolderOperations{"DEXIST", "MKDIR", "RMDIR"};

constexpr const char* kShortNameFailed =
    "サーバーからのファイル名の変換(LongToShort)に失敗しました。";
constexpr const char* kInConnectionFailed = "データベースの使用情報の取得に失敗しました。";
constexpr const char* kBackupFailed = "データベースのバックアップに失敗しました。";
constexpr const char* kBackupMoveFailed = "データベースバックアップファイルのMoveに失敗しました。";
constexpr const char* kRestoreFailed = "データベースのリストアに失敗しました。";
constexpr const char* kFileInUseLine = "ファイルが使用中のため、処理できませんでした。";

// The server routines' answer for a file that a database attachment holds.
constexpr int kServerFileInUse = 2;

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string text(std::string_view view) {
    return std::string(view);
}

// Copies through a temporary file beside the target and a rename, so that the
// target is the old file or the whole new one, never half of it.
bool copyLocalFile(const std::string& source, const std::string& target) {
    if (!platform::fileExists(source) || platform::dirExists(target)) {
        return false;
    }
    const std::string temporary = target + ".copying";
    std::error_code error;
    if (fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error) && !error &&
        ::rename(temporary.c_str(), target.c_str()) == 0) {
        return true;
    }
    fs::remove(temporary, error);
    return false;
}

// Whether a database engine holds the file open: the engine keeps a lock on
// every database file it has attached.
bool lockedByDatabase(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // An exclusive probe meets every holder: an engine that has the file to
    // itself and engines that share it.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// A file moved within one file system is renamed (the target replaced in one
// step); across file systems it is copied, and the source deleted only when
// the copy is complete. A target that a database attachment holds is never
// replaced: its users would go on writing into a file that no longer has a name.
bool moveLocalFile(const std::string& source, const std::string& target) {
    if (lockedByDatabase(target)) {
        return false;
    }
    if (::rename(source.c_str(), target.c_str()) == 0) {
        return true;
    }
    if (errno != EXDEV) {
        return false;
    }
    return copyLocalFile(source, target) && ::unlink(source.c_str()) == 0;
}

// The file name part compared the way the framework compares paths: without case.
bool samePath(std::string_view a, std::string_view b) {
    return platform::equalsIgnoreCase(a, b);
}

}  // namespace

// ---- files and folders ----

bool TDM::OpFileExists(std::string_view path, int mode) {
    if (mode == kLocal) {
        return platform::fileExists(path);
    }
    return mode == kServer && ServerFileOperation("FEXIST", path, {});
}

bool TDM::OpDirExists(std::string_view path, int mode) {
    if (mode == kLocal) {
        return platform::dirExists(path);
    }
    return mode == kServer && ServerFileOperation("DEXIST", path, {});
}

bool TDM::OpMkDir(std::string_view path, int mode) {
    if (mode == kLocal) {
        return platform::makeFolder(path);
    }
    return mode == kServer && ServerFileOperation("MKDIR", path, {});
}

bool TDM::OpRmDir(std::string_view path, int mode) {
    if (mode == kLocal) {
        // Only an empty folder, and never the root.
        return !path.empty() && !platform::isRootPath(path) && ::rmdir(text(path).c_str()) == 0;
    }
    return mode == kServer && ServerFileOperation("RMDIR", path, {});
}

bool TDM::OpFileDelete(std::string_view path, int mode) {
    if (mode == kLocal) {
        return platform::fileExists(path) && ::unlink(text(path).c_str()) == 0;
    }
    return mode == kServer && ServerFileOperation("FDEL", path, {});
}

bool TDM::OpFileMove(std::string_view source, std::string_view target, int mode) {
    if (mode == kLocal) {
        return moveLocalFile(text(source), text(target));
    }
    // The server only copies and deletes: the source goes only after a copy
    // that succeeded, so a failed move never loses the file.
    return mode == kServer && ServerFileOperation("FCOPY", source, target) &&
           ServerFileOperation("FDEL", source, {});
}

bool TDM::OpFileCopy(std::string_view source, std::string_view target, int mode) {
    if (mode == kLocal) {
        return copyLocalFile(text(source), text(target));
    }
    return mode == kServer && ServerFileOperation("FCOPY", source, target);
}

std::string TDM::OpShortPath(std::string_view path, int mode) {
    if (mode == kLocal) {
        // Linux keeps long names: the normal form of the path stands for it.
        if (path.empty()) {
            return {};
        }
        const std::string normal = fs::path(text(path)).lexically_normal().string();
        return normal.empty() ? text(path) : platform::withoutTrailingDelimiter(normal);
    }
    return mode == kServer ? ServerLongToShortFileName(path) : std::string();
}

bool TDM::ServerFileOperation(std::string_view operation, std::string_view path1,
                              std::string_view path2) {
    const std::string name = platform::toUpperAscii(operation);
    const bool fileOperation = contains(kFileOperations, name);
    if (!fileOperation && !contains(kFolderOperations, name)) {
        return false;
    }
    if (path1.empty() || (name == "FCOPY" && path2.empty())) {
        return false;
    }
    const std::string message = "サーバーへのファイル操作(" + name + ")に失敗しました。";

    bool connectedHere = false;
    const int done =
        ReportedCall("TDM.ServerFileOperation", message, nullptr, TFailureEnd::Rollback, 0, [&] {
            if (!m_databaseDEF.connected()) {
                connectedHere = fnAccDefConnected({}, false);
            }
            return InOwnTransaction(m_databaseDEF, m_transactionDEF, [&](db::Query& q) {
                if (fileOperation) {
                    q.setSql("SELECT WBOOL FROM FILEOPERATION(:MODE,:FILEPATH1,:FILEPATH2)");
                    q.param("FILEPATH2").setString(path2);
                } else {
                    q.setSql("SELECT WBOOL FROM DIRECTORYTEST(:MODE,:FILEPATH1)");
                }
                q.param("MODE").setString(name);
                q.param("FILEPATH1").setString(path1);
                q.open();
                const int result = q.field("WBOOL").asInt();
                q.close();
                return result;
            });
        });
    if (connectedHere) {
        m_databaseDEF.letGo();
    }
    if (done == kServerFileInUse) {
        platform::showMessage(message + "\n" + kFileInUseLine, platform::MsgType::Error);
    }
    return done == 1;
}

std::string TDM::ServerLongToShortFileName(std::string_view longName) {
    bool connectedHere = false;
    std::string shortName = ReportedCall(
        "TDM.ServerLongToShortFileName", kShortNameFailed, nullptr, TFailureEnd::Rollback,
        std::string(), [&] {
            if (!m_databaseDEF.connected()) {
                connectedHere = fnAccDefConnected({}, false);
            }
            return InOwnTransaction(m_databaseDEF, m_transactionDEF, [&](db::Query& q) {
                q.setSql("SELECT SHORTNAME FROM LONGTOSHORTFILENAME(:LONGNAME)");
                q.param("LONGNAME").setString(longName);
                q.open();
                std::string result = q.field("SHORTNAME").asString();
                q.close();
                return result;
            });
        });
    if (connectedHere) {
        m_databaseDEF.letGo();
    }
    return shortName;
}

// ---- database services ----

std::string TDM::serviceServer(int protocol, std::string_view host) const {
    return protocol == kProtocolLocal ? std::string() : text(host);
}

void TDM::serviceLine(const std::string& line) const {
    if (ServiceOutputHook) {
        ServiceOutputHook(line);
    }
}

// The database account is an ordinary user of the server, so a server's
// service manager, which lists attached databases to administrators only, is
// not asked: the question goes to the database itself, where every program of
// the office attaches with the one account, whose attachments an ordinary user
// sees in the monitoring tables. The embedded engine's service manager is
// asked as before.
bool TDM::AccDatInConnection(int which, std::string_view host, bool keep, std::string_view folder) {
    const auto& settings = frameworkSettings();
    if (which != kSystemDatabase && which != kDatasetDatabase) {
        return false;
    }
    const std::string server = host.empty() ? settings.Sys.DbHostName : text(host);
    const int mode = settings.ConnectMode;
    const std::string file = which == kSystemDatabase ? settings.DataDefFile : settings.DataFile;
    db::Database& own = which == kSystemDatabase ? m_databaseDEF : m_databaseDAT;
    // The module's own attachment would always count; it is let go for the
    // question unless the caller keeps it.
    const bool letGo = !keep && own.connected();
    bool inUse = false;
    const bool asked = ReportedCall(
        "TDM.AccDatInConnection", kInConnectionFailed, nullptr, TFailureEnd::Rollback, false, [&] {
            if (letGo) {
                own.disconnect();
            }
            if (!UsesServer(mode, server)) {
                const std::string wanted =
                    OpShortPath(platform::toLowerAscii(platform::joinPath(folder, file)), mode);
                db::Services services({}, settings.Sys.DbUserName, settings.Sys.DbPassword);
                for (const std::string& name : services.attachedDatabases()) {
                    inUse = inUse || OpShortPath(platform::toLowerAscii(name), mode) == wanted;
                }
                return true;
            }
            db::Database probe;
            probe.setName(DatabaseName(server, folder, file));
            SetConnectParams(probe);
            probe.connect();
            db::Transaction transaction(probe);
            transaction.params() = {"read_committed", "rec_version", "nowait", "read"};
            transaction.start();
            db::Query query(probe, transaction);
            query.setSql(
                "SELECT COUNT(*) AS OTHERS FROM MON$ATTACHMENTS\n"
                "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
            query.open();
            inUse = query.field("OTHERS").asInt() > 0;
            query.close();
            transaction.commit();
            probe.disconnect();
            return true;
        });
    if (letGo && !own.connected()) {
        ReportedCall("TDM.AccDatInConnection", kInConnectionFailed, nullptr, TFailureEnd::Rollback,
                     false, [&] {
                         own.connect();
                         return true;
                     });
    }
    return asked && inUse;
}

bool TDM::fnDataValidate(int protocol, std::string_view host, std::string_view databaseFile) {
    const auto& settings = frameworkSettings();
    const bool wasConnected = m_databaseDAT.connected();
    bool undamaged = false;
    try {
        // Validation needs the database to itself.
        if (wasConnected) {
            m_databaseDAT.disconnect();
        }
        db::Services services(serviceServer(protocol, host), settings.Sys.DbUserName,
                              settings.Sys.DbPassword);
        bool damageReported = false;
        services.validate(text(databaseFile), [&](const std::string& line) {
            if (!platform::trim(line).empty()) {
                damageReported = true;
            }
        });
        undamaged = !damageReported;
    } catch (const db::FbError& error) {
        undamaged = error.isFileUnreachable() || error.status() == kLockError;
    } catch (const std::exception&) {
        undamaged = false;
    }
    if (wasConnected && !m_databaseDAT.connected()) {
        try {
            m_databaseDAT.connect();
        } catch (const db::FbError& error) {
            ReportDbError(error, "TDM.fnDataValidate", {}, true);
        }
    }
    return undamaged;
}

int TDM::CallDataCheckHook(std::string_view host, std::string_view folder, int force, int quiet) {
    if (force != 1 && frameworkSettings().DataCheckSwitch != 1) {
        return 1;
    }
    if (!DataCheckHook) {
        return 1;
    }
    return DataCheckHook(text(host), text(folder), quiet);
}

TDataListKey TDM::GetDataListRec(std::string_view folder) {
    const auto& settings = frameworkSettings();
    if (settings.ConnectMode == kLocal) {
        return SplitLocalDataPath(folder);
    }
    // The row of the data place the dataset was chosen in.
    TDataListStore list;
    list.SetDataPlace(std::max(settings.ServerDataPlace, 0));
    return ReportedUnit(m_databaseDEF, m_transactionDEF, "TDM.GetDataListRec", {}, TDataListKey(),
                        [&](db::Query& q) {
                            TDataListKey key;
                            key.Rec = list.FirstRecOfPath(q, folder).value_or(0);
                            return key;
                        });
}

bool TDM::BackupFDB(int protocol, std::string_view host, bool direct, std::string_view backupFile,
                    std::string_view databaseFile) {
    const auto& settings = frameworkSettings();
    const std::string target = text(backupFile);
    // Unless asked to write directly, the backup goes to a temporary file
    // beside the database, so an old backup stays intact until the new one is whole.
    const std::string temporary =
        direct ? target
               : platform::joinPath(platform::extractFileDir(databaseFile),
                                    platform::changeFileExt(settings.DataBackupFile, ".fb_"));
    const bool done =
        ReportedCall("TDM.BackupFDB", kBackupFailed, nullptr, TFailureEnd::Rollback, false, [&] {
            db::Services services(serviceServer(protocol, host), settings.Sys.DbUserName,
                                  settings.Sys.DbPassword);
            services.backup(text(databaseFile), temporary, db::Services::BackupOptions{},
                            [this](const std::string& line) { serviceLine(line); });
            return true;
        });
    if (!done || direct || samePath(temporary, target)) {
        return done;
    }
    // The move replaces an older backup in one step (a rename here, a copy
    // through a temporary file on the server), so a failed move keeps it.
    if (!OpFileMove(temporary, target, settings.ConnectMode)) {
        platform::showMessage(kBackupMoveFailed, platform::MsgType::Error);
        return false;
    }
    return true;
}

bool TDM::RestoreFDB(int protocol, std::string_view host, int flag, std::string_view backupFile,
                     std::string_view databaseFile) {
    const auto& settings = frameworkSettings();
    const int mode = settings.ConnectMode;
    const std::string lowerName = platform::toLowerAscii(databaseFile);
    const bool dataset =
        lowerName.find(platform::toLowerAscii(settings.DataFile)) != std::string::npos;
    // The restore writes a new database beside the old one, which is replaced
    // only by a restore that read its backup to the end and passes validation:
    // a backup cut short, or a file that is no backup, never costs the data.
    const std::string staging = platform::changeFileExt(databaseFile, ".fr_");
    bool staged = false;
    const bool done =
        ReportedCall("TDM.RestoreFDB", kRestoreFailed, nullptr, TFailureEnd::Rollback, false, [&] {
            db::Services services(serviceServer(protocol, host), settings.Sys.DbUserName,
                                  settings.Sys.DbPassword);
            db::Services::RestoreOptions options;
            options.pageSize = 16384;
            options.buffers = 4096;
            options.replace = true;  // over what an earlier attempt left behind
            options.deactivateIndexes = flag == 0;
            staged = true;
            services.restore(text(backupFile), staging, options,
                             [this](const std::string& line) { serviceLine(line); });
            bool damaged = false;
            services.validate(staging, [&](const std::string& line) {
                damaged = damaged || !platform::trim(line).empty();
            });
            if (damaged) {
                throw std::runtime_error("the restored database did not pass validation");
            }
            // The dataset is put in its place only now; this module's own
            // connection lets it go, an attachment of anyone else refuses it.
            if (dataset && m_databaseDAT.connected()) {
                m_databaseDAT.disconnect();
            }
            if (!OpFileMove(staging, databaseFile, mode)) {
                throw std::runtime_error(
                    "the restored database could not take the place of the old one (in use?)");
            }
            staged = false;
            if (dataset) {
                // Nobody works in a restored dataset yet.
                if (!fnAccDatConnected(host, platform::extractFileDir(databaseFile), false)) {
                    return false;
                }
                InOwnTransaction(m_databaseDAT, m_transactionDAT, [](db::Query& q) {
                    q.setSql("DELETE FROM OPINF");
                    q.execute();
                    return true;
                });
            }
            return true;
        });
    if (staged && OpFileExists(staging, mode)) {
        OpFileDelete(staging, mode);
    }
    return done;
}

}  // namespace rendo
