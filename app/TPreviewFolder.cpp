/*
 * Makes a private folder under the temporary folder when constructed, removes it with its contents
 * when destroyed, and joins file names onto its path.
 */
#include "app/TPreviewFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "platform/Paths.h"

namespace rendo {

TPreviewFolder::TPreviewFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "soranis-rendo-preview-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("一時フォルダを作成できません: " + pattern);
    }
    // mkdtemp fills in the six Xs in place, so pattern now names the folder it made.
    m_path = pattern;
}

TPreviewFolder::~TPreviewFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TPreviewFolder::file(const std::string& name) const {
    return platform::joinPath(m_path, name);
}

}  // namespace rendo
