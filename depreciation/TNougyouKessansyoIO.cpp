/*
 * Binds the shared statement reader to the agricultural form: eleven rows, without the
 * transitional flags.
 */
#include "depreciation/TNougyouKessansyoIO.h"

namespace rendo {

namespace {
constexpr TKessansyoForm kForm{11, "TKojinKessansyoIO.SelectNougyou", false};
}  // namespace

TNougyouKessansyoIO::TNougyouKessansyoIO(IKessansyoContext& context)
    : TKojinKessansyoIO(context, kForm) {}

}  // namespace rendo
