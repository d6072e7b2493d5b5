#include "platform/MountTable.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/StringUtil.h"

namespace rendo::platform {

namespace {

// mountinfo writes a blank, tab, line break and backslash of a name as an
// octal escape ("\040").
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string_view digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) |
                                         (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> fields(std::string_view line) {
    std::vector<std::string> out;
    for (const std::string& part : split(line, ' ')) {
        if (!part.empty()) {
            out.push_back(part);
        }
    }
    return out;
}

// A path in its plain absolute form ("/a/./b/" -> "/a/b"); "" for a relative one.
std::string normal(std::string_view path) {
    if (path.empty() || path.front() != '/') {
        return {};
    }
    std::string text = std::filesystem::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// The rest of `path` below `folder` ("" for the folder itself, "/x/y" below
// it), or nullopt when the path does not lie under the folder.
std::optional<std::string> below(std::string_view path, std::string_view folder) {
    if (folder == "/") {
        return path == "/" ? std::string() : std::string(path);
    }
    if (path == folder) {
        return std::string();
    }
    if (startsWith(path, folder) && path[folder.size()] == '/') {
        return std::string(path.substr(folder.size()));
    }
    return std::nullopt;
}

// The universal name of a network mount's top: its source, followed by the
// mounted folder when only part of the server's file system is mounted.
std::string universalTop(const MountTable::Mount& mount) {
    std::string top = mount.source;
    while (top.size() > 1 && top.back() == '/') {
        top.pop_back();
    }
    if (!mount.root.empty() && mount.root != "/") {
        top += mount.root;
    }
    // A mounted folder given with a final '/' names the same folder.
    while (top.size() > 1 && top.back() == '/') {
        top.pop_back();
    }
    return top;
}

}  // namespace

MountTable MountTable::parse(std::string_view mountinfo) {
    MountTable table;
    for (const std::string& line : splitLines(mountinfo)) {
        const std::vector<std::string> f = fields(line);
        // id parent major:minor root mount-point options [optional...] - type source super
        std::size_t dash = 6;
        while (dash < f.size() && f[dash] != "-") {
            ++dash;
        }
        if (f.size() < 6 || dash + 2 >= f.size()) {
            continue;
        }
        Mount mount{unescape(f[3]), normal(unescape(f[4])), unescape(f[dash + 1]),
                    unescape(f[dash + 2])};
        if (!mount.mountPoint.empty()) {
            table.m_mounts.push_back(std::move(mount));
        }
    }
    return table;
}

MountTable MountTable::current() {
    std::string text = readFileBytes("/proc/self/mountinfo").value_or("");
    if (const char* extra = std::getenv("RENDO_MOUNTINFO"); extra != nullptr && *extra != '\0') {
        text += "\n" + readFileBytes(extra).value_or("");
    }
    return parse(text);
}

bool MountTable::isNetworkType(std::string_view fsType) {
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"}) {
        if (fsType == type) {
            return true;
        }
    }
    return false;
}

const MountTable::Mount* MountTable::mountOf(std::string_view path) const {
    const std::string target = normal(path);
    if (target.empty()) {
        return nullptr;
    }
    const Mount* found = nullptr;
    for (const Mount& mount : m_mounts) {
        if (below(target, mount.mountPoint) &&
            (found == nullptr || mount.mountPoint.size() >= found->mountPoint.size())) {
            found = &mount;
        }
    }
    return found;
}

bool MountTable::isNetworkPath(std::string_view path) const {
    const Mount* mount = mountOf(path);
    return mount != nullptr && isNetworkType(mount->fsType);
}

std::string MountTable::universalName(std::string_view path) const {
    const Mount* mount = mountOf(path);
    if (mount == nullptr || !isNetworkType(mount->fsType)) {
        return std::string(path);
    }
    return universalTop(*mount) + below(normal(path), mount->mountPoint).value_or("");
}

std::string MountTable::localPath(std::string_view universal) const {
    std::string text(universal);
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    // Of two mounts of the same share the later one is the one in view. A
    // mount that another one hides at that place (mounted over it, or over
    // the folder below it) shows other files there and is passed over.
    const Mount* found = nullptr;
    std::string local;
    for (const Mount& mount : m_mounts) {
        if (!isNetworkType(mount.fsType)) {
            continue;
        }
        const std::string top = universalTop(mount);
        const std::optional<std::string> tail = below(text, top);
        if (!tail) {
            continue;
        }
        std::string path =
            mount.mountPoint == "/" && !tail->empty() ? *tail : mount.mountPoint + *tail;
        if (mountOf(path) != &mount) {
            continue;
        }
        if (found == nullptr || top.size() >= universalTop(*found).size()) {
            found = &mount;
            local = std::move(path);
        }
    }
    return found == nullptr ? std::string(universal) : local;
}

}  // namespace rendo::platform
