/*
 * Implements the dataset checks that the wizard and the command line share. ConnectAndCheck runs
 * its steps in a fixed order: the information file, the connection, the basics, the operator's
 * right, the data version and the fiscal year. It returns the first refusal it meets. From the
 * right check on, a refused dataset is closed with the caller's record-use flag before returning,
 * so Connected stays true only on acceptance or when the basics cannot be read. CheckKind and
 * CheckFiscalYear are static and judge values the caller passes in.
 */
#include "app/TDatasetAcceptance.h"

#include "app/TVersionCheck.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "depreciation/TACCINF.h"
#include "depreciation/Wareki.h"
#include "platform/FrameworkSettings.h"

namespace rendo {

namespace {

// Appended by Question() after the refusal so the wizard can offer to reopen the data selection.
constexpr const char* kReselect = "データ選択画面を開き、別のデータを選択しますか？\n";

// blankLine is set only by the old-version refusal, so that Question() puts an empty line between
// that message and the question.
TDatasetCheck refusal(TDatasetVerdict verdict, std::string message, bool connected,
                      bool blankLine = false) {
    TDatasetCheck check;
    check.Verdict = verdict;
    check.Message = std::move(message);
    check.Connected = connected;
    check.QuestionAfterBlankLine = blankLine;
    return check;
}

}  // namespace

// For example, Message "X" gives "X\n" followed by kReselect, or "X\n\n" followed by kReselect
// when QuestionAfterBlankLine is set.
std::string TDatasetCheck::Question() const {
    return Message + (QuestionAfterBlankLine ? "\n\n" : "\n") + kReselect;
}

TDatasetCheck TDatasetAcceptance::ConnectAndCheck(std::string_view host, std::string_view folder,
                                                  bool recordUse) {
    // Asked before the dataset is opened, for the list as for the work: the
    // work would rewrite the file and the database is not to blame.
    TDataInfomation info(platform::frameworkSettings().ConnectMode);
    // Nothing is open yet, so this refusal reports Connected false and needs no close.
    if (const std::string problem = info.InfoFileProblem(folder); !problem.empty()) {
        return refusal(TDatasetVerdict::InfoFileUnreadable,
                       "会計データの情報ファイルを読み取れないため、処理できません。\nファイル: " +
                           TDataInfomation::IniFilePath(info.AccessPath(folder)) +
                           "\n理由: " + problem,
                       false);
    }
    // The connection itself failed, so there is nothing to close.
    if (!m_dm.fnAccDatConnected(host, folder, recordUse)) {
        return refusal(TDatasetVerdict::NotConnected, "データの接続に失敗しました。", false);
    }
    if (!m_dm.fnGetAccInfo()) {
        // The dataset is open but its basics are unreadable: Connected is reported true and the
        // dataset is left open, so the caller must close it.
        return refusal(TDatasetVerdict::NotConnected, "データの接続に失敗しました。", true);
    }
    // Each of the three outcomes is handled; both refusals close the dataset with the same
    // recordUse before returning.
    switch (m_dm.CheckDataRight()) {
        case TDM::TDataRight::Granted:
            break;
        case TDM::TDataRight::Refused:
            m_dm.fnAccDatClose(folder, recordUse, false);
            return refusal(TDatasetVerdict::NoRight, "このデータを扱う権限がありません。", false);
        case TDM::TDataRight::Failed:
            // Reported already as the database error it is.
            m_dm.fnAccDatClose(folder, recordUse, false);
            return refusal(TDatasetVerdict::ReadFailed, "データを扱う権限の確認に失敗しました。",
                           false);
    }
    // A version that cannot be read is the database failure it is (reported
    // already), not an old dataset.
    const std::optional<std::string> version = m_dm.ReadDataBaseVer();
    if (!version) {
        m_dm.fnAccDatClose(folder, recordUse, false);
        return refusal(TDatasetVerdict::ReadFailed,
                       "データベースのバージョンの取得に失敗しました。", false);
    }
    if (!TVersionCheck::Accepts(*version, m_requiredDataVersion)) {
        m_dm.fnAccDatClose(folder, recordUse, false);
        return refusal(
            TDatasetVerdict::OldDataVersion,
            "このプログラムで処理できるデータバージョンに達していません。\nデータバージョン:" +
                m_requiredDataVersion + "以降のデータを選択して下さい。",
            false, true);
    }
    // KISHU and KIMATU come from the basics loaded by fnGetAccInfo above, so this step must stay
    // after it; the year's own refusal is returned as built, after the close.
    if (TDatasetCheck year = CheckFiscalYear(accInf().KISHU, accInf().KIMATU, folder);
        !year.Accepted()) {
        m_dm.fnAccDatClose(folder, recordUse, false);
        return year;
    }
    // A default check has verdict Accepted and an empty Message; the dataset stays open for the
    // caller.
    TDatasetCheck accepted;
    accepted.Connected = true;
    return accepted;
}

TDatasetCheck TDatasetAcceptance::CheckKind(int dataType) {
    // Only a type of 2 is accepted; any other value is refused as NotIndividual.
    if (dataType == 2) {
        return {};
    }
    return refusal(
        TDatasetVerdict::NotIndividual,
        "指定された会計データは個人データではありません。\nもう一度、選びなおしてください。",
        false);
}

TDatasetCheck TDatasetAcceptance::CheckFiscalYear(Date first, Date last, std::string_view folder) {
    if (HasEraYear(first) && HasEraYear(last) && first <= last) {
        return {};
    }
    // A date that is not set is printed as 未設定, so the refusal still names both days when one is
    // missing.
    auto day = [](Date date) { return isDateSet(date) ? isoText(date) : std::string("未設定"); };
    return refusal(TDatasetVerdict::NoFiscalYear,
                   "会計データの会計期間が正しくないため、処理できません。\n期首 " + day(first) +
                       " 期末 " + day(last) + "\n会計データ:" + std::string(folder),
                   false);
}

}  // namespace rendo
