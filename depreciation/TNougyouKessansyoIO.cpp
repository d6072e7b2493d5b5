#include "depreciation/TNougyouKessansyoIO.h"

namespace rendo {

namespace {
constexpr TKessansyoForm kForm{11,
                               "SELECT REC,MEISYOU,SURYO,TEKIYO FROM KS_SISAN\nORDER BY KANRI,REC",
                               "TKojinKessansyoIO.SelectNougyou", false};
}  // namespace

TNougyouKessansyoIO::TNougyouKessansyoIO(IKessansyoContext& context)
    : TKojinKessansyoIO(context, kForm) {}

}  // namespace rendo
