#pragma once

#include <string>

namespace rendo {

// An account that the accounting framework addresses by its fixed name
// (現金, 事業主貸, ...): its internal code and the code the user sees.
struct TSystemAccount {
    std::string KCODE;
    std::string USERCODE;
};

}  // namespace rendo
