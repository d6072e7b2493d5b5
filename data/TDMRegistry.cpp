// The settings registries: ACCREG, ACCREG_BLOB_BINARY and MSD_HOUKOKU of the
// dataset (their failures pass to the caller) and SYSREG of the installation
// (reported here).

#include <filesystem>
#include <stdexcept>

#include "data/ReportedCall.h"
#include "data/TDM.h"
#include "data/TOwnTransaction.h"
#include "db/FbError.h"
#include "db/InsertUnlessAdded.h"
#include "db/Query.h"
#include "db/UpdateElseInsert.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/FrameworkSettings.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

// Messages for the two SYSREG methods, shown by ReportedCall and ReportedUnit when their work
// throws.
constexpr const char* kSysRegGetFailed = "システム共通変数の取得に失敗しました。";
constexpr const char* kSysRegPutFailed = "システム共通変数の保存に失敗しました。";
// Shared by ReadAccReg, which inserts a missing row holding its default, and WriteAccReg, which
// inserts when its update matched no row. Both bind the parameters by these names.
constexpr const char* kAccRegInsert =
    "INSERT INTO ACCREG(AGROUP,ACODE,ATYPE,ATEXT)\nVALUES(:AGROUP,:ACODE,:ATYPE,:ATEXT)";
// The SYSREG insert, used the same way by funcGetSysReg and funcPutSysReg.
constexpr const char* kSysRegInsert =
    "INSERT INTO SYSREG(OPCODE,SCODE,STYPE,STEXT) VALUES(:OPCODE,:SCODE,:STYPE,:STEXT)";

// Type words compared with the typeWord arguments and with FTYPE. Only these four choose a blob
// encoding in ReadAccRegBlob and WriteAccRegBlob.
constexpr std::string_view kPicture = "画像";
constexpr std::string_view kBmp = "BMP";
constexpr std::string_view kJpg = "JPG";
constexpr std::string_view kMemo = "メモ";

// The file extension of a picture type word; empty for anything else.
std::string pictureExtension(std::string_view typeWord) {
    // The generic picture word and BMP share the .bmp extension.
    if (typeWord == kPicture || typeWord == kBmp) {
        return ".bmp";
    }
    if (typeWord == kJpg) {
        return ".jpg";
    }
    return {};
}

// The configured temporary folder is used only when it is set and present. Otherwise the system
// temporary directory is used, and std::filesystem throws if none can be found.
std::string temporaryFolder() {
    const std::string& folder = frameworkSettings().TemporaryDir;
    if (!folder.empty() && platform::dirExists(folder)) {
        return folder;
    }
    return std::filesystem::temp_directory_path().string();
}

// "accreg-yyyymmddhhnnss.ext" in the temporary folder; a picture read in the
// same second as another gets a number, so that neither is overwritten.
std::string pictureFileName(const std::string& extension) {
    // The stamp has one-second resolution. If accreg-<stamp>.jpg already exists, the loop tries
    // accreg-<stamp>-1.jpg, then -2 and so on, and stops at the first free name.
    const std::string stamp = platform::localTimeText("%Y%m%d%H%M%S");
    const std::string folder = temporaryFolder();
    std::string path = platform::joinPath(folder, std::string("accreg-") + stamp + extension);
    // This only finds a free name; the caller makes the file afterwards.
    for (int n = 1; std::filesystem::exists(path); ++n) {
        path = platform::joinPath(
            folder, std::string("accreg-") + stamp + "-" + std::to_string(n) + extension);
    }
    return path;
}

// A memo is kept as the accounting product keeps lines: code page 932, each
// line ended by CR LF.
std::string memoBytes(std::string_view text) {
    std::string bytes;
    // Every line that splitLines yields gets CR LF appended, so a final line without a line end is
    // stored with one.
    for (const std::string& line : platform::splitLines(text)) {
        bytes += platform::utf8ToCp932(line) + "\r\n";
    }
    return bytes;
}

std::string memoText(const std::string& bytes) {
    // The reverse of memoBytes: the bytes are decoded from code page 932 first, then split into
    // lines and rejoined with LF only.
    return platform::join(platform::splitLines(platform::cp932ToUtf8(bytes)), "\n");
}

}  // namespace

// Reads one ACCREG setting inside the data transaction, keyed by group and item. The stored ATEXT,
// or the default when no row exists, is turned into a value by RegTextToValue using the typeWord
// argument. For example, an item never read before with default "0" returns the value of "0" and
// leaves a row holding "0".
TRegValue TDM::ReadAccReg(std::string_view group, std::string_view item, std::string_view typeWord,
                          std::string_view defaultText) {
    const std::string text = InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query& q) {
        // The select runs on the member query m_accRegRead, so the lambda's own query q stays free
        // for the insert that may follow.
        db::Query& read = m_accRegRead;
        read.setSql("SELECT ATYPE,ATEXT FROM ACCREG WHERE AGROUP=:AGROUP AND ACODE=:ACODE ");
        read.param("AGROUP").setString(group);
        read.param("ACODE").setString(item);
        read.open();
        const bool found = !read.eof();
        // The text is copied out before close, because the field is only readable while the cursor
        // is open.
        std::string stored = found ? read.field("ATEXT").asString() : std::string(defaultText);
        read.close();
        if (!found) {
            // A setting read once exists from then on, holding its default.
            db::insertUnlessAdded(q, kAccRegInsert, [&](db::Query& q) {
                q.param("AGROUP").setString(group);
                q.param("ACODE").setString(item);
                q.param("ATYPE").setString(typeWord);
                q.param("ATEXT").setString(defaultText);
            });
        }
        return stored;
    });
    // The conversion runs after the transaction has been left, on the text alone.
    return RegTextToValue(typeWord, text, TRegTable::AccReg);
}

