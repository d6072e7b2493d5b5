#pragma once

#include <string>
#include <vector>

#include "platform/FrameworkSettings.h"

namespace rendo {

// The environment settings file in the data folder (hmzaimu.ini): where the
// system database is and how to reach the database server, one section per
// connection mode (LOCAL for stand-alone, SERVER for client/server).
class TEnvironmentFile {
public:
    explicit TEnvironmentFile(std::string path) : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }

    // Writes the default file in one go from the current settings: erases
    // DATABASE and MAINFORM, writes APPLICATION, LOCAL and SERVER. The file
    // holds the database password, so it is created readable by its owner
    // only. False when it cannot be written.
    bool writeDefault(const platform::TFrameworkSettings& settings) const;

    // The LOCAL section as "key=value" lines. Throws platform::IniError for a
    // file that exists but cannot be read.
    std::vector<std::string> readLocalSection() const;

    // The last connection mode (APPLICATION CONNECT): any number other than
    // 0 means client/server; missing or not a number is 0.
    int connectMode() const;
    void writeConnectMode(int mode) const;

private:
    std::string m_path;
};

}  // namespace rendo
