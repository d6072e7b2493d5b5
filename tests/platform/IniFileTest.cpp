/*
 * Tests IniFile over profile files stored in code page 932 on disk and read as UTF-8 through its
 * methods. The tests cover defaults for missing files, case-insensitive names, quote removal, and
 * writes that keep unrelated lines. They also cover refusing writes that would break the line
 * structure, batching writes in update, and skipping writes that change nothing. Errors are
 * checked on unreadable or non-file input. The constructor reads the file, so a second IniFile on
 * the same path shows what reached disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>

#include "platform/IniError.h"
#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

using namespace rendo::platform;
using rendo::test::TempDir;

TEST(IniFile, MissingFileReadsAsEmptyAndDefaults) {
    TempDir dir;
    // A missing file is not an error: construction succeeds and existed() reports false.
    IniFile ini(dir.file("none.ini"));
    EXPECT_FALSE(ini.existed());
    EXPECT_EQ(ini.readString("LOCAL", "HOSTNAME", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("Zaimu", "DataListCnt", 120), 120);
    EXPECT_TRUE(ini.readSectionValues("LOCAL").empty());
}

TEST(IniFile, ReadsLikePrivateProfile) {
    TempDir dir;
    // Code page 932 on disk: 財務 is 0x8D 0xE0 0x96 0xB1.
    dir.write("a.ini",
              "; comment\r\n[Zaimu]\r\n  AppTitle = \x8D\xE0\x96\xB1 \r\nDataListCnt=abc\r\n"
              "Quoted=\"  x \"\r\nEmpty=\r\nUSER='holmen'\r\nLone='\r\nMixed='a\"\r\n"
              "[Other]\r\nkey=1\r\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_TRUE(ini.existed());
    // Leading blanks before the key and blanks around the value are trimmed on reading.
    EXPECT_EQ(ini.readString("zaimu", "APPTITLE"), "財務") << "names compare without case";
    EXPECT_EQ(ini.readString("Zaimu", "Quoted"), "  x ") << "enclosing quotes removed";
    EXPECT_EQ(ini.readString("Zaimu", "USER"), "holmen") << "single quotes as well";
    // A single quote cannot be both opening and closing, so it is kept.
    EXPECT_EQ(ini.readString("Zaimu", "Lone"), "'") << "one quote encloses nothing";
    EXPECT_EQ(ini.readString("Zaimu", "Mixed"), "'a\"") << "quotes that do not match stay";
    EXPECT_EQ(ini.readInteger("Zaimu", "DataListCnt", 120), 120) << "not a number";
    EXPECT_EQ(ini.readString("Zaimu", "Empty", "d"), "") << "an empty value is not missing";
    // Values come back as key=value in file order, already unquoted and trimmed. The comment line
    // and other sections are left out.
    EXPECT_EQ(ini.readSectionValues("Zaimu"),
              (std::vector<std::string>{"AppTitle=財務", "DataListCnt=abc", "Quoted=  x ",
                                        "Empty=", "USER=holmen", "Lone='", "Mixed='a\""}));
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"Zaimu", "Other"}));
}

TEST(IniFile, WritesKeepOtherLinesAndStoreCodePage932) {
    TempDir dir;
    dir.write("env.ini", "; keep me\n[LOCAL]\nHOSTNAME=old\nUNKNOWN=x\n\n[DATABASE]\nA=1\n");
    IniFile ini(dir.file("env.ini"));
    // Lower-case names match LOCAL and HOSTNAME, so the value is replaced in place rather than
    // adding a section.
    ini.writeString("local", "hostname", "server1");
    // A new key goes at the end of its section, before the blank line that preceded [DATABASE].
    ini.writeString("LOCAL", "USER", "運用");
    ini.writeString("SERVER", "SYSDIR", "/srv/data");
    // The whole section goes, header and keys, matched without case.
    ini.eraseSection("database");
    EXPECT_EQ(dir.read("env.ini"),
              "; keep me\n[LOCAL]\nHOSTNAME=server1\nUNKNOWN=x\nUSER=\x89\x5E\x97\x70\n\n"
              "[SERVER]\nSYSDIR=/srv/data\n");
    IniFile again(dir.file("env.ini"));
    EXPECT_EQ(again.readString("LOCAL", "USER"), "運用");
}

// Whatever a caller writes reads back as it was written, or is refused: no
// value, key or section may start a line of its own or hide another key.
TEST(IniFile, EveryValueWrittenReadsBackAsWrittenOrIsRefused) {
    TempDir dir;
    dir.write("env.ini", "[LOCAL]\nHOSTNAME=old\nUSER=keiri\n");
    struct Case {
        const char* what;
        std::string section, key, value;
        // nullptr marks a write that must throw.
        const char* line;  // as written; nullptr: refused
    } const cases[] = {
        {"plain", "LOCAL", "HOSTNAME", "dbsrv", "HOSTNAME=dbsrv"},
        {"blanks around", "LOCAL", "HOSTNAME", " dbsrv ", "HOSTNAME=\" dbsrv \""},
        {"enclosing quotes", "LOCAL", "HOSTNAME", "\"dbsrv\"", "HOSTNAME=\"\"dbsrv\"\""},
        {"single quotes", "LOCAL", "HOSTNAME", "'x'", "HOSTNAME=\"'x'\""},
        {"one quote", "LOCAL", "HOSTNAME", "\"x", "HOSTNAME=\"x"},
        {"a line break in the value", "LOCAL", "HOSTNAME", "a\nUSER=root", nullptr},
        {"a carriage return", "LOCAL", "HOSTNAME", "a\r[DATABASE]", nullptr},
        {"a line break in the key", "LOCAL", "A\nUSER", "root", nullptr},
        {"a line break in the section", "LOCAL]\n[X", "A", "1", nullptr},
        {"'=' in the key", "LOCAL", "USER=root", "x", nullptr},
        {"a key that is a remark", "LOCAL", ";USER", "x", nullptr},
        {"a key that is a section", "LOCAL", "[USER]", "x", nullptr},
        {"no key", "LOCAL", " ", "x", nullptr},
        {"']' in the section", "LOC]AL", "A", "1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini(dir.file("env.ini"));
        const std::string before = dir.read("env.ini");
        // A refused write must throw IniError and leave the file's bytes untouched.
        if (c.line == nullptr) {
            EXPECT_THROW(ini.writeString(c.section, c.key, c.value), IniError);
            EXPECT_EQ(dir.read("env.ini"), before);
            continue;
        }
        ini.writeString(c.section, c.key, c.value);
        // Newlines on both sides ensure the entry is a whole line of its own.
        EXPECT_NE(dir.read("env.ini").find(std::string("\n") + c.line + "\n"), std::string::npos)
            << dir.read("env.ini");
        const IniFile again(dir.file("env.ini"));
        EXPECT_EQ(again.readString(c.section, c.key), c.value);
        // USER keeps its value, so no written value hid or replaced another key.
        EXPECT_EQ(again.readString("LOCAL", "USER"), "keiri");
    }
}

TEST(IniFile, UpdateWritesOnceAndCreatesTheFile) {
    TempDir dir;
    IniFile ini(dir.file("new.ini"));
    ini.update([&] {
        ini.writeString("APPLICATION", "TOP", "0");
        ini.writeString("APPLICATION", "LEFT", "0");
        // Inside update the writes stay in memory; the file is created only when update returns.
        EXPECT_FALSE(IniFile(dir.file("new.ini")).existed()) << "nothing on disk mid-update";
    });
    // A new file gets both keys in call order with LF line ends.
    EXPECT_EQ(dir.read("new.ini"), "[APPLICATION]\nTOP=0\nLEFT=0\n");
}

TEST(IniFile, AWriteThatChangesNothingLeavesTheFileAlone) {
    TempDir dir;
    dir.write("env.ini", "[APPLICATION]\r\nCONNECT=1\r\n");
    // A file replaced on disk gets a new inode, so an unchanged inode shows the file was not
    // rewritten.
    auto inode = [&] {
        struct stat info {};
        ::stat(dir.file("env.ini").c_str(), &info);
        return info.st_ino;
    };
    const auto before = inode();
    IniFile ini(dir.file("env.ini"));
    // The names differ only in case and the value is the same, so neither this write nor the
    // update should touch the file.
    ini.writeString("application", "CONNECT", "1");
    ini.update([&] { ini.writeString("APPLICATION", "CONNECT", "1"); });
    EXPECT_EQ(inode(), before) << "the same content is not written again";
    ini.writeString("APPLICATION", "CONNECT", "0");
    EXPECT_NE(inode(), before);
    // The CRLF line ends of the existing file are kept.
    EXPECT_EQ(dir.read("env.ini"), "[APPLICATION]\r\nCONNECT=0\r\n");
}

TEST(IniFile, UnreadableOrForeignFilesAreErrors) {
    TempDir dir;
    dir.write("bad.ini", "[A]\nkey=\xFF\xFE\n");
    // These bytes are not valid code page 932, so reading fails at construction.
    EXPECT_THROW(IniFile(dir.file("bad.ini")), IniError) << "not code page 932";
    ::mkdir(dir.file("folder.ini").c_str(), 0755);
    EXPECT_THROW(IniFile(dir.file("folder.ini")), IniError) << "a folder is not a file";
    // Root can read a file with mode 0, so this case runs only for other users.
    if (::geteuid() != 0) {
        dir.write("locked.ini", "[A]\n");
        ::chmod(dir.file("locked.ini").c_str(), 0);
        EXPECT_THROW(IniFile(dir.file("locked.ini")), IniError);
    }
}

TEST(IniFile, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    dir.write("env.ini", "[LOCAL]\nHOSTNAME=keep\n");
    IniFile ini(dir.file("env.ini"));
    // The emoji has no code page 932 form. Conversion fails and is reported as IniError before the
    // file changes.
    EXPECT_THROW(ini.writeString("LOCAL", "X", "no code page 932 form: 😀"), IniError);
    EXPECT_EQ(dir.read("env.ini"), "[LOCAL]\nHOSTNAME=keep\n");
}
