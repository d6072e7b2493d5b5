#pragma once

#include <span>
#include <string>

namespace rendo {

// One row of the status-code descriptions.
struct FbErrorTextEntry {
    int status;           // Firebird status code (first code of the status vector)
    int onlyWithSqlCode;  // 0: any SQL code; otherwise the description needs this one
    const char* text;     // one sentence in full-width parentheses, UTF-8
};

// The Japanese description of a Firebird status code, shown to the operator
// and written to the support log. A code without a description, or one whose
// description needs another SQL code, gives a single blank " ".
std::string GetFbErrorText(int status, int sqlCode);

// Every row, in ascending order of the status code.
std::span<const FbErrorTextEntry> fbErrorTextTable();

}  // namespace rendo
