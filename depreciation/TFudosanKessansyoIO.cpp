#include "depreciation/TFudosanKessansyoIO.h"

namespace rendo {

namespace {
constexpr TKessansyoForm kForm{12,
                               "SELECT REC,MEISYOU,SURYO,TEKIYO FROM KS_SISAN\nORDER BY KANRI,REC",
                               "TKojinKessansyoIO.SelectFudosan", false};
}  // namespace

TFudosanKessansyoIO::TFudosanKessansyoIO(IKessansyoContext& context)
    : TKojinKessansyoIO(context, kForm) {}

}  // namespace rendo
