/*
 * Reads the whole file once, converts it from code page 932 to UTF-8 and keeps it as a list of
 * lines plus the newline style it found; every read and write works only on that list. Each lookup
 * is a linear scan: findSection and findKey walk the lines, while sectionName and keyOf parse one
 * line each. Each edit calls changed(), which either saves at once or, inside update(), marks a
 * save pending for the outermost update to perform. save renders the lines, skips the disk when
 * the text matches the last saved text, and otherwise writes the code page 932 form atomically.
 */
#include "platform/IniFile.h"

#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/EncodingError.h"
#include "platform/IniError.h"
#include "platform/StringUtil.h"

namespace rendo::platform {

namespace {

// Why a file whose bytes are not code page 932 cannot be read: damaged, or
// not a settings file at all.
constexpr const char* kNotText =
    "Shift_JIS のテキストとして読めない内容があります (ファイルが壊れています)";

// The reason of a failed read or write in the system's words; the refusals
// of the file layer itself in ours.
std::string reasonOf(const std::system_error& e) {
    if (e.code() == std::errc::invalid_argument) {
        return "通常のファイルではありません";
    }
    if (e.code() == std::errc::file_too_large) {
        return "ファイルが大きすぎます";
    }
    return e.code().message();
}

// The name is whatever lies between the '[' and the first ']', trimmed, and anything after the ']'
// is ignored: "  [ Zaimu ] ; note" gives "Zaimu", "[]" gives an empty name, and "[x" is not a
// header at all.
bool sectionName(const std::string& line, std::string& name) {
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[') {
        return false;
    }
    size_t close = t.find(']');
    if (close == std::string::npos) {
        return false;
    }
    name = trim(std::string_view(t).substr(1, close - 1));
    return true;
}

// The key ends at the first '=', so the value may itself hold '=': "Path = a=b" gives key "Path"
// and value "a=b". Only ';' marks a remark. A line with an empty key still fills key and value but
// returns false.
bool keyOf(const std::string& line, std::string& key, std::string& value) {
    std::string t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') {
        return false;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    key = trim(std::string_view(t).substr(0, eq));
    value = trim(std::string_view(t).substr(eq + 1));
    // A value in double or single quotes reads without them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        // The value is trimmed before the quotes come off, so blanks inside them survive: "\" a
        // \"" reads as " a ". Only one matching pair is removed.
        value = value.substr(1, value.size() - 2);
    }
    return !key.empty();
}

}  // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path)) {
    std::optional<std::string> bytes;
    try {
        bytes = readFileBytes(m_path);
    } catch (const std::system_error& e) {
        throw IniError(m_path, e.what(), reasonOf(e));
    }
    // With no file, the line list stays empty and m_existed stays false, which makes the first
    // save write the file even if nothing differs from m_savedText.
    if (!bytes) {
        return;
    }
    m_existed = true;
    std::string text;
    try {
        text = cp932ToUtf8(*bytes);
    } catch (const EncodingError& e) {
        throw IniError(m_path, e.what(), kNotText);
    }
    // A single CRLF anywhere makes every line end in CRLF when the file is written back; otherwise
    // every line ends in LF.
    if (text.find("\r\n") != std::string::npos) {
        m_newline = "\r\n";
    }
    m_lines = splitLines(text);
    // This is the rendering of the parsed lines, not the raw bytes, so edits that leave the lines
    // as they were skip the disk even when the file's own line endings differ from what render
    // would produce.
    m_savedText = render();
}

// The first header whose name matches (trimmed, ignoring case) wins, so a later section with the
// same name is invisible to reads. The section runs up to the next header of any name, or to the
// end.
bool IniFile::findSection(std::string_view section, Location& where) const {
    std::string name;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (sectionName(m_lines[i], name) && equalsIgnoreCase(name, trim(section))) {
            where.header = i;
            size_t j = i + 1;
            while (j < m_lines.size() && !sectionName(m_lines[j], name)) {
                ++j;
            }
            where.end = j;
            return true;
        }
    }
    return false;
}

