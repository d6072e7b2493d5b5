#include "export/TXmlSaveDoc.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/AtomicFileWriter.h"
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
    // The names of the files written are plain ASCII words: a letter or "_"
    // and then letters, digits, "_", "-" and ".". Such a name has nothing to
    // escape and is a valid name, so it is taken as it is; any other goes the
    // whole way.
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    const auto plain = [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    if (!name.empty() && letter(name.front()) && std::all_of(name.begin() + 1, name.end(), plain)) {
        return std::string(name);
    }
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
    return TXmlSaveDoc::WithoutForbiddenCharacters(std::move(escaped));
}

template <typename T>
T* checkedAlloc(T* p) {
    if (p == nullptr) {
        throw std::runtime_error("the XML document model is out of memory");
    }
    return p;
}

// An element made for the document but not yet in its tree: xmlFreeDoc
// does not reach it, so it is freed here until it is placed. A stream that
// refuses the element (closed, broken, full disk) must not cost its memory.
using LooseNode = std::unique_ptr<xmlNode, decltype(&xmlFreeNode)>;

LooseNode newLooseNode(xmlDocPtr document, const std::string& name) {
    return LooseNode(checkedAlloc(xmlNewDocNode(document, nullptr, xml(name), nullptr)),
                     &xmlFreeNode);
}

// libxml2's serialiser writing into a buffer that the caller empties: one
// element (with everything in it) at a time, as UTF-8 without a declaration.
class NodeSerialiser {
public:
    NodeSerialiser() : m_buffer(checkedAlloc(xmlBufferCreate()), &xmlBufferFree) {
        // The buffer doubles when it fills. By default it grows by the size of
        // each write, which copies the whole text again and again: the file of
        // a ledger of a hundred thousand assets took longer to save than to
        // compute.
        xmlBufferSetAllocationScheme(m_buffer.get(), XML_BUFFER_ALLOC_DOUBLEIT);
        // The declaration names the file's own encoding; the conversion to
        // code page 932 is done by the platform's converter.
        m_context = checkedAlloc(xmlSaveToBuffer(m_buffer.get(), "UTF-8", XML_SAVE_NO_DECL));
    }
    ~NodeSerialiser() {
        if (m_context != nullptr) {
            xmlSaveClose(m_context);
        }
    }
    NodeSerialiser(const NodeSerialiser&) = delete;
    NodeSerialiser& operator=(const NodeSerialiser&) = delete;

    // The text of `node` appended to what the buffer holds.
    void add(xmlNodePtr node) {
        if (xmlSaveTree(m_context, node) < 0 || xmlSaveFlush(m_context) < 0) {
            throw std::runtime_error("cannot serialise the XML document");
        }
    }
    std::string_view text() const {
        return {reinterpret_cast<const char*>(xmlBufferContent(m_buffer.get())),
                static_cast<size_t>(xmlBufferLength(m_buffer.get()))};
    }
    void clear() { xmlBufferEmpty(m_buffer.get()); }

private:
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> m_buffer;
    xmlSaveCtxtPtr m_context = nullptr;
};

// libxml2's parser that only reads: no callback builds a tree, so checking a
// piece costs its reading and not a document model made and freed again. One
// context serves every piece of a file.
class WellFormednessCheck {
public:
    WellFormednessCheck() : m_context(checkedAlloc(xmlNewParserCtxt()), &xmlFreeParserCtxt) {
        xmlSAXHandler bare{};
        bare.initialized = XML_SAX2_MAGIC;
        *m_context->sax = bare;
    }

    // A text with a declaration is read with the encoding given, so that
    // the declaration (which names the file's own encoding) does not apply to
    // these UTF-8 bytes. A piece of a streamed file has none and starts with
    // "<" and a name: the parser then takes it as UTF-8 itself and reads it
    // in place, where a converter named would copy every byte through iconv.
    void check(std::string_view utf8Text, bool declared = true) {
        // Without a tree the call returns no document: the context says how
        // it went.
        xmlCtxtReadMemory(
            m_context.get(), utf8Text.data(), static_cast<int>(utf8Text.size()), "intermediate.xml",
            declared ? "UTF-8" : nullptr,
            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
        // No input on the context: the text was never read (out of memory).
        if (m_context->inputNr == 0 || m_context->wellFormed == 0) {
            const xmlError& error = m_context->lastError;
            throw std::runtime_error(std::string("the XML document is not well-formed: ") +
                                     (error.message != nullptr ? error.message : "unknown error"));
        }
    }

private:
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> m_context;
};

}  // namespace

// The writing side of a streamed document. `m_open` is the path from the
// document element to the element added last: the only elements that can
// still change. An open element is "started" once its start tag is in the
// file; the elements before it in its parent are then written too. Every
// other element of the tree is complete and not yet written.
class TXmlSaveDoc::TStream {
public:
    TStream(const std::string& fileName, bool cp932) : m_file(fileName), m_cp932(cp932) {}

