/*
 * Runs service-manager tasks for one server and account: listing attached databases, validation,
 * backup and restore. Each public method works inside detail::guarded and opens a ServiceSession
 * that attaches for that call alone and detaches when the lambda ends, even by an exception. The
 * task methods build a start block, start the service and drain its text output through readLines,
 * passing each line to the caller's callback. restore also watches those lines for the engine's
 * last step and throws when it never appears.
 */
#include "db/Services.h"

#include <stdexcept>
#include <string_view>

#include "db/FbClient.h"
#include "db/XpbBuilder.h"

namespace rendo::db {
namespace {

using detail::guarded;
using detail::Status;

// The service protocol counts buffer lengths in 16 bits.
constexpr size_t kBufferSize = 32000;

// The last step of a restore that read its backup to the end. A restore from a
// backup cut short stops, without an error status, where the backup ends
// (waiting for a next volume that never comes); the database it leaves holds
// only what came before.
constexpr std::string_view kRestoreFinished = "finishing, closing, and going home";

// isc_vax_integer reads the bytes as little-endian, so the two bytes 0x05 0x00 give 5.
int readInt(const unsigned char* p, unsigned length) {
    return static_cast<int>(
        isc_vax_integer(reinterpret_cast<const char*>(p), static_cast<short>(length)));
}

// One attachment to the service manager for the length of one service.
class ServiceSession {
public:
    // The config entry picks the providers by whether a server is named, so an empty server
    // attaches to the embedded engine.
    ServiceSession(const std::string& server, const std::string& user,
                   const std::string& password) {
        Status status;
        detail::XpbBuilder spb(status, Firebird::IXpbBuilder::SPB_ATTACH);
        spb->insertString(&status, isc_spb_user_name, user.c_str());
        spb->insertString(&status, isc_spb_password, password.c_str());
        spb->insertString(&status, isc_spb_config, detail::providersFor(!server.empty()));
        // A server "host" gives "host:service_mgr"; an empty one gives the local "service_mgr".
        const std::string name = server.empty() ? "service_mgr" : server + ":service_mgr";
        m_service = detail::dispatcher()->attachServiceManager(
            &status, name.c_str(), spb->getBufferLength(&status), spb->getBuffer(&status));
    }
    ~ServiceSession() {
        // The detach runs when the session leaves scope, so each method's attachment ends when its
        // lambda returns or throws.
        detail::endOrRelease(m_service, [](Firebird::IService* service, Status& status) {
            service->detach(&status);
        });
    }
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // Lets callers call query() and start() on the session as if it were the IService pointer.
    Firebird::IService* operator->() const { return m_service; }

    // Reads the service's text output line by line until it ends. A failure of
    // the service itself arrives as an error of the last query.
    void readLines(const Services::LineCallback& onLine) {
        Status status;
        const unsigned char items[] = {isc_info_svc_line};
        std::vector<unsigned char> buffer(kBufferSize);
        for (;;) {
            // Each query returns one block of output; the loop asks again until a reply carries
            // neither a line nor a not-ready marker.
            m_service->query(&status, 0, nullptr, sizeof items, items,
                             static_cast<unsigned>(buffer.size()), buffer.data());
            const unsigned char* p = buffer.data();
            const unsigned char* end = p + buffer.size();
            bool more = false;
            // The reply is a run of tagged items closed by isc_info_end; the buffer's end also
            // stops the walk.
            while (p < end && *p != isc_info_end) {
                const unsigned char item = *p++;
                if (item == isc_info_svc_line) {
                    // A two-byte length follows the tag, then that many bytes of text.
                    const int length = readInt(p, 2);
                    p += 2;
                    if (length > 0) {
                        std::string line(reinterpret_cast<const char*>(p),
                                         static_cast<size_t>(length));
                        // Trailing CR and LF are cut, so a line holding only "\r\n" still reaches
                        // the callback, as "".
                        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                            line.pop_back();
                        }
                        if (onLine) {
                            onLine(line);
                        }
                        // A non-empty line means the service may have more to send.
                        more = true;
                    }
                    p += length;
                } else if (item == isc_info_data_not_ready) {
                    // The service is still working; an empty reply here must not end the read.
                    more = true;
                } else if (item == isc_info_truncated) {
                    // A truncation with no line read in this reply means a single line did not fit
                    // the buffer, so asking again cannot move on.
                    if (!more) {
                        throw std::runtime_error("a line of the service output is too long");
                    }
                } else {
                    // An unknown tag ends the parse of this reply; `more` as set so far decides
                    // whether to query again.
                    break;
                }
            }
            // A zero-length line with no not-ready marker is the end of the output.
            if (!more) {
                return;
            }
        }
    }

private:
    Firebird::IService* m_service = nullptr;
};

}  // namespace

Services::Services(std::string server, std::string user, std::string password)
    : m_server(std::move(server)), m_user(std::move(user)), m_password(std::move(password)) {}

