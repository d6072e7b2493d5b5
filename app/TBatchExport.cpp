#include "app/TBatchExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>

#include "app/TDatasetAcceptance.h"
#include "app/TInterruptGuard.h"
#include "data/AppTermination.h"
#include "data/TDM.h"
#include "data/TDataSentakuListCtl.h"
#include "data/TDatasetContext.h"
#include "depreciation/TACCINF.h"
#include "export/EDataExportError.h"
#include "export/TIntermediateFileTarget.h"
#include "export/TKessansyoReaderSource.h"
#include "export/TSyotokuzeiGenkaDataExport.h"
#include "export/TXmlSaveDoc.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

// A part of a file name: no path delimiter, no character that Windows file
// systems (where the tax-return program may read the folder) refuse, no
// control character, no leading dot (a hidden file), at most `maxBytes` bytes
// of UTF-8 cut between characters.
std::string fileNamePart(std::string_view text, size_t maxBytes) {
    std::string part;
    for (const char c : platform::trim(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string::npos) {
            part += '_';
        } else {
            part += c;
        }
    }
    part = platform::replaceAll(part, " ", "_");
    while (!part.empty() && part.front() == '.') {
        part.erase(0, 1);
    }
    if (part.size() > maxBytes) {
        size_t cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        part.resize(cut);
    }
    return part;
}

std::string grouped(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
        digits.insert(static_cast<size_t>(i), ",");
    }
    return (value < 0 ? "-" : "") + digits;
}

// One line of a text for a table cell or a report line.
std::string oneLine(std::string_view text) {
    std::string line;
    for (const char c : platform::trim(text)) {
        line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    return line;
}

bool mtimeOf(const std::string& path, timespec& when) {
    struct stat entry {};
    if (::stat(path.c_str(), &entry) != 0) {
        return false;
    }
    when = entry.st_mtim;
    return true;
}

bool newer(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Which dataset of how many, and the time since the run began, on one line
// that the next one overwrites.
class TProgress {
public:
    TProgress() : m_shown(::isatty(STDERR_FILENO) == 1) {}
    ~TProgress() {
        if (m_shown) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
        }
    }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    void Show(size_t index, size_t count, const std::string& name) const {
        if (!m_shown) {
            return;
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - m_start)
                                 .count();
        std::fprintf(stderr, "\r\033[K[%zu/%zu %lld:%02lld] %s", index + 1, count,
                     static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60),
                     name.c_str());
        std::fflush(stderr);
    }

private:
    bool m_shown;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace

TBatchExport::TBatchExport(TDM& dm, TSyotokuzeiGenkaDataExport& exporter, TOptions options)
    : m_dm(dm), m_exporter(exporter), m_options(std::move(options)) {}

int TBatchExport::YearOf(const TDataListRec& row) {
    if (isDateSet(row.KIMATU)) {
        return static_cast<int>(row.KIMATU.year());
    }
    return row.NENDO;
}

std::string TBatchExport::FileNameOf(const TDataListRec& row) {
    std::string code = fileNamePart(row.DATACODE, 40);
    if (code.empty()) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", row.REC);
        code = number;
    }
    const std::string name = fileNamePart(row.SHOUGOU.empty() ? row.ENTTEXT : row.SHOUGOU, 120);
    return code + "_" + (name.empty() ? "" : name + "_") + std::to_string(YearOf(row)) + ".xml";
}

std::vector<std::string> TBatchExport::FileNamesOf(const std::vector<TDataSentakuRec>& rows) {
    // Compared without regard to case: the folder may be on a share whose
    // file system does not tell "a001" from "A001".
    std::set<std::string> taken;
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const TDataSentakuRec& row : rows) {
        const std::string name = FileNameOf(row);
        const std::string stem = name.substr(0, name.size() - 4);
        std::string candidate = name;
        // Two rows with the same code, name and year: the list number tells
        // their files apart, and a further number when even that name is
        // another row's.
        for (int n = 1; !taken.insert(platform::toLowerAscii(candidate)).second; ++n) {
            candidate = stem + "_" + std::to_string(row.REC) +
                        (n == 1 ? std::string() : "_" + std::to_string(n)) + ".xml";
        }
        names.push_back(candidate);
    }
    return names;
}

