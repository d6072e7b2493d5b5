#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo::platform {

// The file systems mounted on this machine, as /proc/self/mountinfo lists
// them: which folders lie on a network file system (nfs, nfs4, cifs, smb3,
// fuse.sshfs) and under what universal name the server knows them, the
// mount source followed by the rest of the path ("//fs/share/yamada" for
// /mnt/fs/yamada when //fs/share is mounted on /mnt/fs).
//
// The universal name identifies a shared folder whichever machine and mount
// point look at it; the files themselves are reached through the mount that
// shows that name here (localPath).
class MountTable {
public:
    struct Mount {
        std::string root;        // the mounted folder inside its file system
        std::string mountPoint;  // where it is seen here
        std::string fsType;
        std::string source;
    };

    MountTable() = default;
    // Lines in the form of /proc/self/mountinfo; malformed lines are skipped.
    static MountTable parse(std::string_view mountinfo);
    // The mounts of this process, read anew: /proc/self/mountinfo, followed
    // by the lines of the file that $RENDO_MOUNTINFO names when it is set
    // (how a demonstration or a test shows a local folder as a network share).
    static MountTable current();

    static bool isNetworkType(std::string_view fsType);

    const std::vector<Mount>& mounts() const { return m_mounts; }
    // The mount that holds an absolute path (the longest mount point that
    // contains it; of equal ones the later, which hides the earlier);
    // nullptr for a relative path or an empty table.
    const Mount* mountOf(std::string_view path) const;
    bool isNetworkPath(std::string_view path) const;
    // The universal name of a path on a network mount; any other path is
    // returned as it is.
    std::string universalName(std::string_view path) const;
    // The folder through which a universal name is reached here: the mount
    // point of a network mount of that source followed by the rest of the
    // name. Any other path (an ordinary local one, or a share not mounted)
    // is returned as it is.
    std::string localPath(std::string_view universal) const;

private:
    std::vector<Mount> m_mounts;
};

}  // namespace rendo::platform
