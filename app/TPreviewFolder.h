#pragma once

#include <string>

namespace rendo {

// A folder of its own under the temporary folder, removed with what it holds:
// where a schedule preview writes the file it reads back, out of reach of
// other users (mode 0700) and never beside the real file.
class TPreviewFolder {
public:
    // Throws std::runtime_error when the folder cannot be made.
    TPreviewFolder();
    ~TPreviewFolder();
    TPreviewFolder(const TPreviewFolder&) = delete;
    TPreviewFolder& operator=(const TPreviewFolder&) = delete;

    std::string file(const std::string& name) const;

private:
    std::string m_path;
};

}  // namespace rendo
