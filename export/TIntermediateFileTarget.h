#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// Whether the intermediate file may be written to a path, and where its
// bytes then go. The command-line export and the wizard's file page both ask
// this one rule, and the export asks it once more just before it writes.
//
// The file never replaces an accounting database, anything inside the
// installation's data folders, or an existing file that is not an earlier
// intermediate file (a Shift_JIS XML document whose root is REPORT): an
// operator who names the dataset's hmacc.fdb by mistake must not lose the
// accounting data. A symbolic link is written through to its target; a
// folder, device, FIFO or socket is refused.
struct TIntermediateFileTarget {
    bool Accepted = false;
    // Where the bytes go: the path itself, or the file its links lead to.
    std::string WritePath;
    // Why the path is refused, for the user; empty when accepted.
    std::string Message;

    // `protectedFolders` are the installation's data folders (empty entries
    // are ignored); a relative path counts from the current folder.
    static TIntermediateFileTarget Check(const std::string& path,
                                         const std::vector<std::string>& protectedFolders);

    // The same rule for another file that the export writes beside its
    // intermediate files (the report of a run over every dataset): an
    // existing file is replaced only when `isEarlier` takes its first bytes
    // for an earlier file of that kind; otherwise it is refused with
    // `notEarlierMessage`. `kind` names the file in the other refusals.
    static TIntermediateFileTarget CheckOwnFile(const std::string& path,
                                                const std::vector<std::string>& protectedFolders,
                                                bool (*isEarlier)(std::string_view head),
                                                const std::string& kind,
                                                const std::string& notEarlierMessage);

    // True when `head`, the first bytes of a file, begin an earlier
    // intermediate file: the XML declaration naming Shift_JIS (or another
    // name of code page 932), then, after comments and processing
    // instructions, the REPORT element.
    static bool LooksLikeIntermediateFile(std::string_view head);

    // Why no file can be made in the folder of `writePath` (it is missing, or
    // a file created there for a test fails), for the user: the folder and the
    // system's reason are named. Empty when a file can be made.
    static std::string FolderProblem(const std::string& writePath);

    // Whose data an intermediate file holds, as its BASIC part names it: the
    // client and the fiscal period ("yyyymmdd"). Keeping the last path is a
    // convenience for the client done again next year, but the same path then
    // holds another client's file: before it is replaced, both are named.
    struct TOwner {
        std::string ClientName;
        std::string PeriodFrom;
        std::string PeriodTo;
        bool operator==(const TOwner&) const = default;
        // "山田太郎（2024/01/01～2024/12/31）"
        std::string Text() const;
    };
    // The owner of the intermediate file at `path`; empty when there is no
    // such file or its BASIC part cannot be read.
    static std::optional<TOwner> OwnerOf(const std::string& path);
    // The account of a file at `path` that holds another client's or another
    // year's data than `ours`, for the question (or refusal) before it is
    // replaced; empty when the file is not such a file.
    static std::string OtherOwnersFile(const std::string& path, const TOwner& ours);
};

}  // namespace rendo