    const std::string& fileName() const { return m_file.path(); }

    // A failure leaves the tree and the file out of step: the document then
    // takes nothing more.
    void write(std::string_view utf8) {
        try {
            if (m_cp932) {
                m_file.write(platform::utf8ToCp932(utf8));
            } else {
                m_file.write(utf8);
            }
        } catch (...) {
            m_broken = true;
            throw;
        }
    }

    // What the parser would reject is never written.
    void check(std::string_view piece) {
        try {
            m_checker.check(piece, false);
        } catch (...) {
            m_broken = true;
            throw;
        }
    }

    void beforeRoot() {
        checkWritable();
        if (!m_open.empty()) {
            throw std::logic_error("a streamed XML document has one document element");
        }
    }

    // Before `parent` takes a child: the open elements below it are complete.
    void beforeAppend(xmlNodePtr parent) {
        checkWritable();
        const size_t at = indexOf(parent);
        while (m_open.size() > at + 1) {
            close(m_open.size() - 1);
        }
    }

    // After `element` became the last child of `parent` (or the document
    // element, `parent` null): an element with elements in it that went
    // before is written now, and leaves memory.
    void afterAppend(xmlNodePtr parent, xmlNodePtr element) {
        if (parent != nullptr) {
            const xmlNodePtr before = element->prev;
            if (before != nullptr && before->type == XML_ELEMENT_NODE &&
                xmlFirstElementChild(before) != nullptr) {
                const size_t at = indexOf(parent);
                start(at);
                writeChildren(parent, element);
            }
        }
        m_open.push_back(Open{element, false});
    }

    // Writes what is left and puts the file in place.
    void finish() {
        checkWritable();
        m_finished = true;
        while (m_open.size() > 1) {
            close(m_open.size() - 1);
        }
        if (m_open.empty()) {
            throw std::runtime_error("the XML document is not well-formed: it has no element");
        }
        const Open root = m_open.front();
        if (root.started) {
            writeChildren(root.node, nullptr);
            write(endTag(root.node));
        } else {
            m_serialiser.clear();
            m_serialiser.add(root.node);
            check(m_serialiser.text());
            write(m_serialiser.text());
        }
        m_open.clear();
        m_file.commit();
    }

private:
    struct Open {
        xmlNodePtr node;
        bool started;
    };

    void checkWritable() const {
        if (m_broken) {
            throw std::logic_error("the XML document could not be written and takes nothing more");
        }
        if (m_finished) {
            throw std::logic_error("the XML document has been written already");
        }
    }

    size_t indexOf(xmlNodePtr element) const {
        for (size_t i = m_open.size(); i-- > 0;) {
            if (m_open[i].node == element) {
                return i;
            }
        }
        throw std::logic_error(
            "an XML element that has been written or closed cannot take more content");
    }

    // The start tag of the open element at `at`, after its ancestors' and
    // the elements before it.
    void start(size_t at) {
        if (m_open[at].started) {
            return;
        }
        if (at > 0) {
            start(at - 1);
            writeChildren(m_open[at - 1].node, m_open[at].node);
        }
        write(startTag(m_open[at].node));
        m_open[at].started = true;
    }

    // The open element at `at` is complete: a started one is ended and let
    // go, any other stays in its parent until that is written.
    void close(size_t at) {
        const Open open = m_open[at];
        m_open.pop_back();
        if (open.started) {
            writeChildren(open.node, nullptr);
            write(endTag(open.node));
            xmlUnlinkNode(open.node);
            xmlFreeNode(open.node);
        }
    }

    // Writes and lets go the children of `parent` before `stop` (all, when
    // null): they are complete.
    void writeChildren(xmlNodePtr parent, xmlNodePtr stop) {
        m_serialiser.clear();
        xmlNodePtr child = parent->children;
        while (child != nullptr && child != stop) {
            const xmlNodePtr next = child->next;
            m_serialiser.add(child);
            xmlUnlinkNode(child);
            xmlFreeNode(child);
            child = next;
        }
        // The pieces are content of an element whose tags are written apart:
        // read back inside one.
        if (!m_serialiser.text().empty()) {
            check("<piece>" + std::string(m_serialiser.text()) + "</piece>");
        }
        write(m_serialiser.text());
        m_serialiser.clear();
    }