std::vector<std::string> Services::attachedDatabases() {
    return guarded([&] {
        // Only an administrator may list attachments: a server refuses the
        // database account, which is an ordinary user; the embedded engine
        // checks nobody and grants the listing to the name SYSDBA alone, while
        // what it lists is this process's own attachments.
        ServiceSession session(m_server, m_server.empty() ? std::string("SYSDBA") : m_user,
                               m_password);
        Status status;
        const unsigned char items[] = {isc_info_svc_svr_db_info};
        std::vector<unsigned char> buffer(kBufferSize);
        // One query suffices: the reply is a structured block, not lines of text.
        session->query(&status, 0, nullptr, sizeof items, items,
                       static_cast<unsigned>(buffer.size()), buffer.data());
        std::vector<std::string> names;
        const unsigned char* p = buffer.data();
        const unsigned char* end = p + buffer.size();
        // The block opens with the requested tag, then counts and names until isc_info_flag_end.
        if (p < end && *p == isc_info_svc_svr_db_info) {
            ++p;
            while (p < end && *p != isc_info_flag_end && *p != isc_info_end) {
                const unsigned char tag = *p++;
                // The attachment and database counts are four-byte integers this list does not
                // need.
                if (tag == isc_spb_num_att || tag == isc_spb_num_db) {
                    p += 4;
                } else if (tag == isc_spb_dbname) {
                    // Each name is a two-byte length and its bytes, added in the order the reply
                    // gives them.
                    const int length = readInt(p, 2);
                    p += 2;
                    names.emplace_back(reinterpret_cast<const char*>(p),
                                       static_cast<size_t>(length));
                    p += length;
                } else {
                    // An unknown tag ends the parse; the names read so far are returned.
                    break;
                }
            }
        }
        return names;
    });
}

void Services::validate(const std::string& database, const LineCallback& onLine) {
    guarded([&] {
        ServiceSession session(m_server, m_user, m_password);
        Status status;
        detail::XpbBuilder spb(status, Firebird::IXpbBuilder::SPB_START);
        spb->insertTag(&status, isc_action_svc_repair);
        spb->insertString(&status, isc_spb_dbname, database.c_str());
        // A full validation that goes on past checksum errors; its findings arrive as output
        // lines.
        spb->insertInt(&status, isc_spb_options,
                       isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_ignore_checksum);
        session->start(&status, spb->getBufferLength(&status), spb->getBuffer(&status));
        session.readLines(onLine);
    });
}

void Services::backup(const std::string& database, const std::string& backupFile,
                      const BackupOptions& options, const LineCallback& onLine) {
    guarded([&] {
        ServiceSession session(m_server, m_user, m_password);
        Status status;
        detail::XpbBuilder spb(status, Firebird::IXpbBuilder::SPB_START);
        spb->insertTag(&status, isc_action_svc_backup);
        spb->insertString(&status, isc_spb_dbname, database.c_str());
        spb->insertString(&status, isc_spb_bkp_file, backupFile.c_str());
        // Verbose output is what gives readLines a line for each step.
        spb->insertTag(&status, isc_spb_verbose);
        // Each option adds its bit; ignoreLimbo with nonTransportable alone gives ignore_limbo |
        // non_transportable.
        int flags = 0;
        if (options.ignoreLimbo) {
            flags |= isc_spb_bkp_ignore_limbo;
        }
        if (options.noGarbageCollection) {
            flags |= isc_spb_bkp_no_garbage_collect;
        }
        if (options.nonTransportable) {
            flags |= isc_spb_bkp_non_transportable;
        }
        spb->insertInt(&status, isc_spb_options, flags);
        session->start(&status, spb->getBufferLength(&status), spb->getBuffer(&status));
        session.readLines(onLine);
    });
}

void Services::restore(const std::string& backupFile, const std::string& database,
                       const RestoreOptions& options, const LineCallback& onLine) {
    guarded([&] {
        ServiceSession session(m_server, m_user, m_password);
        Status status;
        detail::XpbBuilder spb(status, Firebird::IXpbBuilder::SPB_START);
        spb->insertTag(&status, isc_action_svc_restore);
        spb->insertString(&status, isc_spb_bkp_file, backupFile.c_str());
        spb->insertString(&status, isc_spb_dbname, database.c_str());
        spb->insertTag(&status, isc_spb_verbose);
        // A zero or negative page size or buffer count leaves the option out of the block.
        if (options.pageSize > 0) {
            spb->insertInt(&status, isc_spb_res_page_size, options.pageSize);
        }
        if (options.buffers > 0) {
            spb->insertInt(&status, isc_spb_res_buffers, options.buffers);
        }
        // Exactly one of replace and create is sent; replace lets the restore overwrite an
        // existing database.
        int flags = options.replace ? isc_spb_res_replace : isc_spb_res_create;
        if (options.deactivateIndexes) {
            flags |= isc_spb_res_deactivate_idx;
        }
        spb->insertInt(&status, isc_spb_options, flags);
        session->start(&status, spb->getBufferLength(&status), spb->getBuffer(&status));
        bool finished = false;
        // Wraps the caller's callback to spot the last step while still handing on every line.
        session.readLines([&](const std::string& line) {
            if (line.find(kRestoreFinished) != std::string::npos) {
                finished = true;
            }
            if (onLine) {
                onLine(line);
            }
        });
        // The service ended without an error but never reached its last step, so the database it
        // left holds only part of the backup.
        if (!finished) {
            throw std::runtime_error(
                "the restore stopped before the end of the backup: the backup file is "
                "incomplete or is not a backup");
        }
    });
}

}  // namespace rendo::db
