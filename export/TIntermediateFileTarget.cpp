/*
 * Decides whether the intermediate file may be written to a path, and reads what an existing file
 * there already holds. CheckOwnFile applies its refusals in a fixed order: control characters,
 * link resolution, protected folders, then, for an existing file, a database name and a recognizer
 * applied to its first bytes. Check supplies LooksLikeIntermediateFile as that recognizer. The
 * recognizer and OwnerOf read only the head of a file, meaning the declaration, the REPORT root
 * and the BASIC part, and OtherOwnersFile compares the client and period found there with ours. A
 * refusal comes back as a target carrying a message for the user rather than as an exception.
 */
#include "export/TIntermediateFileTarget.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

namespace {

namespace fs = std::filesystem;

// Enough of a file to see its declaration and its root element.
constexpr std::size_t kHeadSize = 4096;
// Enough to hold the SYSTEM and BASIC parts that open every intermediate file.
constexpr std::size_t kBasicHeadSize = 16384;

// Names the declaration's encoding may give for code page 932, compared without regard to case.
const char* const kCp932Names[] = {"Shift_JIS",   "Shift-JIS", "SJIS",  "CP932",
                                   "Windows-31J", "MS_Kanji",  "x-sjis"};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    return at;
}

// The value of a pseudo-attribute of the XML declaration.
std::string declaredValue(std::string_view declaration, std::string_view name) {
    // Tries each occurrence of the name until one is followed by optional blanks, '=', optional
    // blanks and a quoted value; in version="1.0" encoding = 'Shift_JIS' the result is Shift_JIS.
    // With no closing quote, or no such occurrence, the result is empty.
    std::size_t at = declaration.find(name);
    while (at != std::string_view::npos) {
        std::size_t p = skipBlanks(declaration, at + name.size());
        if (p < declaration.size() && declaration[p] == '=') {
            p = skipBlanks(declaration, p + 1);
            if (p < declaration.size() && (declaration[p] == '"' || declaration[p] == '\'')) {
                const char quote = declaration[p];
                const std::size_t end = declaration.find(quote, p + 1);
                if (end != std::string_view::npos) {
                    return std::string(declaration.substr(p + 1, end - p - 1));
                }
            }
        }
        // Searches on from one past the last match, so the name inside a longer word does not end
        // the search.
        at = declaration.find(name, at + 1);
    }
    return {};
}

// The canonical form of a path whose last parts may not exist yet.
fs::path canonicalOf(const std::string& path) {
    std::error_code error;
    // weakly_canonical resolves links and '..' through the part of the path that exists, so a
    // relative or linked path compares with a folder as the file system sees it; if either step
    // fails, the absolute path is only normalised lexically.
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::absolute(path).lexically_normal() : canonical;
}

// Compares whole path components rather than characters: /data/x is inside /data, but /database/x
// is not, because the component database differs from data.
bool isInside(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto part = folder.begin(); part != folder.end(); ++part, ++f) {
        // A folder written with a trailing separator ends in an empty component, which no file
        // inside it would have.
        if (part->empty() && std::next(part) == folder.end()) {
            break;  // a trailing delimiter
        }
        if (f == file.end() || *f != *part) {
            return false;
        }
    }
    return true;
}

// The first bytes of a file; empty when it cannot be read (and so is never
// taken for an intermediate file).
std::string headOf(const std::string& path, std::size_t size = kHeadSize) {
    return platform::readFileHead(path, size);
}

// The text of the first element `name` in `xml`, its escaping undone (texts
// in the file carry it twice); empty when the element is missing.
std::optional<std::string> elementText(std::string_view xml, std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const std::string empty = "<" + std::string(name) + "/>";
    const std::size_t start = xml.find(open);
    if (start == std::string_view::npos) {
        if (xml.find(empty) != std::string_view::npos) {
            // An empty element <NAME/> gives an empty text, which is kept distinct from a missing
            // element.
            return std::string();
        }
        return std::nullopt;
    }
    const std::size_t end = xml.find("</" + std::string(name) + ">", start + open.size());
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string text(xml.substr(start + open.size(), end - start - open.size()));
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // Two passes because the file escapes its texts twice: &amp;lt; becomes &lt; and then <.
    // Within a pass &amp; is undone last, so one pass never takes the & it has just made as the
    // start of another entity.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [entity, character] : entities) {
            text = platform::replaceAll(text, entity, character);
        }
    }
    return text;
}

