#pragma once

#include <string>
#include <vector>

namespace rendo {

// What the launcher asks of a processing form. SetParams comes first, then
// Execute; the form's own lifetime is its business (it frees itself when it
// closes unless its parameters say "ManualFree=1").
class IProcessForm {
public:
    virtual ~IProcessForm() = default;
    // Runs the form; the result is the launcher's result.
    virtual int Execute(bool modal) = 0;
    // The parameter lines (key=value).
    virtual void SetParams(const std::vector<std::string>& lines) = 0;
};

}  // namespace rendo
