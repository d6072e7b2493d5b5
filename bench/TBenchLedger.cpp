#include "bench/TBenchLedger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tools/TSampleCatalogue.h"

namespace rendo {

namespace {

// The general business dataset of the sample installation: its ledger shows
// every case that the depreciation rules distinguish.
TSampleDataset generalSample() {
    for (TSampleDataset& dataset : TSampleCatalogue::Datasets()) {
        if (dataset.REC == TSampleCatalogue::kGeneral) {
            return dataset;
        }
    }
    throw std::logic_error("the sample catalogue has no general business dataset");
}

std::int64_t scaled(std::int64_t yen, double factor) {
    return std::llround(static_cast<double>(yen) * factor);
}

std::optional<std::int64_t> scaled(const std::optional<std::int64_t>& yen, double factor) {
    return yen ? std::optional(scaled(*yen, factor)) : std::nullopt;
}

// Lump-sum and small assets stay as they are: their costs sit just below the
// limits that make them such assets.
bool keepsItsCost(const TSampleAsset& asset) {
    return asset.GSHOUHOU == 4 || asset.GSHOUHOU == 5;
}

TSampleAsset variant(const TSampleAsset& model, int index, int round, bool scale) {
    TSampleAsset asset = model;
    asset.REC = index + 1;
    char number[16];
    std::snprintf(number, sizeof number, "%07d", index + 1);
    asset.KANRI = number;
    // The name keeps within the ledger's 20 characters: the longest sample
    // name has 12, the round number at most 5 more.
    asset.MEISYOU = model.MEISYOU + " " + std::to_string(round + 1);
    if (scale && !keepsItsCost(model)) {
        // 100 %, 125 %, ... 275 % of the sample's figures: every ratio that
        // decides the case (book value against cost, the 5 % limit, the
        // guaranteed amount) stays as it was.
        const double factor = 1.0 + 0.25 * (round % 8);
        asset.SYUTOKIN = scaled(model.SYUTOKIN, factor);
        asset.KISYUMISYOUKIN = scaled(model.KISYUMISYOUKIN, factor);
        asset.FUTUSYOUKIN = scaled(model.FUTUSYOUKIN, factor);
        asset.WARISYOUKIN = scaled(model.WARISYOUKIN, factor);
        asset.ZANKAHOSYOUGAKU = scaled(model.ZANKAHOSYOUGAKU, factor);
        asset.SYUTOKUKAGAKUCHOSEI = scaled(model.SYUTOKUKAGAKUCHOSEI, factor);
        asset.KAITEISYUTOKUKAGAKU = scaled(model.KAITEISYUTOKUKAGAKU, factor);
        asset.inputBase = scaled(model.inputBase, factor);
        asset.inputRevisedCost = scaled(model.inputRevisedCost, factor);
    }
    return asset;
}

// The sample's cases repeated by index until the ledger holds `assetCount`
// assets, their figures scaled by round or as they are.
std::vector<TSampleAsset> repeatedCases(int assetCount, bool scale) {
    const std::vector<TSampleAsset> cases = generalSample().assets;
    const int caseCount = static_cast<int>(cases.size());
    if (assetCount < caseCount) {
        throw std::invalid_argument("a ledger for measuring needs at least " +
                                    std::to_string(caseCount) + " assets");
    }
    std::vector<TSampleAsset> assets;
    assets.reserve(static_cast<size_t>(assetCount));
    for (int index = 0; index < assetCount; ++index) {
        assets.push_back(variant(cases[static_cast<size_t>(index % caseCount)], index,
                                 index / caseCount, scale));
    }
    return assets;
}

}  // namespace

int TBenchLedger::MinimumAssets() {
    return static_cast<int>(generalSample().assets.size());
}

TSampleDataset TBenchLedger::Dataset(int assetCount) {
    TSampleDataset dataset = generalSample();
    dataset.REC = assetCount;
    dataset.ENTTEXT = "計測用 " + std::to_string(assetCount) + "件";
    dataset.DATACODE = "Z" + std::to_string(assetCount);
    dataset.assets = repeatedCases(assetCount, true);
    return dataset;
}

TSampleDataset TBenchLedger::ClientDataset(int assetCount, int number) {
    TSampleDataset dataset = generalSample();
    // Unscaled: the stored figures of every asset are those the export
    // computes, so that the run over every dataset writes each file (a
    // ledger not brought up to date is skipped there).
    dataset.assets = repeatedCases(assetCount, false);
    char code[16];
    std::snprintf(code, sizeof code, "B%03d", number);
    dataset.REC = number;
    dataset.DATACODE = code;
    dataset.ENTTEXT = "計測用顧客 " + std::to_string(number);
    dataset.SHOUGOU = dataset.ENTTEXT;
    return dataset;
}

std::int64_t TBenchLedger::ExpectedItems(const TSampleDataset& dataset) {
    const auto isSmall = [](const TSampleAsset& a) { return a.GSHOUHOU == 5; };
    // An asset acquired after the year is not part of it.
    const auto laterYear = [&](const TSampleAsset& a) {
        return a.SYUTODATE && *a.SYUTODATE > dataset.KIMATU;
    };
    const std::int64_t ordinary =
        std::count_if(dataset.assets.begin(), dataset.assets.end(),
                      [&](const TSampleAsset& a) { return !isSmall(a) && !laterYear(a); });
    const bool smallInYear =
        std::any_of(dataset.assets.begin(), dataset.assets.end(), [&](const TSampleAsset& a) {
            return isSmall(a) && a.SYUTODATE && *a.SYUTODATE >= dataset.KISHU && !laterYear(a);
        });
    return ordinary + (smallInYear ? 1 : 0);
}

}  // namespace rendo
