/*
 * Tests for TXmlSaveDoc, which builds an XML document and saves it as exact bytes. Element text
 * and attribute values are escaped by EscapeXmlText and then once more when written, so the file
 * holds the escaped form. "Shift_JIS" output uses code page 932, and characters XML forbids become
 * blanks. A failed save leaves the old file, and in streamed mode an element is written and
 * dropped from memory once its next sibling arrives. LibxmlBlocks swaps libxml2's allocation hooks
 * for counting ones, so a refused call can be checked for leftover blocks.
 */
#include <gtest/gtest.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include "export/TXmlSaveDoc.h"
#include "platform/EncodingError.h"
#include "tests/support/TempDir.h"

using rendo::TXmlElement;
using rendo::TXmlSaveDoc;
using rendo::test::TempDir;

namespace {

// libxml2's allocations counted while an object of this class lives: the
// blocks it allocated less those it freed. Blocks allocated before are freed
// through the same malloc, so only differences count.
class LibxmlBlocks {
public:
    // Saves the hooks in use before installing the counting ones, so the destructor can put back
    // exactly what it found.
    LibxmlBlocks() {
        xmlMemGet(&m_free, &m_malloc, &m_realloc, &m_strdup);
        xmlMemSetup(&countedFree, &countedMalloc, &countedRealloc, &countedStrdup);
    }
    ~LibxmlBlocks() { xmlMemSetup(m_free, m_malloc, m_realloc, m_strdup); }
    // Copying is refused so that only one object holds the saved hooks and restores them.
    LibxmlBlocks(const LibxmlBlocks&) = delete;
    LibxmlBlocks& operator=(const LibxmlBlocks&) = delete;

    static long live() { return s_live; }

private:
    // Only a successful allocation counts; a null result holds no block.
    static void* countedMalloc(size_t size) {
        void* p = std::malloc(size);
        s_live += p != nullptr ? 1 : 0;
        return p;
    }
    // Only a realloc that acts as malloc adds a block: realloc(nullptr, 16) adds one, while
    // realloc(p, 32) on an existing block only moves it and leaves the count as it was.
    static void* countedRealloc(void* p, size_t size) {
        void* moved = std::realloc(p, size);
        s_live += p == nullptr && moved != nullptr ? 1 : 0;
        return moved;
    }
    // Freeing null removes nothing, matching free's no-op on null.
    static void countedFree(void* p) {
        s_live -= p != nullptr ? 1 : 0;
        std::free(p);
    }
    // The copy is one new block, counted like malloc.
    static char* countedStrdup(const char* text) {
        char* p = strdup(text);
        s_live += p != nullptr ? 1 : 0;
        return p;
    }

    // A single counter shared by the hooks, which are plain static functions with no object to
    // reach, since xmlMemSetup takes bare function pointers; it is never reset.
    inline static long s_live = 0;
    xmlFreeFunc m_free = nullptr;
    xmlMallocFunc m_malloc = nullptr;
    xmlReallocFunc m_realloc = nullptr;
    xmlStrdupFunc m_strdup = nullptr;
};

}  // namespace

// AddNode with a null parent adds under the document element, so SYSTEM, DATA and TAIL all become
// children of REPORT. An empty text is written self-closed, and the declaration ends in one
// newline with none after the document element.
TEST(XmlSaveDoc, WritesDoublyEscapedCodePage932BytesInOrder) {
    TempDir dir;
    // Arguments are version, encoding and standalone; an empty standalone leaves it out of the
    // declaration.
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    doc.SetRootNode("REPORT", "");
    TXmlElement system = doc.AddNode(nullptr, "SYSTEM");
    doc.AddTextNode(system, "NAME", "A&B");
    doc.AddTextNode(system, "LT", "a<b>c");
    doc.AddTextNode(system, "QUOTES", "\"x'");
    doc.AddTextNode(system, "KANJI", "髙橋表");
    doc.AddTextNode(system, "EMPTY", "");
    TXmlElement data = doc.AddNode(nullptr, "DATA");
    // The last two arguments are an attribute's name and value, written escaped twice like text.
    TXmlElement item = doc.AddNode(data, "SISAN", "Count", "12");
    doc.AddTextNode(item, "KANA", "ﾃﾞｰﾀ", "Note", "A&B");
    doc.AddNode(nullptr, "TAIL");
    doc.SaveToFile(dir.file("out.xml"));

    // 髙 is an IBM extension kanji (FB FC) and 表 has 0x5C as its second
    // byte: both must come out as code page 932, not as libxml2's Shift_JIS.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
        "<REPORT><SYSTEM>"
        "<NAME>A&amp;amp;B</NAME>"
        "<LT>a&amp;lt;b&amp;gt;c</LT>"
        "<QUOTES>&amp;quot;x&amp;apos;</QUOTES>"
        "<KANJI>\xFB\xFC\x8B\xB4\x95\x5C</KANJI>"
        "<EMPTY/>"
        "</SYSTEM>"
        "<DATA><SISAN Count=\"12\"><KANA "
        "Note=\"A&amp;amp;B\">\xC3\xDE\xB0\xC0</KANA></SISAN></DATA>"
        "<TAIL/>"
        "</REPORT>";
    EXPECT_EQ(dir.read("out.xml"), expected);
}

