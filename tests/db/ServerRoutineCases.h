#pragma once

// Calls of the system database's server routines and the cases they must
// pass, shared by the embedded tests and the client/server tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/support/FirebirdFixtures.h"

namespace rendo::test {

struct LogonResult {
    int num = 0;
    int loginCode = 0;
    int jobLevel = 0;
};

// The statement of the logon dialog, with APPVERSION 2.
inline LogonResult logon(db::Database& system, const std::string& pcName, int groupId,
                         int loginCode, const std::string& password) {
    db::Transaction transaction(system);
    transaction.params() = {"read_committed", "rec_version", "nowait"};
    transaction.start();
    db::Query query(system, transaction);
    query.setSql(
        "SELECT NUM,LOGINCODE,JOBLEVEL FROM "
        "LOGONUSERTEST(:PCNAME,:GROUPID,:OPCODE,:APPVERSION,:PASWORD)");
    query.param("PCNAME").setString(pcName);
    query.param("GROUPID").setInt(groupId);
    query.param("OPCODE").setInt(loginCode);
    query.param("APPVERSION").setInt(2);
    query.param("PASWORD").setString(password);
    query.open();
    LogonResult result{query.field("NUM").asInt(), query.field("LOGINCODE").asInt(),
                       query.field("JOBLEVEL").asInt()};
    transaction.commit();
    return result;
}

// DeleteLogonInfo of the data module.
inline void deleteLogonInfo(db::Database& system, int operatorCode) {
    db::Transaction transaction(system);
    transaction.start();
    db::Query query(system, transaction);
    query.setSql("DELETE FROM LOGONUSERLIST WHERE OPCODE=:OPCODE");
    query.param("OPCODE").setInt(operatorCode);
    query.execute();
    transaction.commit();
}

inline int fileOperation(db::Database& system, const std::string& mode, const std::string& path1,
                         const std::string& path2 = {}) {
    db::Transaction transaction(system);
    transaction.start();
    db::Query query(system, transaction);
    const bool file = !mode.empty() && (mode[0] == 'F' || mode[0] == 'f');
    query.setSql(file ? "SELECT WBOOL FROM FILEOPERATION(:MODE,:FILEPATH1,:FILEPATH2)"
                      : "SELECT WBOOL FROM DIRECTORYTEST(:MODE,:FILEPATH1)");
    query.param("MODE").setString(mode);
    query.param("FILEPATH1").setString(path1);
    if (file) {
        query.param("FILEPATH2").setString(path2);
    }
    query.open();
    const int wbool = query.eof() ? -1 : query.field("WBOOL").asInt();
    transaction.commit();
    return wbool;
}

inline std::string shortName(db::Database& system, const std::string& longName) {
    db::Transaction transaction(system);
    transaction.start();
    db::Query query(system, transaction);
    query.setSql("SELECT SHORTNAME FROM LONGTOSHORTFILENAME(:LONGNAME)");
    query.param("LONGNAME").setString(longName);
    query.open();
    return query.field("SHORTNAME").asString();
}

// The operator that the file routine tests log on with.
constexpr int kFileClerk = 98;

// Logs an operator on through this attachment, as the program does before
// it uses the file routines (which answer nothing else).
inline void logOnForFileRoutines(db::Database& system) {
    addOperator(system, 10000, kFileClerk, "ファイル 係", "filework", 1);
    ASSERT_EQ(logon(system, "PC-FILES", 10000, kFileClerk, "filework").num, 1);
}

// The status a call ends with: 0 when it answered.
inline int statusOf(const std::function<void()>& call) {
    try {
        call();
        return 0;
    } catch (const db::FbError& e) {
        return e.status();
    }
}

// The file routines answer only an attachment that holds a logon record:
// another program with the database account (a tool, a script), or the
// attachment of a logon that has ended, gets "no permission" from each of
// them and changes nothing. `connect` opens one more attachment to the
// system database; `data` is a data folder of the routines.
inline void expectFileRoutinesAnswerOnlyALogon(db::Database& system,
                                               const std::function<void(db::Database&)>& connect,
                                               const std::string& data) {
    namespace fs = std::filesystem;
    using platform::joinPath;
    constexpr int kNoPermission = 335544352;
    fs::create_directories(joinPath(data, "0001"));
    std::ofstream(joinPath(data, "0001/hmacc.fdb")) << "dataset";
    addOperator(system, 10000, kFileClerk, "ファイル 係", "filework", 1);
    const auto statuses = [&](db::Database& db) {
        return std::vector<int>{
            statusOf([&] { fileOperation(db, "FEXIST", joinPath(data, "0001/hmacc.fdb")); }),
            statusOf([&] { fileOperation(db, "FDEL", joinPath(data, "0001/hmacc.fdb")); }),
            statusOf([&] {
                fileOperation(db, "FCOPY", joinPath(data, "0001/hmacc.fdb"),
                              joinPath(data, "copied.fdb"));
            }),
            statusOf([&] { fileOperation(db, "MKDIR", joinPath(data, "made")); }),
            statusOf([&] { fileOperation(db, "DEXIST", data); }),
            statusOf([&] { shortName(db, "/srv/./data"); }),
        };
    };
    const std::vector<int> refused(6, kNoPermission);
    const std::vector<int> answered(6, 0);

    db::Database tool;
    connect(tool);
    EXPECT_EQ(statuses(tool), refused) << "an attachment that never logged on";
    db::Database program;
    connect(program);
    ASSERT_EQ(logon(program, "PC-A", 10000, kFileClerk, "filework").num, 1);
    EXPECT_EQ(statuses(tool), refused) << "another attachment's logon is none of its own";
    EXPECT_TRUE(fs::exists(joinPath(data, "0001/hmacc.fdb")));
    EXPECT_FALSE(fs::exists(joinPath(data, "copied.fdb")));
    EXPECT_FALSE(fs::exists(joinPath(data, "made")));
    std::ofstream(joinPath(data, "0001/hmacc.fdb")) << "dataset";
    EXPECT_EQ(statuses(program), answered) << "the program of the logon";
    EXPECT_TRUE(fs::exists(joinPath(data, "made")));
    deleteLogonInfo(program, 10000 * 10000 + kFileClerk);
    EXPECT_EQ(statuses(program), refused) << "logged off";
}

// Runs the logon cases on a system database that has no operators yet.
inline void expectLogonResults(db::Database& system) {
    addOperator(system, 10000, 12, "山田 髙子", "kanri", 9);
    addOperator(system, 10000, 13, "鈴木", "tantou", 1);

    struct Step {
        const char* what;
        const char* pc;
        int code;
        const char* password;
        int num, loginCode, jobLevel;
    } steps[] = {
        {"wrong password", "PC-A", 12, "KANRI", -1, 0, 0},
        {"unknown login code", "PC-A", 99, "kanri", -1, 0, 0},
        {"code 0", "PC-A", 0, "", -1, 0, 0},
        {"first logon", "PC-A", 12, "kanri", 1, 12, 9},
        {"same operator from another computer", "PC-B", 12, "kanri", -3, 12, 9},
        {"same operator again from the same computer takes over", "PC-A", 12, "kanri", 0, 12, 9},
        {"another operator is independent", "PC-B", 13, "tantou", 1, 13, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const LogonResult r = logon(system, s.pc, 10000, s.code, s.password);
        EXPECT_EQ(r.num, s.num);
        EXPECT_EQ(r.loginCode, s.loginCode);
        EXPECT_EQ(r.jobLevel, s.jobLevel);
    }

    // The record is keyed by the full operator code, which DeleteLogonInfo removes.
    db::Transaction transaction(system);
    transaction.start();
    db::Query query(system, transaction);
    query.setSql("SELECT OPCODE, PCNAME FROM LOGONUSERLIST ORDER BY OPCODE");
    query.open();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.field("OPCODE").asInt(), 100000012);
    EXPECT_EQ(query.field("PCNAME").asString(), "PC-A");
    query.setSql("SELECT PASSHASH FROM OPERATOR WHERE OPCODE = 12");
    query.open();
    const std::string hash = query.field("PASSHASH").asString();
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << "a salted slow hash: " << hash;
    EXPECT_NE(hash.find("$m=19456,t=2,p=1$"), std::string::npos)
        << "19 MiB, two passes, one lane: " << hash;
    EXPECT_EQ(hash.find("kanri"), std::string::npos);
    // A hash made with libsodium's interactive limits (64 MiB), as operators
    // were stored before: it keeps its own settings and still verifies.
    query.setSql(
        "INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME, PASSHASH, JOBLEVEL)\n"
        "VALUES (10000, 14, '旧', :HASH, 1)");
    query.param("HASH").setString(
        "$argon2id$v=19$m=65536,t=2,p=1$18c+p7J27oMA/GKkYXAs1w$"
        "ZAve8LCVr2Ay9xRegst3Fl5WQ5RCFRhtKorv6R7uDGo");
    query.execute();
    transaction.commit();
    EXPECT_EQ(logon(system, "PC-C", 10000, 14, "KANRI").num, -1);
    EXPECT_EQ(logon(system, "PC-C", 10000, 14, "kanri").num, 1) << "an older hash still verifies";
    deleteLogonInfo(system, 100000014);

    deleteLogonInfo(system, 100000012);
    EXPECT_EQ(logon(system, "PC-B", 10000, 12, "kanri").num, 1)
        << "free again after DeleteLogonInfo";
}

inline std::string logonRecordValue(db::Database& system, const std::string& column) {
    db::Transaction transaction(system);
    transaction.start();
    db::Query query(system, transaction);
    query.setSql("SELECT " + column + " FROM LOGONUSERLIST WHERE OPCODE = 100000012");
    query.open();
    return query.eof() ? std::string("none") : query.field(column).asString();
}

// The logon record of a computer whose program ended without logging off (a
// crash: its attachment is gone) is taken over by the next logon; the record of
// a computer still attached keeps the operator from logging on elsewhere.
// `connect` opens one more attachment to the system database.
inline void expectDeadLogonTakenOver(db::Database& system,
                                     const std::function<void(db::Database&)>& connect) {
    addOperator(system, 10000, 12, "山田 髙子", "kanri", 9);
    {
        db::Database computerA;
        connect(computerA);
        ASSERT_EQ(logon(computerA, "PC-A", 10000, 12, "kanri").num, 1);
        db::Database computerB;
        connect(computerB);
        EXPECT_EQ(logon(computerB, "PC-B", 10000, 12, "kanri").num, -3) << "PC-A is still attached";
        // PC-A ends without logging off: its attachment goes, its record stays.
    }
    EXPECT_EQ(logonRecordValue(system, "PCNAME"), "PC-A");
    db::Database computerB;
    connect(computerB);
    EXPECT_EQ(logon(computerB, "PC-B", 10000, 12, "kanri").num, 0)
        << "the record of an attachment that has ended is taken over";
    EXPECT_EQ(logonRecordValue(system, "PCNAME"), "PC-B");
    db::Database computerC;
    connect(computerC);
    EXPECT_EQ(logon(computerC, "PC-C", 10000, 12, "kanri").num, -3)
        << "and the new record keeps others out again";
    EXPECT_EQ(logon(computerC, "PC-C", 10000, 12, "wrong").num, -1);
}

// Wrong passwords cost time once they repeat: from the third in a row the next
// attempt, even with the right password, must wait (NUM -4, no hash is
// computed); the wait passes and a success clears the count. No attempt
// locks the operator out for good.
inline void expectRepeatedFailuresSlowed(db::Database& system) {
    addOperator(system, 10000, 13, "鈴木", "tantou", 1);
    const auto failures = [&] {
        db::Transaction transaction(system);
        transaction.start();
        db::Query query(system, transaction);
        query.setSql("SELECT FAILURES FROM LOGONFAILURE WHERE GROUPID = 10000 AND OPCODE = 13");
        query.open();
        return query.eof() ? 0 : query.field("FAILURES").asInt();
    };
    // The last failure was `seconds` ago (set, not waited for).
    const auto lastFailureAgo = [&](int seconds) {
        db::Transaction transaction(system);
        transaction.start();
        db::Query query(system, transaction);
        query.setSql("UPDATE LOGONFAILURE SET LASTFAILURE = DATEADD(" + std::to_string(-seconds) +
                     " SECOND TO CURRENT_TIMESTAMP)");
        query.execute();
        transaction.commit();
    };
    struct Step {
        const char* what;
        const char* password;
        int ago;  // seconds since the last failure
        int num;
        int failuresAfter;
    } steps[] = {
        {"first wrong password", "x", 0, -1, 1},
        {"second", "x", 0, -1, 2},
        {"third", "x", 0, -1, 3},
        {"at once after the third, even the right password waits", "tantou", 0, -4, 3},
        {"a wrong one at once is not even checked", "x", 1, -4, 3},
        {"after the wait a wrong password counts again", "x", 3, -1, 4},
        {"the wait has doubled: 3 s is not enough", "tantou", 3, -4, 4},
        {"5 s is", "tantou", 5, 1, 0},
        {"a success starts the count afresh", "x", 0, -1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        lastFailureAgo(s.ago);
        EXPECT_EQ(logon(system, "PC-A", 10000, 13, s.password).num, s.num);
        EXPECT_EQ(failures(), s.failuresAfter);
    }
    // Many failures later the wait is at its longest (60 s), and no more.
    for (int i = 0; i < 8; ++i) {
        lastFailureAgo(3600);
        logon(system, "PC-A", 10000, 13, "x");
    }
    lastFailureAgo(59);
    EXPECT_EQ(logon(system, "PC-A", 10000, 13, "tantou").num, -4);
    lastFailureAgo(61);
    EXPECT_EQ(logon(system, "PC-A", 10000, 13, "tantou").num, 0)
        << "never locked out for good (the record of step 8 is taken over)";
}

// A data folder with a dataset, and a folder outside it that must stay out of
// reach. Returns nothing; creates:
//   data/0001/hmacc.fdb, data/0001/sub/, data/髙橋/hmacc.fdb,
//   data/escape -> outside, data/inner -> data/0001,
//   outside/secret.txt
inline void makeFileTree(const std::string& data, const std::string& outside) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(data) / "0001" / "sub");
    fs::create_directories(fs::path(data) / "髙橋");
    fs::create_directories(outside);
    std::ofstream(fs::path(data) / "0001" / "hmacc.fdb") << "dataset";
    std::ofstream(fs::path(data) / "髙橋" / "hmacc.fdb") << "dataset";
    std::ofstream(fs::path(outside) / "secret.txt") << "secret";
    fs::create_directory_symlink(outside, fs::path(data) / "escape");
    fs::create_directory_symlink(fs::path(data) / "0001", fs::path(data) / "inner");
}

