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
    EXPECT_EQ(ini.readString("zaimu", "APPTITLE"), "財務") << "names compare without case";
    EXPECT_EQ(ini.readString("Zaimu", "Quoted"), "  x ") << "enclosing quotes removed";
    EXPECT_EQ(ini.readString("Zaimu", "USER"), "holmen") << "single quotes as well";
    EXPECT_EQ(ini.readString("Zaimu", "Lone"), "'") << "one quote encloses nothing";
    EXPECT_EQ(ini.readString("Zaimu", "Mixed"), "'a\"") << "quotes that do not match stay";
    EXPECT_EQ(ini.readInteger("Zaimu", "DataListCnt", 120), 120) << "not a number";
    EXPECT_EQ(ini.readString("Zaimu", "Empty", "d"), "") << "an empty value is not missing";
    EXPECT_EQ(ini.readSectionValues("Zaimu"),
              (std::vector<std::string>{"AppTitle=財務", "DataListCnt=abc", "Quoted=  x ",
                                        "Empty=", "USER=holmen", "Lone='", "Mixed='a\""}));
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"Zaimu", "Other"}));
}

TEST(IniFile, WritesKeepOtherLinesAndStoreCodePage932) {
    TempDir dir;
    dir.write("env.ini", "; keep me\n[LOCAL]\nHOSTNAME=old\nUNKNOWN=x\n\n[DATABASE]\nA=1\n");
    IniFile ini(dir.file("env.ini"));
    ini.writeString("local", "hostname", "server1");
    ini.writeString("LOCAL", "USER", "運用");
    ini.writeString("SERVER", "SYSDIR", "/srv/data");
    ini.eraseSection("database");
    EXPECT_EQ(dir.read("env.ini"),
              "; keep me\n[LOCAL]\nHOSTNAME=server1\nUNKNOWN=x\nUSER=\x89\x5E\x97\x70\n\n"
              "[SERVER]\nSYSDIR=/srv/data\n");
    IniFile again(dir.file("env.ini"));
    EXPECT_EQ(again.readString("LOCAL", "USER"), "運用");
}

TEST(IniFile, ALineBreakInASectionKeyOrValueIsNeverWritten) {
    const TempDir dir;
    const std::string path = dir.write("settings.ini", "[A]\nKEY=old\n");
    IniFile ini(path);
    for (const auto& [section, key, value] :
         {std::tuple{"A", "KEY", "new\n[B]\nINJECTED=1"}, std::tuple{"A", "K\rEY", "x"},
          std::tuple{"A]\n[B", "KEY", "x"}}) {
        EXPECT_THROW(ini.writeString(section, key, value), IniError);
    }
    EXPECT_EQ(dir.read("settings.ini"), "[A]\nKEY=old\n");
}

TEST(IniFile, UpdateWritesOnceAndCreatesTheFile) {
    TempDir dir;
    IniFile ini(dir.file("new.ini"));
    ini.update([&] {
        ini.writeString("APPLICATION", "TOP", "0");
        ini.writeString("APPLICATION", "LEFT", "0");
        EXPECT_FALSE(IniFile(dir.file("new.ini")).existed()) << "nothing on disk mid-update";
    });
    EXPECT_EQ(dir.read("new.ini"), "[APPLICATION]\nTOP=0\nLEFT=0\n");
}

TEST(IniFile, AWriteThatChangesNothingLeavesTheFileAlone) {
    TempDir dir;
    dir.write("env.ini", "[APPLICATION]\r\nCONNECT=1\r\n");
    auto inode = [&] {
        struct stat info {};
        ::stat(dir.file("env.ini").c_str(), &info);
        return info.st_ino;
    };
    const auto before = inode();
    IniFile ini(dir.file("env.ini"));
    ini.writeString("application", "CONNECT", "1");
    ini.update([&] { ini.writeString("APPLICATION", "CONNECT", "1"); });
    EXPECT_EQ(inode(), before) << "the same content is not written again";
    ini.writeString("APPLICATION", "CONNECT", "0");
    EXPECT_NE(inode(), before);
    EXPECT_EQ(dir.read("env.ini"), "[APPLICATION]\r\nCONNECT=0\r\n");
}

TEST(IniFile, UnreadableOrForeignFilesAreErrors) {
    TempDir dir;
    dir.write("bad.ini", "[A]\nkey=\xFF\xFE\n");
    EXPECT_THROW(IniFile(dir.file("bad.ini")), IniError) << "not code page 932";
    ::mkdir(dir.file("folder.ini").c_str(), 0755);
    EXPECT_THROW(IniFile(dir.file("folder.ini")), IniError) << "a folder is not a file";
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
    EXPECT_THROW(ini.writeString("LOCAL", "X", "no code page 932 form: 😀"), IniError);
    EXPECT_EQ(dir.read("env.ini"), "[LOCAL]\nHOSTNAME=keep\n");
}
