#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rendo::platform {

// An INI file with the semantics of the Windows private-profile functions:
// section and key names compare without case, values are trimmed (and a pair of
// enclosing double quotes removed), a missing file reads as empty, writing
// creates the file, section and key as needed and keeps every other line
// (comments and unknown keys included). The file is code page 932 on disk and
// UTF-8 here. Each write goes to disk at once through a temporary file and a
// rename; `update` groups several writes into one.
class IniFile {
public:
    // Reads the file. Throws IniError when it exists but cannot be read or is
    // not code page 932.
    explicit IniFile(std::string path);

    const std::string& path() const { return m_path; }
    bool existed() const { return m_existed; }

    // Whether a value is stored as it is: no control character (a line break
    // would start a key of its own) and every character in code page 932,
    // read back the same.
    static bool holdsAsIs(std::string_view value);

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> readSections() const;
    std::vector<std::string> readSectionKeys(std::string_view section) const;
    // The section's entries as "key=value" lines, in file order.
    std::vector<std::string> readSectionValues(std::string_view section) const;

    // Each of these writes the file unless called inside `update`; a file
    // whose content they leave as it was is not written again. Throw
    // IniError when the file cannot be written. writeString refuses
    // (IniError) a line break anywhere, a key that is empty, holds '=' or
    // starts with ';' or '[', and a section name with ']'; a value that the
    // reader would change (blanks around it, enclosing quotes) is written in
    // double quotes, so that every value reads back as it was written.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void deleteKey(std::string_view section, std::string_view key);
    void eraseSection(std::string_view section);
    void update(const std::function<void()>& writes);

    // Permissions given to the file when it is created, less the umask
    // (default 0666).
    void setCreateMode(unsigned mode) { m_createMode = mode; }

private:
    struct Location {
        size_t header = 0;  // index of the [section] line
        size_t end = 0;     // one past the section's last line
    };
    bool findSection(std::string_view section, Location& where) const;
    bool findKey(const Location& where, std::string_view key, size_t& line) const;
    void checkWritable(std::string_view section, std::string_view key,
                       std::string_view value) const;
    static std::string lineValue(std::string_view value);
    void changed();
    void save();
    std::string render() const;

    std::string m_path;
    std::vector<std::string> m_lines;
    std::string m_newline = "\n";
    std::string m_savedText;  // the file's content as last read or written
    bool m_existed = false;
    bool m_deferred = false;
    bool m_pending = false;
    unsigned m_createMode = 0666;
};

}  // namespace rendo::platform