// Only the first matching key in the section is found; later duplicates never read and are never
// rewritten.
bool IniFile::findKey(const Location& where, std::string_view key, size_t& line) const {
    std::string k, v;
    for (size_t i = where.header + 1; i < where.end; ++i) {
        if (keyOf(m_lines[i], k, v) && equalsIgnoreCase(k, trim(key))) {
            line = i;
            return true;
        }
    }
    return false;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    Location where;
    size_t line = 0;
    if (!findSection(section, where) || !findKey(where, key, line)) {
        return std::string(defaultValue);
    }
    std::string k, v;
    // findKey has already accepted this line, so keyOf's result needs no check here.
    keyOf(m_lines[line], k, v);
    return v;
}

// A missing key reads as empty text and goes through the same parse. A value outside the 32-bit
// range, such as 3000000000, yields the default rather than a wrapped number.
int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
    std::optional<long long> n = parseInteger(readString(section, key));
    if (!n || *n < INT32_MIN || *n > INT32_MAX) {
        return defaultValue;
    }
    return static_cast<int>(*n);
}

bool IniFile::sectionExists(std::string_view section) const {
    Location where;
    return findSection(section, where);
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    Location where;
    size_t line = 0;
    return findSection(section, where) && findKey(where, key, line);
}

// Names come as written and in file order, so a section repeated in the file is listed once for
// each header.
std::vector<std::string> IniFile::readSections() const {
    std::vector<std::string> names;
    std::string name;
    for (const std::string& line : m_lines) {
        if (sectionName(line, name)) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> IniFile::readSectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    Location where;
    if (findSection(section, where)) {
        std::string k, v;
        for (size_t i = where.header + 1; i < where.end; ++i) {
            if (keyOf(m_lines[i], k, v)) {
                keys.push_back(k);
            }
        }
    }
    return keys;
}

// Each entry is rebuilt from the parsed key and value, so spacing and enclosing quotes from the
// file are not kept.
std::vector<std::string> IniFile::readSectionValues(std::string_view section) const {
    std::vector<std::string> values;
    Location where;
    if (findSection(section, where)) {
        std::string k, v;
        for (size_t i = where.header + 1; i < where.end; ++i) {
            if (keyOf(m_lines[i], k, v)) {
                values.push_back(k + "=" + v);
            }
        }
    }
    return values;
}

// The value as a line holds it so that it reads back as given: in double
// quotes when the reader would otherwise take blanks off it or a pair of
// quotes from around it.
std::string IniFile::lineValue(std::string_view value) {
    // Worked case: " a" trims to "a", which differs, so it is written as "\" a\"" and reads back
    // as " a". The value "\"x\"" becomes "\"\"x\"\"", and the reader strips only the outer pair.
    // An empty value stays empty.
    std::string asRead = trim(value);
    if (asRead.size() >= 2 && (asRead.front() == '"' || asRead.front() == '\'') &&
        asRead.back() == asRead.front()) {
        asRead = asRead.substr(1, asRead.size() - 2);
    }
    if (asRead == value) {
        return std::string(value);
    }
    return "\"" + std::string(value) + "\"";
}

bool IniFile::holdsAsIs(std::string_view value) {
    if (hasControlCharacter(value)) {
        return false;
    }
    try {
        // A character that code page 932 lacks makes the conversion throw, which is caught and
        // counted as not holding.
        return cp932ToUtf8(utf8ToCp932(value)) == value;
    } catch (const std::exception&) {
        return false;
    }
}

void IniFile::checkWritable(std::string_view section, std::string_view key,
                            std::string_view value) const {
    // A line break would start a line of its own: another key, or a section.
    for (std::string_view text : {section, key, value}) {
        // Of the value, only line breaks are checked here; a character with no code page 932 form
        // fails only later, in save.
        if (text.find_first_of("\r\n") != std::string_view::npos) {
            throw IniError(m_path + ": 改行を含む値は記録できません。");
        }
    }
    // A key with '=' would be another key with another value; one that reads
    // as a remark or a section header, or no key at all, would not be a key.
    const std::string k = trim(key);
    // The empty test comes first, so front() is never read on an empty key.
    if (k.empty() || k.find('=') != std::string::npos || k.front() == ';' || k.front() == '[') {
        throw IniError(m_path + ": not a key that an INI file can hold: " + k);
    }
    // The first ']' closes a section header.
    if (trim(section).find(']') != std::string::npos) {
        throw IniError(m_path + ": not a section that an INI file can hold: " + trim(section));
    }
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    checkWritable(section, key, value);
    const std::string entry = trim(key) + "=" + lineValue(value);
    Location where;
    if (!findSection(section, where)) {
        // A new section goes at the end of the file, after one blank line unless the file is empty
        // or already ends in a blank line.
        if (!m_lines.empty() && !trim(m_lines.back()).empty()) {
            m_lines.emplace_back();
        }
        m_lines.push_back("[" + trim(section) + "]");
        m_lines.push_back(entry);
        changed();
        return;
    }
    size_t line = 0;
    if (findKey(where, key, line)) {
        // Keep the key as the file spells it; only the value changes.
        std::string existingKey, oldValue;
        keyOf(m_lines[line], existingKey, oldValue);
        // existingKey is trimmed, so any indentation and spacing around '=' on this line are lost
        // when it is rewritten.
        m_lines[line] = existingKey + "=" + lineValue(value);
    } else {
        // Trailing blank lines are stepped over, so the new key follows the section's last
        // non-blank line (a remark counts as one) and the blank line before the next header stays.
        // Example: header at 0, "a=1" at 1, "" at 2, end 3: the entry goes in at 2.
        size_t insertAt = where.end;
        while (insertAt > where.header + 1 && trim(m_lines[insertAt - 1]).empty()) {
            --insertAt;
        }
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    }
    changed();
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
    Location where;
    size_t line = 0;
    if (findSection(section, where) && findKey(where, key, line)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(line));
        changed();
    }
}

