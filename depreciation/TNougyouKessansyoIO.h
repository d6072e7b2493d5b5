#pragma once

#include "depreciation/TKojinKessansyoIO.h"

namespace rendo {

// The statement for agricultural income: eleven depreciation rows.
class TNougyouKessansyoIO : public TKojinKessansyoIO {
public:
    explicit TNougyouKessansyoIO(IKessansyoContext& context);
};

}  // namespace rendo
