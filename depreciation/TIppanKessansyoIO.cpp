#include "depreciation/TIppanKessansyoIO.h"

namespace rendo {

namespace {
constexpr TKessansyoForm kForm{
    11, "SELECT REC,MEISYOU,SURYO,SYOUKINKEI,TEKIYO FROM KS_SISAN\nORDER BY KANRI,REC",
    "TKojinKessansyoIO.SelectIppan", true};
}  // namespace

TIppanKessansyoIO::TIppanKessansyoIO(IKessansyoContext& context)
    : TKojinKessansyoIO(context, kForm) {}

}  // namespace rendo
