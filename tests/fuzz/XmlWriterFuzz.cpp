// A property of the XML writer: what it writes, in UTF-8 or in code page 932,
// the XML parser reads back as the elements, attributes and texts it was
// given (in the escaped form that the tax-return program reads), streamed or
// whole, byte for byte the same; a text it cannot write is refused, never
// written wrong, and a text that it can write is never refused.
#include <fuzzer/FuzzedDataProvider.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "export/TXmlSaveDoc.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/EncodingError.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

using rendo::TXmlSaveDoc;
using rendo::fuzz::fail;

struct Leaf {
    std::string name, text, attrName, attrValue;
};
struct Branch {
    std::string name, attrName, attrValue;
    std::vector<Leaf> leaves;
};

// A well-formed UTF-8 text: no stray or overlong sequence, no surrogate,
// nothing above U+10FFFF.
bool wellFormedUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80         ? 1
                             : (c >> 5) == 6  ? 2
                             : (c >> 4) == 14 ? 3
                             : (c >> 3) == 30 ? 4
                                              : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// An element or attribute name of the kind the export uses.
std::string name(FuzzedDataProvider& input) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    std::string text(1, kLetters[input.ConsumeIntegralInRange<int>(0, 26)]);
    const int more = input.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < more; ++i) {
        text += "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789"[input.ConsumeIntegralInRange<int>(0, 36)];
    }
    return text;
}

struct Document {
    bool cp932 = false;
    std::vector<Branch> branches;
};

Document make(FuzzedDataProvider& input) {
    Document d;
    d.cp932 = input.ConsumeBool();
    const int branches = input.ConsumeIntegralInRange<int>(0, 4);
    for (int b = 0; b < branches; ++b) {
        Branch branch{name(input), "", "", {}};
        if (input.ConsumeBool()) {
            branch.attrName = name(input);
            branch.attrValue = input.ConsumeRandomLengthString(30);
        }
        const int leaves = input.ConsumeIntegralInRange<int>(0, 4);
        for (int l = 0; l < leaves; ++l) {
            Leaf leaf{name(input), input.ConsumeRandomLengthString(60), "", ""};
            if (input.ConsumeBool()) {
                leaf.attrName = name(input);
                leaf.attrValue = input.ConsumeRandomLengthString(30);
            }
            branch.leaves.push_back(leaf);
        }
        d.branches.push_back(branch);
    }
    return d;
}

// Writes the document whole or streamed; false when the writer refused it.
bool write(const Document& d, const std::string& path, bool streamed) {
    try {
        TXmlSaveDoc doc("1.0", d.cp932 ? "Shift_JIS" : "UTF-8", "");
        if (streamed) {
            doc.StreamTo(path);
        }
        doc.SetRootNode("DATA", "");
        for (const Branch& b : d.branches) {
            const rendo::TXmlElement element =
                doc.AddNode(nullptr, b.name, b.attrName, b.attrValue);
            for (const Leaf& l : b.leaves) {
                doc.AddTextNode(element, l.name, l.text, l.attrName, l.attrValue);
            }
        }
        doc.SaveToFile(path);
        return true;
    } catch (const rendo::platform::EncodingError&) {
    } catch (const std::system_error&) {
        fail("the file could not be written");
    } catch (const std::runtime_error&) {
    }
    return false;
}

// What the parser must read for a text given to the writer.
std::string expected(const Document& d, const std::string& text) {
    const std::string escaped =
        TXmlSaveDoc::EscapeXmlText(TXmlSaveDoc::WithoutForbiddenCharacters(text));
    return d.cp932 ? rendo::platform::cp932ToUtf8(rendo::platform::utf8ToCp932(escaped)) : escaped;
}

bool writable(const Document& d, const std::string& text) {
    if (!wellFormedUtf8(text)) {
        return false;
    }
    if (d.cp932) {
        try {
            (void)rendo::platform::utf8ToCp932(TXmlSaveDoc::WithoutForbiddenCharacters(text));
        } catch (const rendo::platform::EncodingError&) {
            return false;
        }
    }
    return true;
}

std::string content(xmlNode* node) {
    xmlChar* text = xmlNodeGetContent(node);
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return out;
}

void check(xmlNode* element, const std::string& name, const std::string& attrName,
           const std::string& attrValue) {
    if (element == nullptr || element->type != XML_ELEMENT_NODE ||
        reinterpret_cast<const char*>(element->name) != name) {
        fail("element " + name + " not read back");
    }
    if (!attrName.empty()) {
        xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(attrName.c_str()));
        const std::string read = value ? reinterpret_cast<const char*>(value) : "\x01missing";
        xmlFree(value);
        if (read !=
            TXmlSaveDoc::EscapeXmlText(TXmlSaveDoc::WithoutForbiddenCharacters(attrValue))) {
            fail("attribute " + attrName + " of " + name + " reads [" + read + "] for [" +
                 attrValue + "]");
        }
    }
}

xmlNode* nextElement(xmlNode* node) {
    while (node != nullptr && node->type != XML_ELEMENT_NODE) {
        node = node->next;
    }
    return node;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const Document d = make(input);
    // An attribute value goes into the file with character references for
    // what code page 932 lacks: only the texts decide whether it can be written.
    bool canWrite = true;
    for (const Branch& b : d.branches) {
        canWrite = canWrite && wellFormedUtf8(b.attrValue);
        for (const Leaf& l : b.leaves) {
            canWrite = canWrite && writable(d, l.text) && wellFormedUtf8(l.attrValue);
        }
    }
    const auto& folder = rendo::fuzz::FuzzFolder::Instance();
    const std::string whole = folder.file("whole.xml");
    const std::string streamed = folder.file("streamed.xml");
    std::remove(whole.c_str());
    std::remove(streamed.c_str());
    const bool wroteWhole = write(d, whole, false);
    const bool wroteStreamed = write(d, streamed, true);
    if (wroteWhole != canWrite || wroteStreamed != canWrite) {
        fail(std::string("a document was ") + (canWrite ? "refused" : "written") +
             (wroteWhole != canWrite ? " whole" : " streamed"));
    }
    if (!canWrite) {
        return 0;
    }
    if (rendo::platform::readFileBytes(whole) != rendo::platform::readFileBytes(streamed)) {
        fail("the streamed file differs from the whole one");
    }

    // The tax-return program reads "Shift_JIS" as code page 932 (libxml2 on
    // its own would take the narrower Shift_JIS of iconv).
    xmlDoc* doc = xmlReadFile(whole.c_str(), d.cp932 ? "CP932" : nullptr, XML_PARSE_NONET);
    if (doc == nullptr) {
        fail("the file written does not parse");
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    check(root, "DATA", "", "");
    xmlNode* branch = nextElement(root->children);
    for (const Branch& b : d.branches) {
        check(branch, b.name, b.attrName, b.attrValue);
        xmlNode* leaf = nextElement(branch->children);
        for (const Leaf& l : b.leaves) {
            check(leaf, l.name, l.attrName, l.attrValue);
            if (content(leaf) != expected(d, l.text)) {
                fail("text of " + l.name + " reads [" + content(leaf) + "] for [" + l.text + "]");
            }
            leaf = nextElement(leaf->next);
        }
        if (leaf != nullptr) {
            fail("an element more than was written under " + b.name);
        }
        branch = nextElement(branch->next);
    }
    if (branch != nullptr) {
        fail("an element more than was written");
    }
    xmlFreeDoc(doc);
    return 0;
}