// "yyyymmdd" as "yyyy/mm/dd"; any other text as it is.
std::string slashedDate(const std::string& yyyymmdd) {
    // For example, 20241231 becomes 2024/12/31, while 2024123 or 2024-1-1 is returned as it is.
    if (yyyymmdd.size() != 8 || yyyymmdd.find_first_not_of("0123456789") != std::string::npos) {
        return yyyymmdd;
    }
    return yyyymmdd.substr(0, 4) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(6, 2);
}

bool namesDatabase(const std::string& path) {
    // Judged by the extension of the file name alone, in any letter case, so NAME.FDB counts as
    // well.
    const std::string name = platform::toLowerAscii(platform::extractFileName(path));
    return platform::endsWith(name, ".fdb") || platform::endsWith(name, ".gdb");
}

// Why a path cannot be written, by the error its lookup met.
std::string unusableMessage(const std::string& kind, int error) {
    // The errno of the failed lookup picks the message; any other error gets the generic message
    // with the system's own text appended.
    switch (error) {
        case EINVAL:
            return "指定された" + kind + "は通常のファイルではないため、作成できません。";
        case ENAMETOOLONG:
            return "指定された" + kind + "のパスまたはファイル名が長すぎるため、作成できません。";
        case EACCES:
        case EPERM:
            return "指定された" + kind + "のフォルダにアクセスする権限がないため、作成できません。";
        case ELOOP:
            return "指定された" + kind +
                   "のパスのシンボリックリンクが循環しているため、作成できません。";
        case ENOTDIR:
            return "指定された" + kind +
                   "のパスの途中にフォルダではないものがあるため、作成できません。";
        default:
            return "指定された" + kind + "を作成できません。\n" + std::strerror(error);
    }
}

TIntermediateFileTarget refused(std::string message) {
    // A refused target: Accepted stays false and WritePath stays empty.
    TIntermediateFileTarget target;
    target.Message = std::move(message);
    return target;
}

}  // namespace

bool TIntermediateFileTarget::LooksLikeIntermediateFile(std::string_view head) {
    // The declaration must begin at the very first byte; a leading blank or byte-order mark fails
    // the test.
    if (!platform::startsWith(head, "<?xml")) {
        return false;
    }
    std::size_t end = head.find("?>");
    if (end == std::string_view::npos) {
        return false;
    }
    // Only the text up to the first ?> is searched, so an encoding named later in the file does
    // not count.
    const std::string encoding = declaredValue(head.substr(0, end), "encoding");
    bool cp932 = false;
    for (const char* name : kCp932Names) {
        cp932 = cp932 || platform::equalsIgnoreCase(encoding, name);
    }
    if (!cp932) {
        return false;
    }
    // Skips blanks, comments and processing instructions between the declaration and the root; an
    // unterminated one jumps to the end of the head, where the root test then fails.
    std::size_t at = end + 2;
    while (true) {
        at = skipBlanks(head, at);
        if (platform::startsWith(head.substr(at), "<!--")) {
            end = head.find("-->", at + 4);
            at = end == std::string_view::npos ? head.size() : end + 3;
        } else if (platform::startsWith(head.substr(at), "<?")) {
            end = head.find("?>", at + 2);
            at = end == std::string_view::npos ? head.size() : end + 2;
        } else {
            break;
        }
    }
    const std::string_view root = "<REPORT";
    if (!platform::startsWith(head.substr(at), root)) {
        return false;
    }
    // The character after <REPORT must end the name, so <REPORTS is refused, and so is a head that
    // stops right after <REPORT.
    const std::size_t after = at + root.size();
    return after < head.size() &&
           (isBlank(head[after]) || head[after] == '>' || head[after] == '/');
}

std::string TIntermediateFileTarget::FolderProblem(const std::string& writePath) {
    // A bare file name has no folder part and is tried in the current folder.
    std::string folder = platform::extractFileDir(writePath);
    if (folder.empty()) {
        folder = ".";
    }
    if (!platform::dirExists(folder)) {
        return "中間ファイルを保存するフォルダが見つかりません。\n" + folder +
               "\nフォルダを確かめるか、別のフォルダを指定してください。";
    }
    // Existence alone is not enough: a file is created in the folder as a probe, and the system's
    // reason for any failure goes into the message.
    if (const std::error_code error = platform::probeFolderWritable(folder)) {
        return "中間ファイルを保存するフォルダにファイルを作成できません。\n" + folder +
               "\n理由: " + error.message() + "\n書き込みのできるフォルダを指定してください。";
    }
    return {};
}

std::string TIntermediateFileTarget::TOwner::Text() const {
    return ClientName + "（" + slashedDate(PeriodFrom) + "～" + slashedDate(PeriodTo) + "）";
}

