#pragma once

#include <string>
#include <string_view>

#include "data/TDataInfomationRec.h"

namespace rendo {

class TDM;

// The dataset information file in each dataset folder. Its file operations act
// only in stand-alone mode; in client/server mode the same facts come from the
// data list and the database server.
class TDataInfomation {
public:
    static constexpr std::string_view kStatusSection = "DATASTS";
    static constexpr std::string_view kInfoSection = "DATAINFO";

    explicit TDataInfomation(int serverMode) : m_serverMode(serverMode) {}

    // The information file of a folder: the dataset file name with ".ini".
    static std::string IniFilePath(std::string_view folder);

    // Fills the record from the dataset that the data module has open, in the
    // dataset transaction (joined or its own). A database error is reported and
    // gives false; an unknown table or column (dynamic SQL error 335544569)
    // passes to the caller as db::FbError, as does a failure of the record's
    // settings that the caller must see.
    bool GetDataInfoRec(TDM& dm, TDataInfomationRec& rec);

    // Rewrites one section (kStatusSection or kInfoSection) or, with an empty
    // name, both, from the record: the section is erased and every key written;
    // OPCODE/OPERATOR and SHARE_OPCODE/SHARE_OPERATOR only when their code is
    // not 0. Stand-alone mode only; in any other mode nothing is written.
    // Throws platform::IniError when the file cannot be written.
    void WriteIniFile(std::string_view folder, std::string_view section,
                      const TDataInfomationRec& rec) const;

private:
    int m_serverMode;
};

}  // namespace rendo
