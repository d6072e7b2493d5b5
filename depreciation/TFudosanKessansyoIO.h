#pragma once

#include "depreciation/TKojinKessansyoIO.h"

namespace rendo {

// The statement for real-estate income: twelve depreciation rows.
class TFudosanKessansyoIO : public TKojinKessansyoIO {
public:
    explicit TFudosanKessansyoIO(IKessansyoContext& context);
};

}  // namespace rendo