// Every file routine inside the data folder against every way out of it.
inline void expectFileRoutinesConfined(db::Database& system, const std::string& data,
                                       const std::string& outside) {
    namespace fs = std::filesystem;
    using platform::joinPath;
    const std::string dataset = joinPath(data, "0001/hmacc.fdb");
    const std::string backslashed = platform::replaceAll(dataset, "/", "\\");
    struct Case {
        std::string what;
        std::string mode, path1, path2;
        int wbool;
        std::string mustExist, mustNotExist;  // checked after the call
    } cases[] = {
        {"file inside", "FEXIST", dataset, "", 1, "", ""},
        {"missing file inside", "FEXIST", joinPath(data, "0001/none.fdb"), "", 0, "", ""},
        {"a folder is not a file", "FEXIST", joinPath(data, "0001"), "", 0, "", ""},
        {"Japanese folder name (UTF-8, IBM extension kanji)", "FEXIST",
         joinPath(data, "髙橋/hmacc.fdb"), "", 1, "", ""},
        {"backslash separators", "FEXIST", backslashed, "", 1, "", ""},
        {"no link is followed, even one that stays inside", "FEXIST",
         joinPath(data, "inner/hmacc.fdb"), "", 0, "", ""},
        {"absolute path elsewhere", "FEXIST", joinPath(outside, "secret.txt"), "", 0, "", ""},
        {"'..' out of the data folder", "FEXIST",
         joinPath(data, "0001/../../") + fs::path(outside).filename().string() + "/secret.txt", "",
         0, "", ""},
        {"'..' that would stay inside is refused too", "FEXIST",
         joinPath(data, "0001/sub/../hmacc.fdb"), "", 0, "", ""},
        {"link leading out", "FEXIST", joinPath(data, "escape/secret.txt"), "", 0, "", ""},
        {"relative path", "FEXIST", "0001/hmacc.fdb", "", 0, "", ""},
        {"system file", "FEXIST", "/etc/passwd", "", 0, "", ""},
        {"copy inside", "FCOPY", dataset, joinPath(data, "0001/sub/hmacc.fdb"), 1,
         joinPath(data, "0001/sub/hmacc.fdb"), ""},
        {"operation name in any letter case", "fcopy", dataset, joinPath(data, "0001/copy2.fdb"), 1,
         joinPath(data, "0001/copy2.fdb"), ""},
        {"copy from outside in", "FCOPY", joinPath(outside, "secret.txt"),
         joinPath(data, "0001/stolen.txt"), 0, "", joinPath(data, "0001/stolen.txt")},
        {"copy out", "FCOPY", dataset, joinPath(outside, "planted.fdb"), 0, "",
         joinPath(outside, "planted.fdb")},
        {"copy out through a link", "FCOPY", dataset, joinPath(data, "escape/planted.fdb"), 0, "",
         joinPath(outside, "planted.fdb")},
        {"copy into a missing folder", "FCOPY", dataset, joinPath(data, "0009/hmacc.fdb"), 0, "",
         joinPath(data, "0009")},
        {"delete through a link leading out", "FDEL", joinPath(data, "escape/secret.txt"), "", 0,
         joinPath(outside, "secret.txt"), ""},
        {"delete inside", "FDEL", joinPath(data, "0001/copy2.fdb"), "", 1, "",
         joinPath(data, "0001/copy2.fdb")},
        {"data folder itself exists", "DEXIST", data, "", 1, "", ""},
        {"folder outside", "DEXIST", outside, "", 0, "", ""},
        {"make a folder with its parents", "MKDIR", joinPath(data, "0002/a/b"), "", 1,
         joinPath(data, "0002/a/b"), ""},
        {"make a folder through a link leading out", "MKDIR", joinPath(data, "escape/made"), "", 0,
         "", joinPath(outside, "made")},
        {"make a folder with '..'", "MKDIR", joinPath(data, "../made-beside"), "", 0, "",
         joinPath(fs::path(data).parent_path().string(), "made-beside")},
        {"remove an empty folder", "RMDIR", joinPath(data, "0002/a/b"), "", 1, "",
         joinPath(data, "0002/a/b")},
        {"a folder with files stays", "RMDIR", joinPath(data, "0001"), "", 0,
         joinPath(data, "0001"), ""},
        {"the data folder itself stays", "RMDIR", data, "", 0, data, ""},
        {"unknown operation", "FMOVE", dataset, joinPath(data, "moved.fdb"), 0, dataset, ""},
        {"empty path", "FEXIST", "", "", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + " (" + c.mode + " " + c.path1 + ")");
        EXPECT_EQ(fileOperation(system, c.mode, c.path1, c.path2), c.wbool);
        if (!c.mustExist.empty()) {
            EXPECT_TRUE(fs::exists(c.mustExist)) << c.mustExist;
        }
        if (!c.mustNotExist.empty()) {
            EXPECT_FALSE(fs::exists(c.mustNotExist)) << c.mustNotExist;
        }
    }
    std::ifstream copied(joinPath(data, "0001/sub/hmacc.fdb"));
    std::string content;
    std::getline(copied, content);
    EXPECT_EQ(content, "dataset");

    struct Name {
        const char* in;
        const char* out;
    } names[] = {
        {"/srv/data//0001/./hmacc.fdb", "/srv/data/0001/hmacc.fdb"},
        {"/srv/data/0001/", "/srv/data/0001"},
        {"\\srv\\data\\0001\\hmacc.fdb", "/srv/data/0001/hmacc.fdb"},
        {"/データ/髙橋/../0002", "/データ/0002"},
        {"/", "/"},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.in);
        EXPECT_EQ(shortName(system, n.in), n.out);
    }
}

