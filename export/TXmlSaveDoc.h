#pragma once

#include <memory>
#include <string>
#include <string_view>

// The document object model underneath is libxml2; callers only hold its
// element handles and never see its headers.
struct _xmlDoc;
struct _xmlNode;

namespace rendo {

// An element of the intermediate file, as the writer hands it out. It belongs
// to the writer's document and lives as long as the writer.
using TXmlElement = _xmlNode*;

// Builds one XML document and writes it to a file. The export classes never
// write text themselves: they add elements through this writer, and the
// wizard saves it once everything is in place. The whole document is held in
// memory and written in one step, or (StreamTo) written while it is built, so
// that a ledger of any size is written in little memory.
//
// Texts are UTF-8 here; the file is written in code page 932 under a
// declaration that names the encoding given to the constructor. Every name,
// text and attribute is escaped by EscapeXmlText before it goes into the
// document, and the serialiser escapes it once more, so "A&B" reaches the file
// as "A&amp;amp;B": the tax-return program reads the file in that doubled form.
//
// Failures of the document model or of the file are std::runtime_error (or
// the platform's EncodingError and std::system_error), never the export's own
// error type: they are not something the user can put right in the data.
class TXmlSaveDoc {
public:
    // Only "Shift_JIS" (and the other names of code page 932) and "UTF-8" can
    // be written; any other encoding throws std::invalid_argument. Standalone
    // is declared only when `standAlone` is not empty.
    TXmlSaveDoc(std::string_view version, std::string_view encoding, std::string_view standAlone);
    ~TXmlSaveDoc();
    TXmlSaveDoc(const TXmlSaveDoc&) = delete;
    TXmlSaveDoc& operator=(const TXmlSaveDoc&) = delete;

    // Writes the whole document to `fileName` through a temporary file and a
    // rename: a failure leaves the old file, or none. The document is read
    // back by the XML parser first; one it would reject is never written. The
    // document stays as it is, so a second save writes the same bytes again.
    // A streamed document is completed and put in place instead (once, under
    // the name given to StreamTo).
    void SaveToFile(const std::string& fileName);

    // Writes the document to a temporary file beside `fileName` while it is
    // built: an element that can no longer change (an element has been added
    // after it) goes to the file with its content and leaves memory. The
    // bytes are the same as SaveToFile writes for the whole document, and
    // each piece is read back by the XML parser before it is written. Called
    // before SetRootNode; elements are then added only to the last element
    // added or to one of its ancestors (the order of the file), anything else
    // being std::logic_error. A writer that goes away before SaveToFile leaves
    // the old file, or none. Failures of the file, of the check or of the
    // conversion to code page 932 surface in the call that writes, as
    // std::system_error, std::runtime_error and the platform's EncodingError.
    void StreamTo(const std::string& fileName);

    // "&", "<", ">", '"' and "'" as entities, the ampersand first so that the
    // entities made for the others are not escaped again.
    static std::string EscapeXmlText(std::string_view text);

    // Every character that XML 1.0 does not allow in a document (the control
    // characters other than tab, line feed and carriage return, U+FFFE and
    // U+FFFF) becomes a blank, so that a remark holding an escape character
    // never makes the file unreadable. Every text passes through this.
    static std::string WithoutForbiddenCharacters(std::string text);
    // Throws std::runtime_error unless `utf8Text` is a well-formed XML
    // document; SaveToFile checks every document before it writes it.
    static void CheckWellFormed(std::string_view utf8Text);

    // Creates the document element (in `namespaceUri` when not empty).
    TXmlElement SetRootNode(std::string_view name, std::string_view namespaceUri);
    // Appends a container element as the last child of `parent`, or of the
    // document element when `parent` is null; the attribute is set when
    // `attrName` is not empty. Throws std::logic_error for a null parent
    // before SetRootNode.
    TXmlElement AddNode(TXmlElement parent, std::string_view name, std::string_view attrName = {},
                        std::string_view attrValue = {});
    // Appends a leaf element holding `text` (an empty text gives an empty
    // element) as the last child of `parent`, which must not be null.
    void AddTextNode(TXmlElement parent, std::string_view name, std::string_view text,
                     std::string_view attrName = {}, std::string_view attrValue = {});

private:
    class TStream;

    TXmlElement newElement(TXmlElement parent, std::string_view name, std::string_view attrName,
                           std::string_view attrValue);
    std::string declaration() const;
    std::string serialise() const;

    _xmlDoc* m_document = nullptr;
    std::unique_ptr<TStream> m_stream;
    std::string m_version;
    std::string m_encoding;
    std::string m_standAlone;
    bool m_cp932 = true;
};

}  // namespace rendo