// Stores one setting: it updates ATEXT of an existing row, or inserts a new row carrying typeWord
// when the update finds none.
void TDM::WriteAccReg(std::string_view group, std::string_view item, std::string_view typeWord,
                      const TRegValue& value) {
    // Formatted first: a value that is not of the kind never reaches the table.
    const std::string text = RegValueToText(typeWord, value, TRegTable::AccReg).value_or("");
    InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query& q) {
        // An existing row keeps the type word it was created with.
        return db::updateElseInsert(
            q, "UPDATE ACCREG SET ATEXT=:ATEXT\nWHERE AGROUP=:AGROUP AND ACODE=:ACODE",
            kAccRegInsert, [&](db::Query& q) {
                q.param("AGROUP").setString(group);
                q.param("ACODE").setString(item);
                q.param("ATEXT").setString(text);
                // The update statement has no ATYPE parameter, so the same binder serves both
                // statements and binds ATYPE only when the insert is the one being run.
                if (q.hasParam("ATYPE")) {
                    q.param("ATYPE").setString(typeWord);
                }
            });
    });
}

// Removing an item that does not exist affects no rows and is not an error. A later ReadAccReg of
// the same item makes the row again, holding the default passed to it.
void TDM::DeleteAccReg(std::string_view group, std::string_view item) {
    InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query& q) {
        q.setSql("DELETE FROM ACCREG\nWHERE (AGROUP=:AGROUP) AND (ACODE=:ACODE)");
        q.param("AGROUP").setString(group);
        q.param("ACODE").setString(item);
        q.execute();
        return true;
    });
}

// The returned value depends on FTYPE. Picture types give the path of a new file in the temporary
// folder that holds the blob. A memo gives its text. No row, or any other type, gives nullopt.
std::optional<std::string> TDM::ReadAccRegBlob(std::string_view group, std::string_view item) {
    return InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query& q) {
        q.setSql(
            "SELECT FGROUP,FKEY,FTYPE,FVALUE FROM ACCREG_BLOB_BINARY\n"
            "WHERE FGROUP=:FGROUP AND FKEY=:FKEY");
        q.param("FGROUP").setString(group);
        q.param("FKEY").setString(item);
        q.open();
        std::optional<std::string> value;
        if (!q.eof()) {
            const std::string type = q.field("FTYPE").asString();
            const std::string extension = pictureExtension(type);
            if (!extension.empty()) {
                const std::string path = pictureFileName(extension);
                // Each read writes a file under a fresh name, and only its path is returned.
                // Nothing here removes these files later.
                platform::writeFileAtomically(path, q.field("FVALUE").asBlob());
                value = path;
            } else if (type == kMemo) {
                // A memo comes back as UTF-8 text with LF line ends.
                value = memoText(q.field("FVALUE").asBlob());
            }
        }
        q.close();
        return value;
    });
}

// Picture type words take value as the path of a file whose bytes are stored. A memo takes value
// as the text itself. Any other type word stores a null FVALUE. The picture file is read before
// the transaction begins, so a missing file throws before the table is touched.
void TDM::WriteAccRegBlob(std::string_view group, std::string_view item, std::string_view typeWord,
                          std::string_view value) {
    std::optional<std::string> bytes;
    if (!pictureExtension(typeWord).empty()) {
        bytes = platform::readFileBytes(std::string(value));
        if (!bytes) {
            throw std::runtime_error("the picture file \"" + std::string(value) +
                                     "\" does not exist");
        }
    } else if (typeWord == kMemo) {
        bytes = memoBytes(value);
    }
    InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query& q) {
        // Unlike ACCREG, the update also rewrites FTYPE, so an existing row takes on the new type
        // together with its new content.
        return db::updateElseInsert(q,
                                    "UPDATE ACCREG_BLOB_BINARY SET FTYPE=:FTYPE,FVALUE=:FVALUE\n"
                                    "WHERE FGROUP=:FGROUP AND FKEY=:FKEY",
                                    "INSERT INTO ACCREG_BLOB_BINARY(FGROUP,FKEY,FTYPE,FVALUE)\n"
                                    "VALUES(:FGROUP,:FKEY,:FTYPE,:FVALUE)",
                                    [&](db::Query& q) {
                                        q.param("FGROUP").setString(group);
                                        q.param("FKEY").setString(item);
                                        q.param("FTYPE").setString(typeWord);
                                        if (bytes) {
                                            q.param("FVALUE").setBlob(*bytes);
                                        } else {
                                            q.param("FVALUE").setNull();
                                        }
                                    });
    });
}

