/*
 * Binds the shared statement reader to the real-estate form: twelve rows, without the transitional
 * flags.
 */
#include "depreciation/TFudosanKessansyoIO.h"

namespace rendo {

namespace {
constexpr TKessansyoForm kForm{12, "TKojinKessansyoIO.SelectFudosan", false};
}  // namespace

TFudosanKessansyoIO::TFudosanKessansyoIO(IKessansyoContext& context)
    : TKojinKessansyoIO(context, kForm) {}

}  // namespace rendo