// "あ" is written as two code page 932 bytes under "Shift_JIS" and unchanged under "UTF-8".
TEST(XmlSaveDoc, DeclaresStandaloneOnlyWhenGiven) {
    struct Case {
        const char* what;
        const char* encoding;
        const char* standAlone;
        std::string expected;
    } cases[] = {
        {"the export's own declaration", "Shift_JIS", "",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<R><X>\x82\xA0</X></R>"},
        {"standalone given", "Shift_JIS", "yes",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\" "
         "standalone=\"yes\"?>\n<R><X>\x82\xA0</X></R>"},
        {"UTF-8 file", "UTF-8", "", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R><X>あ</X></R>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TXmlSaveDoc doc("1.0", c.encoding, c.standAlone);
        // SetRootNode returns the new element, so it can serve directly as a parent.
        doc.AddTextNode(doc.SetRootNode("R", ""), "X", "あ");
        doc.SaveToFile(dir.file("out.xml"));
        EXPECT_EQ(dir.read("out.xml"), c.expected);
    }
    // The encoding is checked at construction, so no document exists to build on.
    EXPECT_THROW(TXmlSaveDoc("1.0", "EUC-JP", ""), std::invalid_argument);
}

// Ampersand goes first so the & of a produced "&lt;" is not escaped again; "<&>" gives
// "&lt;&amp;&gt;", while an existing "&lt;" becomes "&amp;lt;". Non-ASCII text, digits and the
// empty string pass unchanged.
TEST(XmlSaveDoc, EscapesTheFiveCharactersAmpersandFirst) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"A&B", "A&amp;B"},   {"<&>", "&lt;&amp;&gt;"},           {"\"'", "&quot;&apos;"},
        {"&lt;", "&amp;lt;"}, {"髙橋 ﾃﾞｰﾀ 123", "髙橋 ﾃﾞｰﾀ 123"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TXmlSaveDoc::EscapeXmlText(c.text), c.expected);
    }
}

