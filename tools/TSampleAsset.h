#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "depreciation/Date.h"

namespace rendo {

// One row of a sample asset ledger (KS_SISAN), amounts in whole yen. The
// figures of the year are those the accounting application would have stored:
// `FUTUSYOUKIN` is the ordinary depreciation worked out by hand for the case
// the asset shows; the total and the closing book value follow from it.
struct TSampleAsset {
    int REC = 0;
    std::string KANRI;    // management number: the order of the statement
    std::string MEISYOU;  // asset name
    double SURYO = 1;
    std::optional<int> GSHOUHOU;  // method; nullopt: NULL in the ledger
    std::optional<Date> SYUTODATE;
    std::int64_t SYUTOKIN = 0;
    std::int64_t KISYUMISYOUKIN = 0;  // opening book value (acquired before the year)
    int TAIYOUYY = 0;
    int SYOUKIKANSTR = 1;
    int SYOUKIKANEND = 12;
    std::int64_t FUTUSYOUKIN = 0;
    std::string TEKIYO;
    int JYOBAI = 0;
    std::optional<Date> GENSYODATE;
    std::int64_t WARISYOUKIN = 0;
    std::int64_t ZANKAHOSYOUGAKU = 0;
    double JIGYOUWARIAI = 100;  // business-use share in percent
    int TEIRITU250 = 0;
    int TEIRITU200 = 0;
    std::int64_t SYUTOKUKAGAKUCHOSEI = 0;
    std::int64_t KAITEISYUTOKUKAGAKU = 0;
    // Values the user typed in; each with its input flag.
    std::optional<double> inputRate;               // ISINPSYOURITU, SYOURITU
    std::optional<std::int64_t> inputBase;         // ISINPKISOKIN, KISOKIN
    bool inputDepreciation = false;                // ISINPFUTUSYOUKIN (FUTUSYOUKIN as above)
    std::optional<std::int64_t> inputRevisedCost;  // ISINPKAITEISYUTOKUKAGAKU
};

}  // namespace rendo