// A database file that an attachment holds open is neither deleted nor copied
// nor replaced (WBOOL 2), and is free again once the attachment has gone.
// `connectionName` turns a path into the name that reaches it through the
// engine that runs the routines.
inline void expectAttachedDatabaseKept(
    db::Database& system, const std::string& data,
    const std::function<std::string(const std::string&)>& connectionName) {
    namespace fs = std::filesystem;
    using platform::joinPath;
    const std::string live = joinPath(data, "0005/hmacc.fdb");
    const std::string other = joinPath(data, "0005/other.fdb");
    fs::create_directories(joinPath(data, "0005"));
    createDatasetDatabase(connectionName(live));
    createDatasetDatabase(connectionName(other));
    {
        db::Database user;
        connect(user, connectionName(live));
        EXPECT_EQ(fileOperation(system, "FDEL", live), 2) << "deleting a database in use";
        EXPECT_EQ(fileOperation(system, "FCOPY", live, joinPath(data, "0005/copy.fdb")), 2)
            << "copying a database in use";
        EXPECT_EQ(fileOperation(system, "FCOPY", other, live), 2) << "replacing a database in use";
        EXPECT_TRUE(fs::exists(live));
        EXPECT_FALSE(fs::exists(joinPath(data, "0005/copy.fdb")));
        EXPECT_EQ(fileOperation(system, "FEXIST", live), 1) << "asking is no use";
    }
    EXPECT_EQ(fileOperation(system, "FCOPY", live, joinPath(data, "0005/copy.fdb")), 1);
    EXPECT_EQ(fileOperation(system, "FDEL", live), 1);
    EXPECT_FALSE(fs::exists(live));
}

}  // namespace rendo::test