bool TBatchExport::writtenThisRun(const std::string& path) const {
    struct stat entry {};
    return ::stat(path.c_str(), &entry) == 0 &&
           m_written.contains({static_cast<std::uint64_t>(entry.st_dev),
                               static_cast<std::uint64_t>(entry.st_ino)});
}

void TBatchExport::rememberWritten(const std::string& path) {
    struct stat entry {};
    if (::stat(path.c_str(), &entry) == 0) {
        m_written.insert(
            {static_cast<std::uint64_t>(entry.st_dev), static_cast<std::uint64_t>(entry.st_ino)});
    }
}

std::string TBatchExport::OutcomeText(TOutcome outcome) {
    switch (outcome) {
        case TOutcome::Written:
            return "作成";
        case TOutcome::Unchanged:
            return "変更なし";
        case TOutcome::Skipped:
            return "対象外";
        case TOutcome::Failed:
            return "失敗";
        case TOutcome::NotReached:
            break;
    }
    return "中断";
}

int TBatchExport::ExitCodeOf(const std::vector<TRow>& rows, bool strict, bool interrupted) {
    if (interrupted) {
        return 2;
    }
    for (const TRow& row : rows) {
        if (row.Outcome == TOutcome::Failed || row.Outcome == TOutcome::NotReached ||
            (strict && row.Outcome == TOutcome::Skipped)) {
            return 2;
        }
    }
    return 0;
}

std::string TBatchExport::ReportTsv(const std::vector<TRow>& rows) {
    std::ostringstream tsv;
    tsv << kReportHeading;
    for (const TRow& row : rows) {
        tsv << row.Rec << '\t' << oneLine(row.Code) << '\t' << oneLine(row.Name) << '\t' << row.Year
            << '\t' << OutcomeText(row.Outcome) << '\t' << oneLine(row.Reason) << '\t'
            << oneLine(row.File);
        if (row.Summary) {
            tsv << '\t' << row.Summary->Items << '\t' << row.Summary->AcquisitionCost << '\t'
                << row.Summary->OrdinaryDepreciation << '\t' << row.Summary->NecessaryExpenses
                << '\t' << row.Summary->Undepreciated;
        } else {
            tsv << "\t\t\t\t\t";
        }
        tsv << '\n';
    }
    return tsv.str();
}

bool TBatchExport::LooksLikeReport(std::string_view head) {
    static const std::string heading = platform::utf8ToCp932(kReportHeading);
    return platform::startsWith(head, heading);
}

TIntermediateFileTarget TBatchExport::CheckReportFile(const std::string& path) const {
    return TIntermediateFileTarget::CheckOwnFile(
        path, m_exporter.ProtectedFolders(), &LooksLikeReport, "報告ファイル",
        "出力先のフォルダにある " + std::string(kReportFile) +
            " は以前の報告ではないため、上書きできません。\n別のフォルダを指定してください。");
}

std::string TBatchExport::ReportText(const std::vector<TRow>& rows, bool interrupted) {
    std::ostringstream text;
    int counts[5] = {};
    for (const TRow& row : rows) {
        ++counts[static_cast<int>(row.Outcome)];
        char number[16];
        std::snprintf(number, sizeof number, "%4d", row.Rec);
        text << number << "  " << OutcomeText(row.Outcome) << "  " << oneLine(row.Name) << " ("
             << oneLine(row.Code) << ", " << row.Year << "年)";
        if (row.Summary) {
            text << "  " << row.Summary->Items << " 件  普通償却費 "
                 << grouped(row.Summary->OrdinaryDepreciation) << " 円  必要経費算入額 "
                 << grouped(row.Summary->NecessaryExpenses) << " 円";
        }
        text << "\n";
        if (!row.File.empty() &&
            (row.Outcome == TOutcome::Written || row.Outcome == TOutcome::Unchanged)) {
            text << "      " << row.File << "\n";
        }
        if (!row.Reason.empty()) {
            text << "      " << oneLine(row.Reason) << "\n";
        }
    }
    text << "作成 " << counts[0] << " 件、変更なし " << counts[1] << " 件、対象外 " << counts[2]
         << " 件、失敗 " << counts[3] << " 件";
    if (interrupted || counts[4] > 0) {
        text << "、中断により未処理 " << counts[4] << " 件";
    }
    text << "\n";
    return text.str();
}

