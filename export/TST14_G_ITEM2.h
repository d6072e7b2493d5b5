#pragma once

#include <array>
#include <string>

#include "depreciation/Date.h"
#include "depreciation/TGenkaSyokyakuRec.h"

namespace rendo {

// One line of the depreciation schedule that the tax-return program imports:
// one depreciable asset, or the single summary line of the small-amount
// assets acquired in the year. Each member is one element of a SISAN node,
// named as the member; an empty text is written as an empty element.
struct TST14_G_ITEM2 {
    std::string SISANMEI;                 // asset name
    std::string SUURYO;                   // quantity
    std::string SUURYOTANI;               // unit of the quantity
    std::string SYUTOKUNENGETU_GENGO;     // acquisition: era name
    std::string SYUTOKUNENGETU_NEN;       // acquisition: year within the era
    std::string SYUTOKUNENGETU_TUKI;      // acquisition: month
    std::string SYUTOKUKINGAKU;           // acquisition cost
    std::string SYOUKYAKUHOSYOUGAKU;      // guaranteed depreciation amount
    std::string KISYUTYOUBOKAKAKU;        // book value at the beginning of the year
    std::string SYOUKYAKUKISOKINGAKU;     // depreciation base
    std::string SYOUKYAKUHOUHOU;          // method code of the tax-return program
    std::string SYOUKYAKUMEI;             // method name
    std::string KEIKASOTI;                // transitional measure
    std::string TAIYOUNENSU;              // useful life in years
    std::string SYOUKYAKURITU;            // depreciation rate
    std::string KAITEISYOUKYAKURITU;      // revised depreciation rate
    std::string KAITEISYUTOKUKAGAKU;      // revised acquisition cost
    std::string SYOUKYAKUKIKAN;           // months of depreciation in the year
    std::string CHOUSEIMAESYOUKYAKUGAKU;  // depreciation before adjustment
    std::string FUTUUSYOUKYAKUHI;         // ordinary depreciation
    std::string WARIMASISYOUKYAKUHI;      // additional depreciation
    std::string JIGYOUSENYUWARIAI;        // business-use ratio in percent
    std::string HITUYOUKEIHISANNYUUGAKU;  // amount taken into necessary expenses
    std::string MISYOUKYAKUZANDAKA;       // undepreciated balance at the end of the year
    std::string TEKIYOU_JYOUDAN;          // remarks, upper line
    std::string TEKIYOU_GEDAN;            // remarks, lower line

    struct Field {
        const char* element;
        std::string TST14_G_ITEM2::*member;
    };
    static constexpr std::size_t kFieldCount = 26;
    // Every field with its element name, in the order of the file.
    static const std::array<Field, kFieldCount>& Fields();

    // The item of one depreciable asset (method code other than 5), with the
    // dataset's depreciation rounding mode (SDAI_HASUU1). Throws
    // EDataExportError (code 4) for an asset without acquisition date.
    static TST14_G_ITEM2 FromAsset(const TGenkaSyokyakuRec& asset, int hasuuMode);
    // The summary line of the small-amount assets acquired in the year; the
    // era of `periodFrom`, the first day of the fiscal year, dates it.
    static TST14_G_ITEM2 SmallAssetSummary(const TGenkaSyokyakuRecArray& smallAssets,
                                           Date periodFrom, int hasuuMode);
};

}  // namespace rendo