TEST(XmlSaveDoc, FailedSaveLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.write("out.xml", "old content");

    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    // AddTextNode takes the emoji; the missing code page 932 character is found only when saving.
    doc.AddTextNode(doc.SetRootNode("REPORT", ""), "NAME", "no emoji in code page 932 😀");
    EXPECT_THROW(doc.SaveToFile(path), rendo::platform::EncodingError);
    EXPECT_EQ(dir.read("out.xml"), "old content");

    TXmlSaveDoc good("1.0", "Shift_JIS", "");
    good.SetRootNode("REPORT", "");
    // The folder "missing" does not exist, so the write fails with system_error, and the count
    // below shows it is not created.
    EXPECT_THROW(good.SaveToFile(dir.file("missing/out.xml")), std::system_error);
    good.SaveToFile(path);
    // A document element without children is written self-closed.
    EXPECT_EQ(dir.read("out.xml"), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<REPORT/>");
    // No temporary file is left beside the target.
    int files = 0;
    // Counts every entry: only out.xml may remain after two failed saves and one good one.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// Names must be XML names: they may not start with a digit, '-' or '.', nor hold a blank, '/' or
// '='. An underscore start, later '-', '.' and digits, and non-ASCII names are accepted. Malformed
// UTF-8 is refused when the text is added, not at save.
TEST(XmlSaveDoc, RefusesWhatWouldNotBeXml) {
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    // A null parent means the document element, which does not exist yet.
    EXPECT_THROW(doc.AddNode(nullptr, "DATA"), std::logic_error) << "no document element yet";
    TXmlElement root = doc.SetRootNode("REPORT", "");
    EXPECT_THROW(doc.AddNode(root, "A&B"), std::runtime_error) << "escaped name is no XML name";
    EXPECT_THROW(doc.AddNode(root, ""), std::runtime_error);
    EXPECT_THROW(doc.AddNode(root, "SISAN", "1st", "x"), std::runtime_error);
    for (const char* name : {"-A", ".A", "A B", "A/B", "A=B"}) {
        EXPECT_THROW(doc.AddNode(root, name), std::runtime_error) << name;
    }
    EXPECT_NO_THROW(doc.AddNode(root, "_a-Z.9", "資産", "x")) << "plain and non-ASCII names";
    // Unlike AddNode, AddTextNode takes no null parent even once the document element exists.
    EXPECT_THROW(doc.AddTextNode(nullptr, "NAME", "x"), std::logic_error);
    EXPECT_THROW(doc.AddTextNode(root, "NAME", "\xC3"), std::runtime_error) << "broken UTF-8";
    EXPECT_THROW(doc.AddTextNode(root, "NAME", "\xC0\xAF"), std::runtime_error)
        << "overlong form of '/'";
    EXPECT_THROW(doc.AddTextNode(root, "NAME", "\xE0\x80\xAF"), std::runtime_error)
        << "three-byte overlong form of '/'";
    EXPECT_THROW(doc.AddTextNode(root, "NAME", "\xED\xA0\x80"), std::runtime_error)
        << "a surrogate";
    EXPECT_THROW(doc.AddTextNode(root, "NAME", "\xF4\x90\x80\x80"), std::runtime_error)
        << "above U+10FFFF";
}

// Each character below 0x20 other than tab, newline and carriage return becomes one blank, as do
// U+FFFE and U+FFFF, in text and attributes alike. 0x7F is kept, and a carriage return is written
// as a character reference.
TEST(XmlSaveDoc, CharactersThatXmlDoesNotAllowBecomeBlanks) {
    TempDir dir;
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    doc.SetRootNode("REPORT", "");
    TXmlElement data = doc.AddNode(nullptr, "DATA", "Note", "a\x01z");
    doc.AddTextNode(data, "ESC", "\x1B[31m赤\x1B[0m");
    // The explicit length 6 keeps the leading NUL, which would end a C string; the six bytes give
    // five blanks and 0x7F.
    doc.AddTextNode(data, "CONTROLS", std::string("\x00\x08\x0B\x0C\x1F\x7F", 6));
    doc.AddTextNode(data, "KEPT", "tab\tline\nreturn\r");
    doc.AddTextNode(data, "NONCHARACTERS", "x\xEF\xBF\xBEy\xEF\xBF\xBFz");
    doc.SaveToFile(dir.file("out.xml"));
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
        "<REPORT><DATA Note=\"a z\">"
        "<ESC> [31m\x90\xD4 [0m</ESC>"
        "<CONTROLS>     \x7F</CONTROLS>"
        "<KEPT>tab\tline\nreturn&#13;</KEPT>"
        "<NONCHARACTERS>x y z</NONCHARACTERS>"
        "</DATA></REPORT>";
    EXPECT_EQ(dir.read("out.xml"), expected);
}

// Unbalanced tags, a forbidden control character, an undefined entity, two document elements and
// empty text are each refused with runtime_error.
TEST(XmlSaveDoc, ADocumentThatTheParserRejectsIsNeverWritten) {
    EXPECT_NO_THROW(TXmlSaveDoc::CheckWellFormed("<?xml version=\"1.0\"?>\n<R><X>&amp;</X></R>"));
    // Each literal is copied into a std::string, so the empty one is tested as an empty document.
    for (const std::string text :
         {"<R><X></R>", "<R>\x1B</R>", "<R>&undefined;</R>", "<R/><R/>", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TXmlSaveDoc::CheckWellFormed(text), std::runtime_error);
    }
}

namespace {

// Documents of the shapes the exports write, and some they could: built once
// in memory and once streamed, they must give the same bytes.
void exportShape(TXmlSaveDoc& doc) {
    TXmlElement root = doc.SetRootNode("REPORT", "");
    TXmlElement system = doc.AddNode(root, "SYSTEM");
    doc.AddTextNode(system, "GYOUMUPREFIX", "ST14");
    doc.AddTextNode(system, "PROGRAMNAME", "髙橋&Co <財務>");
    // With a null parent, BASIC follows SYSTEM under REPORT.
    TXmlElement basic = doc.AddNode(nullptr, "BASIC");
    doc.AddTextNode(basic, "KOMONSAKINAME", "");
    TXmlElement data = doc.AddNode(nullptr, "DATA");
    for (int i = 1; i <= 3; ++i) {
        TXmlElement sisan = doc.AddNode(data, "SISAN", "Count", std::to_string(i));
        doc.AddTextNode(sisan, "SISANMEI", "表計算\"ソフト\" " + std::to_string(i));
        doc.AddTextNode(sisan, "SUURYO", "  1.00");
        doc.AddTextNode(sisan, "TEKIYOU_GEDAN", "");
    }
}

void forbiddenShape(TXmlSaveDoc& doc) {
    // The second SISAN comes after one that has children, so the streamed writer must close the
    // first before opening it.
    TXmlElement data = doc.AddNode(doc.SetRootNode("REPORT", ""), "DATA", "Note", "a\x01z");
    TXmlElement item = doc.AddNode(data, "SISAN");
    doc.AddTextNode(item, "ESC", "\x1B[31m赤\x1B[0m");
    doc.AddTextNode(item, "KEPT", "tab\tline\nreturn\r");
    doc.AddNode(data, "SISAN");
}

void nestedShape(TXmlSaveDoc& doc) {
    // The second argument gives the document element a namespace. AFTER follows C inside B, and
    // EMPTY follows B inside A, so each container must be closed before its next sibling is
    // written.
    TXmlElement root = doc.SetRootNode("R", "urn:rendo:test");
    doc.AddTextNode(root, "HEAD", "a'b", "Note", "x\"y&z<");
    TXmlElement a = doc.AddNode(root, "A", "n", "1");
    TXmlElement b = doc.AddNode(a, "B");
    doc.AddTextNode(b, "LEAF", "1");
    TXmlElement c = doc.AddNode(b, "C");
    doc.AddTextNode(c, "LEAF", "2");
    doc.AddTextNode(b, "AFTER", "3");
    doc.AddNode(a, "EMPTY");
    TXmlElement d = doc.AddNode(a, "D");
    doc.AddTextNode(d, "LEAF", "ﾃﾞｰﾀ");
    doc.AddTextNode(root, "TAIL", "");
}

}  // namespace

// StreamTo must come before SetRootNode; the same build then must give the bytes of a whole save.
TEST(XmlSaveDoc, AStreamedDocumentHasTheBytesOfTheWholeOne) {
    struct Case {
        const char* what;
        const char* encoding;
        void (*build)(TXmlSaveDoc&);
    } cases[] = {
        {"a document element alone", "Shift_JIS",
         [](TXmlSaveDoc& doc) { doc.SetRootNode("R", ""); }},
        {"characters that XML does not allow", "Shift_JIS", forbiddenShape},
        {"the export's shape", "Shift_JIS", exportShape},
        {"the export's shape in UTF-8", "UTF-8", exportShape},
        {"namespace, attributes, nesting, elements after containers", "Shift_JIS", nestedShape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TXmlSaveDoc whole("1.0", c.encoding, "");
        c.build(whole);
        whole.SaveToFile(dir.file("whole.xml"));

        TXmlSaveDoc streamed("1.0", c.encoding, "");
        streamed.StreamTo(dir.file("streamed.xml"));
        c.build(streamed);
        // Streamed elements reach the target only when SaveToFile completes the file.
        EXPECT_FALSE(std::filesystem::exists(dir.file("streamed.xml"))) << "only when complete";
        streamed.SaveToFile(dir.file("streamed.xml"));
        EXPECT_EQ(dir.read("streamed.xml"), dir.read("whole.xml"));
    }
}

TEST(XmlSaveDoc, AStreamedElementLeavesMemoryOnceWritten) {
    TempDir dir;
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    doc.StreamTo(dir.file("out.xml"));
    TXmlElement root = doc.SetRootNode("REPORT", "");
    TXmlElement data = doc.AddNode(root, "DATA");
    TXmlElement first = doc.AddNode(data, "SISAN", "Count", "1");
    doc.AddTextNode(first, "SISANMEI", "机");
    // Adding the second SISAN writes the first one out and drops it, so its handle can no longer
    // take children.
    TXmlElement second = doc.AddNode(data, "SISAN", "Count", "2");
    EXPECT_THROW(doc.AddTextNode(first, "SISANMEI", "椅子"), std::logic_error)
        << "the first item is written and gone";
    doc.AddTextNode(second, "SISANMEI", "椅子");
    EXPECT_THROW(doc.SetRootNode("OTHER", ""), std::logic_error);
    // A streamed document can be saved only to the path given to StreamTo.
    EXPECT_THROW(doc.SaveToFile(dir.file("elsewhere.xml")), std::logic_error);
    doc.SaveToFile(dir.file("out.xml"));
    EXPECT_EQ(dir.read("out.xml"),
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<REPORT><DATA>"
              "<SISAN Count=\"1\"><SISANMEI>\x8A\xF7</SISANMEI></SISAN>"
              "<SISAN Count=\"2\"><SISANMEI>\x88\xD6\x8E\x71</SISANMEI></SISAN></DATA></REPORT>");
    EXPECT_THROW(doc.AddNode(root, "MORE"), std::logic_error) << "the file is complete";

    TXmlSaveDoc late("1.0", "Shift_JIS", "");
    late.SetRootNode("REPORT", "");
    // StreamTo is refused once a document element exists.
    EXPECT_THROW(late.StreamTo(dir.file("late.xml")), std::logic_error) << "only from the start";
}

TEST(XmlSaveDoc, AStreamThatFailsOrIsDroppedLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.write("out.xml", "old content");
    {
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        doc.StreamTo(path);
        TXmlElement data = doc.AddNode(doc.SetRootNode("REPORT", ""), "DATA");
        TXmlElement first = doc.AddNode(data, "SISAN");
        // The emoji is accepted here because text is converted only when its element is written.
        doc.AddTextNode(first, "SISANMEI", "no emoji in code page 932 😀");
        EXPECT_THROW(doc.AddNode(data, "SISAN"), rendo::platform::EncodingError)
            << "the first item is written when the second comes";
        // After a failed write every further addition is refused.
        EXPECT_THROW(doc.AddNode(data, "SISAN"), std::logic_error) << "nothing more after that";
    }
    {
        TXmlSaveDoc dropped("1.0", "Shift_JIS", "");
        dropped.StreamTo(path);
        dropped.AddTextNode(dropped.SetRootNode("REPORT", ""), "NAME", "x");
    }
    // Neither the failed stream nor the one destroyed without SaveToFile touched the target.
    EXPECT_EQ(dir.read("out.xml"), "old content");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left beside the target";
}

// blocks is declared first, so the counting hooks stay in place until the documents and their
// nodes are gone; blocks allocated under the counting hooks are then freed through them too.
TEST(XmlSaveDoc, AnElementAStreamRefusesKeepsNoMemory) {
    // A ledger streamed to a full disk refuses every element after the
    // failure: each must leave memory as it came.
    const LibxmlBlocks blocks;
    // Only the difference counts, since blocks allocated before the call stay live; any exception
    // type is accepted.
    const auto keepsNothing = [](const char* what, const std::function<void()>& refused) {
        SCOPED_TRACE(what);
        const long before = LibxmlBlocks::live();
        EXPECT_ANY_THROW(refused());
        EXPECT_EQ(LibxmlBlocks::live() - before, 0) << "blocks kept by libxml2";
    };
    TempDir dir;

    TXmlSaveDoc broken("1.0", "Shift_JIS", "");
    broken.StreamTo(dir.file("broken.xml"));
    TXmlElement data = broken.AddNode(broken.SetRootNode("REPORT", ""), "DATA");
    broken.AddTextNode(broken.AddNode(data, "SISAN"), "SISANMEI", "😀");
    EXPECT_THROW(broken.AddNode(data, "SISAN"), rendo::platform::EncodingError);
    // An element with an attribute refused after the failure must leave no node or attribute
    // behind.
    keepsNothing("after a failed write", [&] { broken.AddNode(data, "SISAN", "Count", "2"); });
    keepsNothing("a second document element", [&] { broken.SetRootNode("OTHER", "urn:x"); });

    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    doc.StreamTo(dir.file("out.xml"));
    TXmlElement root = doc.SetRootNode("REPORT", "");
    TXmlElement first = doc.AddNode(root, "SISAN");
    doc.AddTextNode(first, "SISANMEI", "机");
    // This sibling writes out the first SISAN, so first no longer accepts children.
    doc.AddNode(root, "SISAN");
    keepsNothing("into an element written", [&] { doc.AddTextNode(first, "SISANMEI", "椅子"); });
    keepsNothing("a second document element", [&] { doc.SetRootNode("OTHER", ""); });
    doc.SaveToFile(dir.file("out.xml"));
    // The file is complete, so this addition is refused and must keep no memory.
    keepsNothing("after the file is complete", [&] { doc.AddNode(root, "MORE"); });
}