void TBatchExport::closeDataset(const std::string& folder) {
    const auto& settings = frameworkSettings();
    try {
        if (!m_dm.IBDatabaseDAT().connected()) {
            m_dm.fnAccDatConnected(settings.Sys.DbHostName, folder, false);
        }
        m_dm.fnAccDatClose(folder, true, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

bool TBatchExport::isUnchanged(const std::string& folder, TRow& row) const {
    // Through the server the database is the server's file, which this
    // machine cannot look at: every dataset is exported again.
    if (m_options.Force || m_options.Client || writtenThisRun(row.File)) {
        return false;
    }
    timespec database{}, file{};
    if (!mtimeOf(platform::joinPath(folder, frameworkSettings().DataFile), database) ||
        !mtimeOf(row.File, file) || !newer(file, database)) {
        return false;
    }
    try {
        row.Summary = TIntermediateFileSummary::Read(row.File);
    } catch (const std::exception&) {
        return false;  // not a whole intermediate file: made again
    }
    return true;
}

void TBatchExport::exportOne(const TDataSentakuRec& entry, TRow& row) {
    auto& settings = frameworkSettings();
    const std::string folder = entry.LocalPath;
    if (entry.DATA_STATUS == 1) {
        row.Outcome = TOutcome::Skipped;
        row.Reason = "データが破損しています。";
        return;
    }
    if (entry.NETDRIVE == 1 && entry.KYOYULOCK == 0) {
        row.Outcome = TOutcome::Skipped;
        row.Reason = "このデータは共有取得が行われていません。";
        return;
    }
    if (!m_options.Client && !platform::dirExists(folder)) {
        row.Outcome = TOutcome::Skipped;
        row.Reason = "会計データのフォルダが見つかりません。" + folder;
        return;
    }
    if (isUnchanged(folder, row)) {
        row.Outcome = TOutcome::Unchanged;
        return;
    }
    settings.Sys.CurrentDataPath = folder;

    TDatasetAcceptance acceptance(m_dm, m_exporter.RequiredProgramVer);
    TDatasetCheck check = acceptance.ConnectAndCheck(settings.Sys.DbHostName, folder, true);
    const bool connected = check.Connected;
    if (check.Accepted()) {
        m_exporter.TakeDatasetBasics(accInf());
        check = TDatasetAcceptance::CheckKind(m_exporter.DataType);
    }
    if (!check.Accepted()) {
        if (connected) {
            closeDataset(folder);
        }
        // Refused because the run is ending (a data server that is gone):
        // the dataset was not reached, whatever the refusal says.
        if (TInterruptGuard::Interrupted()) {
            return;
        }
        // A right or version that could not be read is a database failure, a fiscal
        // year missing or outside the era table or an information file that
        // cannot be read damaged basics; a dataset that cannot be opened
        // (missing, damaged, cut short) does not qualify.
        const bool failed = check.Verdict == TDatasetVerdict::ReadFailed ||
                            check.Verdict == TDatasetVerdict::NoFiscalYear ||
                            check.Verdict == TDatasetVerdict::InfoFileUnreadable;
        row.Outcome = failed ? TOutcome::Failed : TOutcome::Skipped;
        row.Reason = check.Message;
        return;
    }

    TDatasetContext context(m_dm);
    m_exporter.SetReaderFactory(TKessansyoReaderSource::FactoryFor(context));
    std::optional<TXmlSaveDoc> doc;
    try {
        doc.emplace("1.0", "Shift_JIS", "");
        m_exporter.SetSystemNode(*doc);
        m_exporter.SetBasicNode(*doc);
        m_exporter.ExportData(*doc);
    } catch (const EDataExportError& e) {
        closeDataset(folder);
        row.Outcome = e.IsNotice() ? TOutcome::Skipped : TOutcome::Failed;
        row.Reason = std::string(e.what()) + " " + e.Detail;
        return;
    } catch (const std::exception& e) {
        closeDataset(folder);
        row.Outcome = TOutcome::Failed;
        row.Reason = e.what();
        return;
    }
    // The dataset is closed before its file is written, so that the file is
    // newer than every change the run itself made to the database.
    closeDataset(folder);
    const std::string findings = platform::trim(m_exporter.FindingsText());
    if (!m_exporter.OutOfDateAssets.empty()) {
        row.Outcome = TOutcome::Skipped;
        row.Reason = findings;
        return;
    }
    if (TInterruptGuard::Interrupted()) {
        return;  // abandoned before any byte of its file was written
    }
    // A name that leads to the file of a dataset written before in this run
    // (a link, or a share that ignores case) would replace that file.
    if (writtenThisRun(row.File)) {
        row.Outcome = TOutcome::Failed;
        row.Reason =
            "この実行で別の会計データの中間ファイルとして作成したファイルと同じファイルになるため、"
            "作成できません。";
        return;
    }
    try {
        m_exporter.ExportFile = row.File;
        m_exporter.SaveToExportFile(*doc);
    } catch (const std::exception& e) {
        row.Outcome = TOutcome::Failed;
        row.Reason = e.what();
        return;
    }
    rememberWritten(row.File);
    row.Outcome = TOutcome::Written;
    row.Reason = findings;
    try {
        row.Summary = TIntermediateFileSummary::Read(row.File);
    } catch (const std::exception& e) {
        row.Reason += (row.Reason.empty() ? "" : " ") +
                      std::string("中間ファイルを読み返せませんでした。") + e.what();
    }
}

int TBatchExport::Run(std::ostream& out) {
    auto& settings = frameworkSettings();
    const std::string folder =
        platform::withoutTrailingDelimiter(std::filesystem::absolute(m_options.OutputDir).string());
    // Refused before any dataset is opened, and before the folder is made: a
    // folder of the installation never receives the files.
    settings.Sys.CurrentDataPath.clear();
    const TIntermediateFileTarget probe = TIntermediateFileTarget::Check(
        platform::joinPath(folder, "0000_check_0000.xml"), m_exporter.ProtectedFolders());
    if (!probe.Accepted) {
        platform::showMessage(probe.Message + "\n" + folder, platform::MsgType::Error,
                              platform::MsgButtons::Ok);
        return 2;
    }
    if (!platform::dirExists(folder) && !TComDataExport::EnsureFolder(folder)) {
        platform::showMessage("出力先のフォルダを作成できません。\n" + folder,
                              platform::MsgType::Error, platform::MsgButtons::Ok);
        return 2;
    }

    // The report too: a report.tsv that leads to a database, into a data
    // folder or to a file that is not an earlier report stops the run before
    // any dataset is read, rather than losing that file at its end.
    const std::string reportFile = platform::joinPath(folder, kReportFile);
    if (const TIntermediateFileTarget report = CheckReportFile(reportFile); !report.Accepted) {
        platform::showMessage(report.Message + "\n" + reportFile, platform::MsgType::Error,
                              platform::MsgButtons::Ok);
        return 2;
    }

    TDataSentakuListCtl list(m_dm, m_options.Client ? 1 : 0);
    list.ListFilters().Name = 1;
    if (!list.Execute(false, 1, "", false)) {
        return 2;
    }

    m_rows.clear();
    m_written.clear();
    const std::vector<std::string> names = FileNamesOf(list.Entries());
    for (size_t i = 0; i < names.size(); ++i) {
        const TDataSentakuRec& entry = list.Entries()[i];
        TRow row;
        row.Rec = entry.REC;
        row.Code = entry.DATACODE;
        row.Name = entry.SHOUGOU.empty() ? entry.ENTTEXT : entry.SHOUGOU;
        row.Year = YearOf(entry);
        row.File = platform::joinPath(folder, names[i]);
        m_rows.push_back(std::move(row));
    }

    {
        const TProgress progress;
        for (size_t i = 0; i < m_rows.size() && !TInterruptGuard::Interrupted(); ++i) {
            progress.Show(i, m_rows.size(), m_rows[i].Name);
            exportOne(list.Entries()[i], m_rows[i]);
        }
    }
    const bool interrupted = TInterruptGuard::Interrupted();

    out << ReportText(m_rows, interrupted);
    out.flush();
    // Asked once more: the folder may have changed while the run worked.
    const TIntermediateFileTarget report = CheckReportFile(reportFile);
    if (!report.Accepted) {
        platform::showMessage(report.Message + "\n" + reportFile, platform::MsgType::Error,
                              platform::MsgButtons::Ok);
        return 2;
    }
    try {
        platform::writeFileAtomically(report.WritePath, platform::utf8ToCp932(ReportTsv(m_rows)));
    } catch (const std::exception& e) {
        platform::showMessage(std::string("報告ファイルを作成できません。\n") + e.what(),
                              platform::MsgType::Error, platform::MsgButtons::Ok);
        return 2;
    }
    return ExitCodeOf(m_rows, m_options.Strict, interrupted);
}

}  // namespace rendo
