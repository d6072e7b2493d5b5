#include "export/TXmlSaveDoc.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlstring.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/StringUtil.h"

namespace rendo {

namespace {

const xmlChar* xml(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// The names under which the tax-return program and the XML world know code
// page 932. libxml2's own Shift_JIS encoder is not used: it differs from code
// page 932 on 0x5C and has no IBM extension kanji such as 髙.
bool isCp932Name(std::string_view encoding) {
    static constexpr std::array<std::string_view, 7> kNames{
        "Shift_JIS", "Shift-JIS", "SJIS", "CP932", "Windows-31J", "MS_Kanji", "x-sjis"};
    for (std::string_view name : kNames) {
        if (platform::equalsIgnoreCase(encoding, name)) {
            return true;
        }
    }
    return false;
}

// A name as the document model must hold it: escaped like every other text,
// then checked, because libxml2 itself accepts any string as a name and would
// write a file that no XML reader opens.
std::string checkedName(std::string_view name, const char* what) {
    std::string escaped = TXmlSaveDoc::EscapeXmlText(name);
    if (escaped.empty() || xmlValidateName(xml(escaped), 0) != 0) {
        throw std::runtime_error(std::string("invalid XML ") + what + " name: " + escaped);
    }
    return escaped;
}

std::string checkedText(std::string_view text) {
    std::string escaped = TXmlSaveDoc::EscapeXmlText(text);
    if (!platform::isValidUtf8(escaped)) {
        throw std::runtime_error("text is not UTF-8: " + escaped);
    }
    return TXmlSaveDoc::WithoutForbiddenCharacters(escaped);
}

template <typename T>
T* checkedAlloc(T* p) {
    if (p == nullptr) {
        throw std::runtime_error("the XML document model is out of memory");
    }
    return p;
}

}  // namespace

TXmlSaveDoc::TXmlSaveDoc(std::string_view version, std::string_view encoding,
                         std::string_view standAlone)
    : m_version(version), m_encoding(encoding), m_standAlone(standAlone) {
    if (isCp932Name(encoding)) {
        m_cp932 = true;
    } else if (platform::equalsIgnoreCase(encoding, "UTF-8")) {
        m_cp932 = false;
    } else {
        throw std::invalid_argument("cannot write XML in the encoding " + m_encoding);
    }
    xmlInitParser();
    m_document = checkedAlloc(xmlNewDoc(xml(m_version)));
}

TXmlSaveDoc::~TXmlSaveDoc() {
    xmlFreeDoc(m_document);
}

std::string TXmlSaveDoc::EscapeXmlText(std::string_view text) {
    std::string out = platform::replaceAll(text, "&", "&amp;");
    out = platform::replaceAll(out, "<", "&lt;");
    out = platform::replaceAll(out, ">", "&gt;");
    out = platform::replaceAll(out, "\"", "&quot;");
    return platform::replaceAll(out, "'", "&apos;");
}

std::string TXmlSaveDoc::WithoutForbiddenCharacters(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            text[i] = ' ';
        } else if (byte == 0xEF && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            // U+FFFE and U+FFFF, three bytes, become one blank.
            text.replace(i, 3, " ");
        }
    }
    return text;
}

