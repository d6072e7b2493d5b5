#pragma once

#include "depreciation/TKojinKessansyoIO.h"

namespace rendo {

// The statement for general business income (clinics use it too): eleven
// depreciation rows; its rows carry the transitional declining-balance flags.
class TIppanKessansyoIO : public TKojinKessansyoIO {
public:
    explicit TIppanKessansyoIO(IKessansyoContext& context);
};

}  // namespace rendo
