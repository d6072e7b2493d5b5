/*
 * Binds the shared statement reader to the general form: eleven rows that carry the transitional
 * declining-balance flags.
 */
#include "depreciation/TIppanKessansyoIO.h"

namespace rendo {

namespace {
constexpr TKessansyoForm kForm{11, "TKojinKessansyoIO.SelectIppan", true};
}  // namespace

TIppanKessansyoIO::TIppanKessansyoIO(IKessansyoContext& context)
    : TKojinKessansyoIO(context, kForm) {}

}  // namespace rendo