void TXmlSaveDoc::CheckWellFormed(std::string_view utf8Text) {
    // The encoding is given, so that the declaration (which names the file's
    // own encoding) does not apply to these UTF-8 bytes.
    xmlDocPtr parsed = xmlReadMemory(
        utf8Text.data(), static_cast<int>(utf8Text.size()), "intermediate.xml", "UTF-8",
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (parsed == nullptr) {
        const xmlError* error = xmlGetLastError();
        throw std::runtime_error(std::string("the XML document is not well-formed: ") +
                                 (error && error->message ? error->message : "unknown error"));
    }
    xmlFreeDoc(parsed);
}

TXmlElement TXmlSaveDoc::SetRootNode(std::string_view name, std::string_view namespaceUri) {
    const std::string elementName = checkedName(name, "element");
    xmlNodePtr root = checkedAlloc(xmlNewDocNode(m_document, nullptr, xml(elementName), nullptr));
    if (!namespaceUri.empty()) {
        const std::string uri = checkedText(namespaceUri);
        xmlNsPtr ns = xmlNewNs(root, xml(uri), nullptr);
        if (ns == nullptr) {
            xmlFreeNode(root);
            throw std::runtime_error("cannot declare the XML namespace " + uri);
        }
        xmlSetNs(root, ns);
    }
    xmlNodePtr old = xmlDocSetRootElement(m_document, root);
    if (old != nullptr) {
        xmlFreeNode(old);
    }
    return root;
}

TXmlElement TXmlSaveDoc::newElement(TXmlElement parent, std::string_view name,
                                    std::string_view attrName, std::string_view attrValue) {
    const std::string elementName = checkedName(name, "element");
    std::string attributeName;
    std::string attributeValue;
    if (!attrName.empty()) {
        attributeName = checkedName(attrName, "attribute");
        attributeValue = checkedText(attrValue);
    }
    xmlNodePtr element =
        checkedAlloc(xmlNewDocNode(m_document, nullptr, xml(elementName), nullptr));
    // xmlNewProp stores the value as plain character data (xmlNewDocProp
    // would parse entity references in it and undo the escaping).
    if (!attributeName.empty() &&
        xmlNewProp(element, xml(attributeName), xml(attributeValue)) == nullptr) {
        xmlFreeNode(element);
        throw std::runtime_error("cannot set the XML attribute " + attributeName);
    }
    if (xmlAddChild(parent, element) == nullptr) {
        xmlFreeNode(element);
        throw std::runtime_error("cannot append the XML element " + elementName);
    }
    return element;
}

TXmlElement TXmlSaveDoc::AddNode(TXmlElement parent, std::string_view name,
                                 std::string_view attrName, std::string_view attrValue) {
    if (parent == nullptr) {
        parent = xmlDocGetRootElement(m_document);
        if (parent == nullptr) {
            throw std::logic_error("an XML element was added before the document element");
        }
    }
    return newElement(parent, name, attrName, attrValue);
}

void TXmlSaveDoc::AddTextNode(TXmlElement parent, std::string_view name, std::string_view text,
                              std::string_view attrName, std::string_view attrValue) {
    if (parent == nullptr) {
        throw std::logic_error("a text element needs a parent element");
    }
    const std::string content = checkedText(text);
    xmlNodePtr element = newElement(parent, name, attrName, attrValue);
    // Added as character data, not parsed: the serialiser escapes the
    // entities of EscapeXmlText a second time.
    xmlNodeAddContentLen(element, xml(content), static_cast<int>(content.size()));
}

std::string TXmlSaveDoc::serialise() const {
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(checkedAlloc(xmlBufferCreate()),
                                                                &xmlBufferFree);
    // The buffer doubles when it fills. By default it grows by the size of
    // each write, which copies the whole text again and again: the file of a
    // ledger of a hundred thousand assets took longer to save than to compute.
    xmlBufferSetAllocationScheme(buffer.get(), XML_BUFFER_ALLOC_DOUBLEIT);
    // The elements go out as UTF-8 without a declaration; the declaration
    // names the file's own encoding, and the conversion to code page 932 is
    // done by the platform's converter.
    xmlSaveCtxtPtr context = checkedAlloc(xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL));
    bool failed = false;
    if (xmlNodePtr root = xmlDocGetRootElement(m_document)) {
        failed = xmlSaveTree(context, root) < 0;
    }
    if (xmlSaveClose(context) < 0 || failed) {
        throw std::runtime_error("cannot serialise the XML document");
    }
    std::string text = "<?xml version=\"" + m_version + "\" encoding=\"" + m_encoding + "\"";
    if (!m_standAlone.empty()) {
        text += " standalone=\"" + m_standAlone + "\"";
    }
    text += "?>\n";
    text.append(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                static_cast<size_t>(xmlBufferLength(buffer.get())));
    return text;
}

void TXmlSaveDoc::SaveToFile(const std::string& fileName) const {
    const std::string text = serialise();
    CheckWellFormed(text);
    platform::writeFileAtomically(fileName, m_cp932 ? platform::utf8ToCp932(text) : text);
}

}  // namespace rendo