    // libxml2's own start tag: the element without its content comes out as
    // an empty element, "<NAME a="v"/>".
    std::string startTag(xmlNodePtr element) {
        std::unique_ptr<xmlNode, decltype(&xmlFreeNode)> bare(checkedAlloc(xmlCopyNode(element, 2)),
                                                              &xmlFreeNode);
        m_serialiser.clear();
        m_serialiser.add(bare.get());
        std::string tag(m_serialiser.text());
        m_serialiser.clear();
        check(tag);
        if (tag.size() < 3 || tag.compare(tag.size() - 2, 2, "/>") != 0) {
            throw std::runtime_error("cannot serialise the XML element " + tag);
        }
        tag.replace(tag.size() - 2, 2, ">");
        return tag;
    }

    static std::string endTag(xmlNodePtr element) {
        std::string tag = "</";
        if (element->ns != nullptr && element->ns->prefix != nullptr) {
            tag += reinterpret_cast<const char*>(element->ns->prefix);
            tag += ':';
        }
        tag += reinterpret_cast<const char*>(element->name);
        return tag + ">";
    }

    platform::AtomicFileWriter m_file;
    bool m_cp932;
    NodeSerialiser m_serialiser;
    WellFormednessCheck m_checker;
    std::vector<Open> m_open;
    bool m_finished = false;
    bool m_broken = false;
};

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
    m_stream.reset();  // an unfinished file is removed
    xmlFreeDoc(m_document);
}

std::string TXmlSaveDoc::EscapeXmlText(std::string_view text) {
    // One pass: no entity made here holds one of the five characters, so
    // this is the same as replacing them one after the other, ampersand first.
    // The text between them is appended a run at a time.
    std::string out;
    out.reserve(text.size());
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view entity;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&apos;";
                break;
            default:
                continue;
        }
        out.append(text.substr(run, i - run));
        out.append(entity);
        run = i + 1;
    }
    out.append(text.substr(run));
    return out;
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
    WellFormednessCheck().check(utf8Text);
}

TXmlElement TXmlSaveDoc::SetRootNode(std::string_view name, std::string_view namespaceUri) {
    const std::string elementName = checkedName(name, "element");
    LooseNode root = newLooseNode(m_document, elementName);
    if (!namespaceUri.empty()) {
        const std::string uri = checkedText(namespaceUri);
        xmlNsPtr ns = xmlNewNs(root.get(), xml(uri), nullptr);
        if (ns == nullptr) {
            throw std::runtime_error("cannot declare the XML namespace " + uri);
        }
        xmlSetNs(root.get(), ns);
    }
    if (m_stream) {
        m_stream->beforeRoot();
    }
    xmlNodePtr old = xmlDocSetRootElement(m_document, root.get());
    const xmlNodePtr placed = root.release();
    if (old != nullptr) {
        xmlFreeNode(old);
    }
    if (m_stream) {
        m_stream->afterAppend(nullptr, placed);
    }
    return placed;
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
    LooseNode loose = newLooseNode(m_document, elementName);
    // xmlNewProp stores the value as plain character data (xmlNewDocProp
    // would parse entity references in it and undo the escaping).
    if (!attributeName.empty() &&
        xmlNewProp(loose.get(), xml(attributeName), xml(attributeValue)) == nullptr) {
        throw std::runtime_error("cannot set the XML attribute " + attributeName);
    }
    if (m_stream) {
        m_stream->beforeAppend(parent);
    }
    if (xmlAddChild(parent, loose.get()) == nullptr) {
        throw std::runtime_error("cannot append the XML element " + elementName);
    }
    const xmlNodePtr element = loose.release();
    if (m_stream) {
        m_stream->afterAppend(parent, element);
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

std::string TXmlSaveDoc::declaration() const {
    std::string text = "<?xml version=\"" + m_version + "\" encoding=\"" + m_encoding + "\"";
    if (!m_standAlone.empty()) {
        text += " standalone=\"" + m_standAlone + "\"";
    }
    return text + "?>\n";
}

std::string TXmlSaveDoc::serialise() const {
    std::string text = declaration();
    if (xmlNodePtr root = xmlDocGetRootElement(m_document)) {
        NodeSerialiser serialiser;
        serialiser.add(root);
        text.append(serialiser.text());
    }
    return text;
}

void TXmlSaveDoc::SaveToFile(const std::string& fileName) {
    if (m_stream) {
        if (fileName != m_stream->fileName()) {
            throw std::logic_error("a streamed XML document is saved under the name it streams to");
        }
        m_stream->finish();
        return;
    }
    const std::string text = serialise();
    CheckWellFormed(text);
    platform::writeFileAtomically(fileName, m_cp932 ? platform::utf8ToCp932(text) : text);
}

void TXmlSaveDoc::StreamTo(const std::string& fileName) {
    if (m_stream || xmlDocGetRootElement(m_document) != nullptr) {
        throw std::logic_error("an XML document is streamed from its start, once");
    }
    m_stream = std::make_unique<TStream>(fileName, m_cp932);
    m_stream->write(declaration());
}

}  // namespace rendo
