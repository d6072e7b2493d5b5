#pragma once

namespace rendo {

// What sets the three forms of the statement apart for the depreciation rows.
struct TKessansyoForm {
    int rowLimit;              // depreciation rows the form holds
    const char* errorContext;  // names the form in the error log
    bool general;              // the general form carries the transitional flags
};

}  // namespace rendo