void IniFile::eraseSection(std::string_view section) {
    Location where;
    bool erased = false;
    // findSection finds only the first match, so the loop runs until every section of that name,
    // blank lines and remarks included, is gone.
    while (findSection(section, where)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(where.header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(where.end));
        erased = true;
    }
    if (erased) {
        changed();
    }
}

// Only the outermost call saves, so nested calls join one write. When `writes` throws, the edits
// made before the throw stay in memory with m_pending set, and they reach the disk with the next
// save.
void IniFile::update(const std::function<void()>& writes) {
    const bool outer = !m_deferred;
    m_deferred = true;
    try {
        writes();
    } catch (...) {
        if (outer) {
            m_deferred = false;
        }
        throw;
    }
    if (outer) {
        m_deferred = false;
        if (m_pending) {
            save();
        }
    }
}

void IniFile::changed() {
    if (m_deferred) {
        m_pending = true;
    } else {
        save();
    }
}

// Every line, the last included, gets a newline; an empty list renders as empty text.
std::string IniFile::render() const {
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += m_newline;
    }
    return text;
}

void IniFile::save() {
    std::string text = render();
    // Writing what the file already holds would only risk failing on a full
    // or read-only disk.
    if (m_existed && text == m_savedText) {
        m_pending = false;
        return;
    }
    try {
        // The conversion runs before the write is called, so text with no code page 932 form
        // leaves the file on disk untouched.
        writeFileAtomically(m_path, utf8ToCp932(text), m_createMode);
    } catch (const std::system_error& e) {
        throw IniError(m_path, e.what(), reasonOf(e));
    } catch (const EncodingError& e) {
        throw IniError(m_path + ": " + e.what());
    }
    // The state changes only after a successful write, so a failed save leaves m_pending set and
    // the old m_savedText, and the next save tries again.
    m_pending = false;
    m_existed = true;
    m_savedText = std::move(text);
}

}  // namespace rendo::platform
