/*
 * Tests TIntermediateFileTarget, which decides whether a path may receive an intermediate file and
 * reports whose intermediate file already sits there. Check takes the path and the installation
 * folders and returns Accepted, a Message and the WritePath to use, following symbolic links.
 * LooksLikeIntermediateFile judges a file by its head, and OtherOwnersFile and OwnerOf read the
 * client and period from an existing file's BASIC node. All files live in a TempDir, and Japanese
 * content is written in code page 932.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/TIntermediateFileTarget.h"
#include "platform/Cp932.h"
#include "tests/support/TempDir.h"

namespace rendo {
namespace {

using test::TempDir;

// The smallest file that counts as an earlier intermediate file: a Shift_JIS declaration and a
// REPORT root.
const std::string kEarlierFile =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<REPORT><SYSTEM/></REPORT>\n";

TEST(IntermediateFileTarget, OnlyANewNameOrAnEarlierIntermediateFileIsWritten) {
    const TempDir dir;
    for (const char* folder : {"out", "data/0001", "common/holmenzaimu/ini", "box"}) {
        std::filesystem::create_directories(dir.file(folder));
    }
    // Folders where no intermediate file may be created, whether or not the target already exists
    // in them.
    const std::vector<std::string> installation{dir.file("common/holmenzaimu"), dir.file("data"),
                                                dir.file("data/0001")};
    dir.write("out/last-year.xml", kEarlierFile);
    dir.write("out/notes.txt", "a letter to the tax office");
    // The same four bytes as the database file inside the installation, but placed outside it, so
    // the database message is the one given.
    dir.write("out/copy.fdb", std::string("\x01\x00\x39\x30", 4));
    dir.write("data/0001/hmacc.fdb", std::string("\x01\x00\x39\x30", 4));
    dir.write("out/utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><REPORT/>");
    // Links to an earlier file, to a text file, into an installation folder, and to a name that
    // does not exist yet.
    std::filesystem::create_symlink(dir.file("out/last-year.xml"), dir.file("out/link.xml"));
    std::filesystem::create_symlink(dir.file("out/notes.txt"), dir.file("out/link-notes.xml"));
    std::filesystem::create_symlink(dir.file("data/0001/new.xml"), dir.file("out/into-data.xml"));
    std::filesystem::create_symlink(dir.file("out/new-by-link.xml"), dir.file("out/dangling.xml"));
    // A FIFO, so the check can show that only regular files are accepted.
    ASSERT_EQ(::mkfifo(dir.file("out/pipe.xml").c_str(), 0600), 0);

    const std::string notIntermediate =
        "指定されたファイルは中間ファイルではないため、上書きできません。\n"
        "別のファイル名を指定してください。";
    const std::string inInstallation =
        "会計データのフォルダの中には中間ファイルを作成できません。\n"
        "別のフォルダを指定してください。";
    const std::string database =
        "指定されたファイルは会計データベースのため、中間ファイルで置き換えることはできません。";
    const std::string notRegular =
        "指定された中間ファイルは通常のファイルではないため、作成できません。";
    struct Case {
        std::string path;
        std::string message;         // empty: accepted
        std::string writePath = {};  // where an accepted file goes; default the path
    } const cases[] = {
        {dir.file("out/new.xml"), ""},
        {dir.file("out/last-year.xml"), ""},
        {dir.file("out/link.xml"), "", dir.file("out/last-year.xml")},
        {dir.file("out/dangling.xml"), "", dir.file("out/new-by-link.xml")},
        {dir.file("out/notes.txt"), notIntermediate},
        {dir.file("out/utf8.xml"), notIntermediate},
        {dir.file("out/link-notes.xml"), notIntermediate},
        {dir.file("out/copy.fdb"), database},
        {dir.file("data/0001/hmacc.fdb"), inInstallation},
        {dir.file("data/hmaccdef.fdb"), inInstallation},
        {dir.file("data/0001/../0001/new.xml"), inInstallation},
        {dir.file("common/holmenzaimu/ini/Soranis.ini"), inInstallation},
        {dir.file("out/into-data.xml"), inInstallation},
        {dir.file("out/pipe.xml"), notRegular},
        {dir.file("box"), notRegular},
        {"/dev/null", notRegular},
    };
    // A database file inside the installation gets the installation message. data/0001/../0001 is
    // still recognised as inside, so the path is judged after normalising.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TIntermediateFileTarget target = TIntermediateFileTarget::Check(c.path, installation);
        EXPECT_EQ(target.Accepted, c.message.empty());
        EXPECT_EQ(target.Message, c.message);
        if (target.Accepted) {
            // A link is written through: link.xml resolves to last-year.xml, and the dangling link
            // resolves to the new name it points at.
            EXPECT_EQ(target.WritePath, c.writePath.empty() ? c.path : c.writePath);
        }
    }
}

TEST(IntermediateFileTarget, AnEarlierFileIsKnownByItsDeclarationAndRoot) {
    struct Case {
        const char* head;
        bool earlier;
    } const cases[] = {
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<REPORT>", true},
        {"<?xml version='1.0' encoding='shift_jis' ?>\r\n<!-- made by hand -->\n"
         "<?note x?>\n<REPORT\n>",
         true},
        {"<?xml version=\"1.0\" encoding=\"CP932\"?><REPORT/>", true},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<REPORTS>", false},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<DATA><REPORT>", false},
        {"<?xml version=\"1.0\"?>\n<REPORT>", false},
        {"<REPORT>", false},
        {"", false},
    };
    // The declaration must give Shift_JIS in any case or CP932, with either quote style. Comments,
    // processing instructions and whitespace may come before the root, which must be exactly
    // REPORT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(TIntermediateFileTarget::LooksLikeIntermediateFile(c.head), c.earlier);
    }
}

TEST(IntermediateFileTarget, AFileOfAnotherClientOrYearIsNamedBeforeItIsReplaced) {
    const TempDir dir;
    auto fileOf = [&](const char* name, const std::string& client, const char* from,
                      const char* to) {
        return dir.write(
            name, platform::utf8ToCp932("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
                                        "<REPORT><SYSTEM><GYOUMUPREFIX>ST14</GYOUMUPREFIX></SYSTEM>"
                                        "<BASIC><KOMONSAKINAME>" +
                                        client + "</KOMONSAKINAME><JIGYOUNENDOFROM>" + from +
                                        "</JIGYOUNENDOFROM><JIGYOUNENDOTO>" + to +
                                        "</JIGYOUNENDOTO></BASIC><DATA/></REPORT>\n"));
    };
    // The client name, then the start and end of the period as YYYYMMDD.
    const TIntermediateFileTarget::TOwner ours{"山田太郎", "20240101", "20241231"};
    const std::string other = fileOf("other.xml", "佐藤花子", "20240101", "20241231");
    const std::string lastYear = fileOf("last-year.xml", "山田太郎", "20230101", "20231231");
    const std::string same = fileOf("same.xml", "山田太郎", "20240101", "20241231");
    // The file carries the client's escaping twice.
    const std::string escaped = fileOf("escaped.xml", "A&amp;amp;B", "20240101", "20241231");
    // Has no BASIC node, so there is no owner to compare.
    const std::string noBasic = dir.write("no-basic.xml", kEarlierFile);
    // Not an intermediate file at all.
    const std::string letter = dir.write("letter.txt", "佐藤花子");
    struct Case {
        std::string path;
        std::string account;  // empty: replaced without a question
    } const cases[] = {
        {other,
         "指定されたファイルには、別の顧問先の中間ファイルがあります。\n\n"
         "  ファイルにある中間ファイル: 佐藤花子（2024/01/01～2024/12/31）\n"
         "  これから作成する中間ファイル: 山田太郎（2024/01/01～2024/12/31）\n"},
        {lastYear,
         "指定されたファイルには、別の年度の中間ファイルがあります。\n\n"
         "  ファイルにある中間ファイル: 山田太郎（2023/01/01～2023/12/31）\n"
         "  これから作成する中間ファイル: 山田太郎（2024/01/01～2024/12/31）\n"},
        {same, ""},
        {noBasic, ""},
        {letter, ""},
        {dir.file("missing.xml"), ""},
    };
    // A differing client or period yields a report of both owners, with dates as YYYY/MM/DD. The
    // same owner, a file without BASIC, a non-intermediate file and a missing file all give an
    // empty string.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TIntermediateFileTarget::OtherOwnersFile(c.path, ours), c.account);
    }
    // OwnerOf undoes both levels of escaping, so A&amp;amp;B comes back as A&B.
    const auto owner = TIntermediateFileTarget::OwnerOf(escaped);
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->ClientName, "A&B");
}

}  // namespace
}  // namespace rendo
