#include "export/TST14_G_ITEM2.h"

#include "depreciation/Guarantee.h"
#include "depreciation/Rounding.h"
#include "depreciation/Wareki.h"
#include "export/EDataExportError.h"
#include "export/St14TextForms.h"

namespace rendo {

namespace {

// Method codes of the asset ledger.
enum Method {
    kStraightLine = 1,
    kDecliningBalance = 2,
    kEqualYearlyAmounts = 3,
    kLumpSum36Months = 4,
    kSmallAmount = 5,
    kLeasePeriod = 6,
};

// base × rate, or cost × ratio / 100, to a ten-thousandth of a yen and then to
// whole yen by the dataset's depreciation rounding.
Money roundedProduct(Money amount, long double factor, long double divisor, int hasuuMode) {
    return RoundCurrency(hasuuMode, Money::fromExtended(amount.toExtended() * factor / divisor));
}

TWarekiRec wareki(Date date) {
    TWarekiRec era;
    DateToWareki(date, era);
    return era;
}

// Rates of the equal-amount and lease-term methods are written as they are
// below 100 and capped at "100.0".
std::string cappedRateText(double rate) {
    return rate < 100 ? Rate5Text(rate) : "100.0";
}

}  // namespace

const std::array<TST14_G_ITEM2::Field, TST14_G_ITEM2::kFieldCount>& TST14_G_ITEM2::Fields() {
    using T = TST14_G_ITEM2;
    static const std::array<Field, kFieldCount> kFields{{
        {"SISANMEI", &T::SISANMEI},
        {"SUURYO", &T::SUURYO},
        {"SUURYOTANI", &T::SUURYOTANI},
        {"SYUTOKUNENGETU_GENGO", &T::SYUTOKUNENGETU_GENGO},
        {"SYUTOKUNENGETU_NEN", &T::SYUTOKUNENGETU_NEN},
        {"SYUTOKUNENGETU_TUKI", &T::SYUTOKUNENGETU_TUKI},
        {"SYUTOKUKINGAKU", &T::SYUTOKUKINGAKU},
        {"SYOUKYAKUHOSYOUGAKU", &T::SYOUKYAKUHOSYOUGAKU},
        {"KISYUTYOUBOKAKAKU", &T::KISYUTYOUBOKAKAKU},
        {"SYOUKYAKUKISOKINGAKU", &T::SYOUKYAKUKISOKINGAKU},
        {"SYOUKYAKUHOUHOU", &T::SYOUKYAKUHOUHOU},
        {"SYOUKYAKUMEI", &T::SYOUKYAKUMEI},
        {"KEIKASOTI", &T::KEIKASOTI},
        {"TAIYOUNENSU", &T::TAIYOUNENSU},
        {"SYOUKYAKURITU", &T::SYOUKYAKURITU},
        {"KAITEISYOUKYAKURITU", &T::KAITEISYOUKYAKURITU},
        {"KAITEISYUTOKUKAGAKU", &T::KAITEISYUTOKUKAGAKU},
        {"SYOUKYAKUKIKAN", &T::SYOUKYAKUKIKAN},
        {"CHOUSEIMAESYOUKYAKUGAKU", &T::CHOUSEIMAESYOUKYAKUGAKU},
        {"FUTUUSYOUKYAKUHI", &T::FUTUUSYOUKYAKUHI},
        {"WARIMASISYOUKYAKUHI", &T::WARIMASISYOUKYAKUHI},
        {"JIGYOUSENYUWARIAI", &T::JIGYOUSENYUWARIAI},
        {"HITUYOUKEIHISANNYUUGAKU", &T::HITUYOUKEIHISANNYUUGAKU},
        {"MISYOUKYAKUZANDAKA", &T::MISYOUKYAKUZANDAKA},
        {"TEKIYOU_JYOUDAN", &T::TEKIYOU_JYOUDAN},
        {"TEKIYOU_GEDAN", &T::TEKIYOU_GEDAN},
    }};
    return kFields;
}

TST14_G_ITEM2 TST14_G_ITEM2::FromAsset(const TGenkaSyokyakuRec& asset, int hasuuMode) {
    if (!isDateSet(asset.AcqDate)) {
        throw EDataExportError("取得年月が設定されていません。", "資産名:" + asset.MEISYOU,
                               EDataExportError::kAssetIncomplete);
    }
    TST14_G_ITEM2 item;
    item.SISANMEI = asset.MEISYOU;
    item.SUURYO = QuantityText(asset.SURYO);
    const TWarekiRec acquired = wareki(asset.AcqDate);
    item.SYUTOKUNENGETU_GENGO = acquired.EraName;
    item.SYUTOKUNENGETU_NEN = std::to_string(acquired.Year);
    item.SYUTOKUNENGETU_TUKI = std::to_string(acquired.Month);
    item.SYUTOKUKINGAKU = YenText(asset.SYUTOKIN);
    item.KISYUTYOUBOKAKAKU = YenText(asset.OpeningValue);
    item.SYOUKYAKUKISOKINGAKU = YenText(asset.KISOKIN);

    // The tax-return program numbers the methods its own way.
    switch (asset.GSHOUHOU) {
        case kStraightLine:
            item.SYOUKYAKUHOUHOU = "2";
            item.SYOUKYAKURITU = "9.999";
            break;
        case kDecliningBalance:
            item.SYOUKYAKUHOUHOU = "1";
            item.SYOUKYAKURITU = "9.999";
            item.KAITEISYOUKYAKURITU = "9.999";
            break;
        case kEqualYearlyAmounts:
            item.SYOUKYAKUHOUHOU = "4";
            item.SYOUKYAKURITU = cappedRateText(asset.Rate);
            break;
        case kLumpSum36Months:
            item.SYOUKYAKUHOUHOU = "3";
            item.SYOUKYAKURITU = "1/3";
            break;
        case kLeasePeriod:
            item.SYOUKYAKUHOUHOU = "6";
            item.SYOUKYAKUMEI = "リース";
            item.SYOUKYAKURITU = cappedRateText(asset.Rate);
            break;
        default:
            break;
    }

    item.TAIYOUNENSU = PositiveIntegerText(asset.TAIYOUYY);
    item.SYOUKYAKUKIKAN = PositiveIntegerText(asset.Months);
    item.FUTUUSYOUKYAKUHI = YenText(asset.FUTUSYOUKIN);
    item.WARIMASISYOUKYAKUHI = YenText(asset.WARISYOUKIN);
    item.JIGYOUSENYUWARIAI = RatioText(asset.JIGYOUWARIAI);
    item.HITUYOUKEIHISANNYUUGAKU = YenText(asset.BusinessAmount);
    item.MISYOUKYAKUZANDAKA = YenText(asset.MATUMISYOUKIN);
    item.TEKIYOU_JYOUDAN = asset.TEKIYO;

    if (asset.GSHOUHOU != kDecliningBalance) {
        return item;
    }
    // Declining balance under the transitional rules: the label takes the
    // upper remarks line and the asset's own remarks move to the lower one.
    if (asset.TEIRITU200 != 0) {
        item.SYOUKYAKUHOUHOU = "6";
        item.SYOUKYAKUMEI = "定率";
        item.SYOUKYAKURITU = Rate5Text(asset.Rate);
        item.KAITEISYOUKYAKURITU = Rate5Text(asset.RevisedRate.toDouble());
        item.TEKIYOU_JYOUDAN = "200%定率法";
        item.TEKIYOU_GEDAN = asset.TEKIYO;
    } else if (asset.TEIRITU250 != 0) {
        item.KEIKASOTI = "1";
        item.TEKIYOU_JYOUDAN = "250%定率法";
        item.TEKIYOU_GEDAN = asset.TEKIYO;
    }
    if (asset.GuaranteedAmount > Money()) {
        // C: the year's amount at the ordinary rate. Short of the guaranteed
        // amount the asset depreciates on the revised cost and rate; the two
        // are compared unrounded, as the calculation compares them, and the
        // schedule shows both in whole yen.
        const Money ordinaryAmount = roundedProduct(asset.KISOKIN, asset.Rate, 1, hasuuMode);
        item.SYOUKYAKUHOSYOUGAKU = YenOrEmptyText(asset.GuaranteedAmount);
        item.KAITEISYUTOKUKAGAKU = YenText(asset.KAITEISYUTOKUKAGAKU);
        item.CHOUSEIMAESYOUKYAKUGAKU = YenText(ordinaryAmount);
        if (FallsShortOfGuarantee(asset.KISOKIN, Money::fromExtended(asset.Rate),
                                  asset.GuaranteeCost, asset.GuaranteeRatio)) {
            item.TEKIYOU_JYOUDAN = "改定償却";
            item.TEKIYOU_GEDAN = asset.TEKIYO;
        }
    }
    return item;
}

TST14_G_ITEM2 TST14_G_ITEM2::SmallAssetSummary(const TGenkaSyokyakuRecArray& smallAssets,
                                               Date periodFrom, int hasuuMode) {
    // The acquisition cost is the whole cost of the assets; only the amount
    // taken into expenses is the business share. Each asset's share is
    // rounded on its own before it is added.
    Money cost;
    Money businessShare;
    for (const TGenkaSyokyakuRec& asset : smallAssets) {
        cost += asset.SYUTOKIN;
        businessShare += roundedProduct(asset.SYUTOKIN, asset.JIGYOUWARIAI, 100, hasuuMode);
    }
    TST14_G_ITEM2 item;
    item.SISANMEI = "少額減価償却資産";
    const TWarekiRec yearStart = wareki(periodFrom);
    item.SYUTOKUNENGETU_GENGO = yearStart.EraName;
    item.SYUTOKUNENGETU_NEN = std::to_string(yearStart.Year);
    item.SYUTOKUKINGAKU = YenOrEmptyText(cost);
    item.SYOUKYAKUHOUHOU = "6";
    item.SYOUKYAKUMEI = "少額";
    item.HITUYOUKEIHISANNYUUGAKU = YenOrEmptyText(businessShare);
    item.TEKIYOU_JYOUDAN = "措法28の2";
    item.TEKIYOU_GEDAN = "（明細は別途保管）";
    return item;
}

}  // namespace rendo