// Reads a text from MSD_HOUKOKU. For example, with default "" and no row, it returns " " and
// inserts a row whose MDTEXT1 is empty. With default "abc" and a row whose MDTEXT1 is empty, it
// returns "abc" and writes nothing.
std::string TDM::ReadReportText(std::string_view group, std::string_view item,
                                std::string_view typeWord, std::string_view defaultText) {
    return InOwnTransaction(m_databaseDAT, m_transactionDAT, [&](db::Query& q) {
        // An empty default becomes a single space, so this method never returns an empty string.
        // The insert below still stores the default as it was given.
        std::string value = defaultText.empty() ? std::string(" ") : std::string(defaultText);
        q.setSql("SELECT MDTEXT1 FROM MSD_HOUKOKU WHERE MDGROUP=:MDGROUP AND MDCODE=:MDCODE ");
        q.param("MDGROUP").setString(group);
        q.param("MDCODE").setString(item);
        q.open();
        const bool found = !q.eof();
        // A row with an empty MDTEXT1 still counts as found: the default is returned, but no
        // insert follows.
        if (found && !q.field("MDTEXT1").asString().empty()) {
            value = q.field("MDTEXT1").asString();
        }
        q.close();
        if (!found) {
            db::insertUnlessAdded(q,
                                  "INSERT INTO MSD_HOUKOKU(MDGROUP,MDCODE,MDTYPE,MDTEXT1) "
                                  "VALUES(:MDGROUP,:MDCODE,:MDTYPE,:MDTEXT1)",
                                  [&](db::Query& q) {
                                      q.param("MDGROUP").setString(group);
                                      q.param("MDCODE").setString(item);
                                      q.param("MDTYPE").setString(typeWord);
                                      q.param("MDTEXT1").setString(defaultText);
                                  });
        }
        return value;
    });
}

// Reads a SYSREG setting from the installation database, keyed by operator code and item, and
// inserts its default when it is missing. Any failure is reported by ReportedCall with
// kSysRegGetFailed and rolled back, and the caller gets an empty optional.
std::optional<TRegValue> TDM::funcGetSysReg(std::string_view item, std::string_view typeWord,
                                            int opCode, std::string_view defaultText) {
    return ReportedCall(
        "TDM.funcGetSysReg", kSysRegGetFailed, nullptr, TFailureEnd::Rollback,
        std::optional<TRegValue>(), [&] {
            const std::string text =
                InOwnTransaction(m_databaseDEF, m_transactionDEF, [&](db::Query& q) {
                    // As in ReadAccReg, the select uses a member query and leaves q for the
                    // insert.
                    db::Query& read = m_sysRegRead;
                    read.setSql("SELECT STEXT FROM SYSREG WHERE OPCODE=:OPCODE AND SCODE=:SCODE ");
                    read.param("OPCODE").setInt(opCode);
                    read.param("SCODE").setString(item);
                    read.open();
                    const bool found = !read.eof();
                    std::string stored =
                        found ? read.field("STEXT").asString() : std::string(defaultText);
                    read.close();
                    if (!found) {
                        // Two first logons of a group at once both make the row.
                        db::insertUnlessAdded(q, kSysRegInsert, [&](db::Query& q) {
                            q.param("OPCODE").setInt(opCode);
                            q.param("SCODE").setString(item);
                            q.param("STYPE").setString(typeWord);
                            q.param("STEXT").setString(defaultText);
                        });
                    }
                    return stored;
                });
            return std::optional<TRegValue>(RegTextToValue(typeWord, text, TRegTable::SysReg));
        });
}

// The setting of the operator currently logged on, taken from the framework settings.
std::optional<TRegValue> TDM::funcGetSysReg(std::string_view item, std::string_view typeWord,
                                            std::string_view defaultText) {
    return funcGetSysReg(item, typeWord, frameworkSettings().Sys.OperatorCode, defaultText);
}

// Stores a SYSREG setting in the installation database's transaction. The result is false after
// ReportedUnit has reported a failure, and true otherwise.
bool TDM::funcPutSysReg(std::string_view item, std::string_view typeWord, int opCode,
                        const TRegValue& value) {
    return ReportedUnit(
        m_databaseDEF, m_transactionDEF, "TDM.funcPutSysReg", kSysRegPutFailed, false,
        [&](db::Query& q) {
            const std::string text =
                RegValueToText(typeWord, value, TRegTable::SysReg).value_or("");
            // An existing row keeps the type word it was created with.
            db::updateElseInsert(
                q, "UPDATE SYSREG SET STEXT=:STEXT WHERE OPCODE=:OPCODE AND SCODE=:SCODE",
                kSysRegInsert, [&](db::Query& q) {
                    q.param("OPCODE").setInt(opCode);
                    q.param("SCODE").setString(item);
                    q.param("STEXT").setString(text);
                    // Bound only for the insert, for the same reason as ATYPE in WriteAccReg.
                    if (q.hasParam("STYPE")) {
                        q.param("STYPE").setString(typeWord);
                    }
                });
            return true;
        });
}

}  // namespace rendo