std::optional<TIntermediateFileTarget::TOwner> TIntermediateFileTarget::OwnerOf(
    const std::string& path) {
    // The larger head is read because BASIC comes after SYSTEM, and both must lie within it.
    const std::string head = headOf(path, kBasicHeadSize);
    if (!LooksLikeIntermediateFile(head)) {
        return std::nullopt;
    }
    const std::size_t basicStart = head.find("<BASIC>");
    const std::size_t basicEnd = head.find("</BASIC>");
    // Both tags must be inside the head and in order; a BASIC part cut off by the head's limit
    // gives no owner.
    if (basicStart == std::string::npos || basicEnd == std::string::npos || basicEnd < basicStart) {
        return std::nullopt;
    }
    std::string basic;
    try {
        // Converted from code page 932 so the names compare with the UTF-8 text of TOwner; bytes
        // that do not convert give no owner instead of an exception.
        basic = platform::cp932ToUtf8(head.substr(basicStart, basicEnd - basicStart));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto client = elementText(basic, "KOMONSAKINAME");
    const auto from = elementText(basic, "JIGYOUNENDOFROM");
    const auto to = elementText(basic, "JIGYOUNENDOTO");
    // All three elements must be present; an empty element counts as present, with an empty text.
    if (!client || !from || !to) {
        return std::nullopt;
    }
    return TOwner{*client, *from, *to};
}

std::string TIntermediateFileTarget::OtherOwnersFile(const std::string& path, const TOwner& ours) {
    const std::optional<TOwner> theirs = OwnerOf(path);
    // No readable owner, or the same client and period, leaves nothing to ask.
    if (!theirs || *theirs == ours) {
        return {};
    }
    // The same client with another period is reported as another year; any other client name is
    // reported as another client.
    const bool sameClient = theirs->ClientName == ours.ClientName;
    return std::string(sameClient
                           ? "指定されたファイルには、別の年度の中間ファイルがあります。\n"
                           : "指定されたファイルには、別の顧問先の中間ファイルがあります。\n") +
           "\n  ファイルにある中間ファイル: " + theirs->Text() +
           "\n  これから作成する中間ファイル: " + ours.Text() + "\n";
}

TIntermediateFileTarget TIntermediateFileTarget::Check(
    const std::string& path, const std::vector<std::string>& protectedFolders) {
    // Supplies the intermediate-file recognizer as the test for an existing file.
    return CheckOwnFile(path, protectedFolders, &LooksLikeIntermediateFile, "中間ファイル",
                        "指定されたファイルは中間ファイルではないため、上書きできません。\n"
                        "別のファイル名を指定してください。");
}

TIntermediateFileTarget TIntermediateFileTarget::CheckOwnFile(
    const std::string& path, const std::vector<std::string>& protectedFolders,
    bool (*isEarlier)(std::string_view head), const std::string& kind,
    const std::string& notEarlierMessage) {
    // A line break in a name is a mistake or a trap (it would split every
    // list and settings line that names the file), never a file to make.
    if (platform::hasControlCharacter(path)) {
        return refused("指定された" + kind +
                       "のパスに改行などの制御文字が含まれているため、作成できません。");
    }
    std::string writePath;
    try {
        // writeTargetOf follows links to the path the bytes would actually go to, and throws
        // system_error for a path that cannot take a file; the errno inside it picks the message.
        writePath = platform::writeTargetOf(path);
    } catch (const std::system_error& e) {
        return refused(unusableMessage(kind, e.code().value()));
    }
    // Protected folders are tested against the resolved write path, so a link leading into a data
    // folder is refused even though its own path lies outside.
    const fs::path canonical = canonicalOf(writePath);
    for (const std::string& folder : protectedFolders) {
        // A folder setting left at the root would forbid every path.
        if (!folder.empty() && !platform::isRootPath(folder) &&
            isInside(canonical, canonicalOf(folder))) {
            return refused("会計データのフォルダの中には" + kind +
                           "を作成できません。\n別のフォルダを指定してください。");
        }
    }
    // A path that does not exist yet needs no further test. An existing one is tested for a
    // database name first, so that a database gets its own message before the generic refusal of
    // isEarlier.
    std::error_code missing;
    if (fs::exists(writePath, missing)) {
        if (namesDatabase(writePath)) {
            return refused("指定されたファイルは会計データベースのため、" + kind +
                           "で置き換えることはできません。");
        }
        if (!isEarlier(headOf(writePath))) {
            return refused(notEarlierMessage);
        }
    }
    TIntermediateFileTarget target;
    target.Accepted = true;
    target.WritePath = writePath;
    return target;
}

}  // namespace rendo
