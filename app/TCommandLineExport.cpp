#include "app/TCommandLineExport.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <stdexcept>

#include "app/EEnvironmentError.h"
#include "app/TAppInfoReader.h"
#include "app/TBatchExport.h"
#include "app/TCommandLineAdvice.h"
#include "app/TDatasetAcceptance.h"
#include "app/TDatasetListing.h"
#include "app/TEnvironment.h"
#include "app/TIntermediateFileSummary.h"
#include "app/TIntermediateFileWriting.h"
#include "app/TInterruptGuard.h"
#include "app/TPreviewFolder.h"
#include "app/TVersionCheck.h"
#include "data/AppTermination.h"
#include "data/DbErrorInfo.h"
#include "data/DbErrorReport.h"
#include "data/TDM.h"
#include "data/TDataListKey.h"
#include "data/TEnvironmentFile.h"
#include "data/TLogonService.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "depreciation/TACCINF.h"
#include "export/EDataExportError.h"
#include "export/TIntermediateFileTarget.h"
#include "export/TSyotokuzeiGenkaDataExport.h"
#include "platform/AtomicFile.h"
#include "platform/KnownFolders.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/RegistryFile.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;
using platform::MsgType;

namespace {

void tell(const std::string& text, MsgType type = MsgType::Error) {
    platform::showMessage(text, type, platform::MsgButtons::Ok);
}

// Reads the password: RENDO_PASSWORD, else one line of standard input, typed
// without echo when it comes from a terminal. Nothing when neither gave one
// (an empty line is an empty password; an input that ends at once is none).
std::optional<std::string> readPassword(std::istream& input) {
    if (const char* fromEnvironment = std::getenv("RENDO_PASSWORD")) {
        return fromEnvironment;
    }
    const bool terminal = &input == &std::cin && ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs("パスワード: ", stderr);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    const bool given = static_cast<bool>(std::getline(input, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    if (!given) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// The working folder of a data-list row, as the data selection would choose
// it: a shared dataset is worked on in its local copy under the system data
// folder, named after the row.
struct TListedDataset {
    bool found = false;
    std::string folder;
    bool sharedNotReceived = false;
};

TListedDataset listedDataset(TDM& dm, int rec) {
    TListedDataset listed;
    const auto& settings = frameworkSettings();
    db::Transaction transaction(dm.IBDatabaseDEF());
    transaction.params() = {"read_committed", "rec_version", "nowait"};
    transaction.start();
    db::Query query(dm.IBDatabaseDEF(), transaction);
    query.setSql(
        "SELECT PASNAME,NETDRIVE,KYOYULOCK FROM DATALIST\n"
        "WHERE (GROUPID=:GROUPID) AND (REC=:REC)");
    query.param("GROUPID").setInt(settings.Sys.GroupId);
    query.param("REC").setInt(rec);
    query.open();
    if (!query.eof()) {
        listed.found = true;
        const std::string registered = platform::withoutTrailingDelimiter(
            platform::replaceAll(query.field("PASNAME").asString(), "\\", "/"));
        const bool onShare = query.field("NETDRIVE").asInt() == 1 && !registered.empty();
        if (onShare) {
            listed.folder = LocalDataFolder(settings.Sys.SysDataDir, rec);
            listed.sharedNotReceived =
                listed.folder != registered && query.field("KYOYULOCK").asInt() == 0;
        } else {
            listed.folder = registered;
        }
    }
    query.close();
    transaction.commit();
    return listed;
}

// Everything after a successful logon, so that the way out can always close
// the dataset, remove the logon record and disconnect.
// While it lives, messages are written to standard error with the window-only
// advice in its command-line form.
class TCommandLineMessages {
public:
    TCommandLineMessages() {
        m_previous = platform::setMessagePresenter([this](const platform::MessageRequest& request) {
            // The fatal message (a data server that is gone) is the last word:
            // every step on the way out fails for the same reason.
            if (dbErrorFatal()) {
                if (m_fatalTold) {
                    return platform::MsgResult::Ok;
                }
                m_fatalTold = true;
            }
            platform::MessageRequest shown = request;
            shown.text = TCommandLineAdvice::ForCommandLine(request.text,
                                                            frameworkSettings().EnvironmentFile,
                                                            frameworkSettings().Sys.DbHostName);
            return m_previous ? m_previous(shown) : platform::presentOnStandardError(shown);
        });
    }
    ~TCommandLineMessages() { platform::setMessagePresenter(std::move(m_previous)); }
    TCommandLineMessages(const TCommandLineMessages&) = delete;
    TCommandLineMessages& operator=(const TCommandLineMessages&) = delete;

private:
    platform::MessagePresenter m_previous;
    bool m_fatalTold = false;
};

class TSession {
public:
    explicit TSession(TDM& dm) : m_dm(dm) {}
    ~TSession() { close(); }
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    void datasetOpened() { m_datasetOpen = true; }

    void close() noexcept {
        try {
            auto& settings = frameworkSettings();
            if (m_datasetOpen) {
                m_datasetOpen = false;
                if (!m_dm.IBDatabaseDAT().connected()) {
                    m_dm.fnAccDatConnected(settings.Sys.DbHostName, settings.Sys.CurrentDataPath,
                                           false);
                }
                m_dm.fnAccDatClose(settings.Sys.CurrentDataPath, true, false);
            }
            if (m_loggedOn) {
                m_loggedOn = false;
                if (!m_dm.IBDatabaseDEF().connected()) {
                    m_dm.fnAccDefConnected(settings.Sys.DbHostName, true);
                }
                m_dm.DeleteLogonInfo();
                if (m_dm.IBDatabaseDEF().connected()) {
                    m_dm.IBDatabaseDEF().disconnect();
                }
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }

private:
    TDM& m_dm;
    bool m_datasetOpen = false;
    bool m_loggedOn = true;
};

std::string absolute(const std::string& path) {
    if (path.empty() || path.front() == platform::kPathDelimiter) {
        return path;
    }
    char* cwd = ::getcwd(nullptr, 0);
    const std::string here = cwd ? cwd : "";
    std::free(cwd);
    return platform::joinPath(here, path);
}

}  // namespace

int TCommandLineExport::ExitCodeOf(TDatasetVerdict verdict) {
    switch (verdict) {
        case TDatasetVerdict::Accepted:
            return kCreated;
        case TDatasetVerdict::NoRight:
        case TDatasetVerdict::OldDataVersion:
        case TDatasetVerdict::NotIndividual:
            return kStopped;
        case TDatasetVerdict::NotConnected:
        case TDatasetVerdict::ReadFailed:
        case TDatasetVerdict::NoFiscalYear:  // a dataset whose basics are damaged
        case TDatasetVerdict::InfoFileUnreadable:
            break;
    }
    return kFailed;
}

bool TCommandLineExport::IsCommandLine(int argc, char** argv) {
    return argc >= 2 && platform::startsWith(argv[1], "-");
}

std::string TCommandLineExport::HelpText() {
    return "使い方: soranis-rendo --export [オプション]\n"
           "\n"
           "会計データの減価償却資産から、所得税の減価償却の中間ファイル (Shift_JIS の XML) を"
           "ウィザードを開かずに作成します。\n"
           "\n"
           "  --operator CODE   オペレータコード (省略時は環境変数 RENDO_OPERATOR)\n"
           "  --client          データサーバーへ接続する (環境設定ファイルの SERVER の設定)\n"
           "  --data-dir DIR    会計データのフォルダ\n"
           "  --data-no N       データリストの番号で会計データを指定する\n"
           "  --output FILE     作成する中間ファイル (必須)\n"
           "  --all             データリストのすべての会計データの中間ファイルを作成する\n"
           "  --output-dir DIR  --all の中間ファイルと報告 (report.tsv) を作成するフォルダ\n"
           "  --force           --all で、会計データより新しい中間ファイルも作成しなおす。\n"
           "                    --output で、別の顧問先や年度の中間ファイルも置き換える\n"
           "  --summary         作成した中間ファイルの概要を表示する\n"
           "  --strict          会計データの償却費が計算と合わない資産があれば作成しない\n"
           "  --preview         中間ファイルに書かれる減価償却資産の明細を表示する "
           "(ファイルは作らない)\n"
           "  --list            選択できる会計データの一覧と、この連動の対象かどうかを表示する\n"
           "  --format=tsv      表をタブ区切りで出力する (スクリプト向け)\n"
           "  --version         バージョンを表示する\n"
           "  --help, -h        この説明を表示する\n"
           "\n"
           "パスワードはコマンドラインでは受け取りません。環境変数 RENDO_PASSWORD、\n"
           "なければ標準入力の1行目から読み取ります。\n"
           "\n"
           "終了コード: 0 作成しました / 1 中止しました (データの条件を満たさない等) /\n"
           "            2 作成できませんでした\n";
}

std::string TCommandLineExport::VersionText() {
    return std::string("soranis-rendo ") + RENDO_VERSION + "\n";
}

TCommandLineExport::TOptions TCommandLineExport::Parse(const std::vector<std::string>& arguments) {
    TOptions options;
    if (const char* code = std::getenv("RENDO_OPERATOR")) {
        options.operatorCode = code;
    }
    bool exportAsked = false;
    // An option given twice is a mistake whichever one was meant (the second
    // --output of a script's two lines would silently win).
    std::set<std::string> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const std::string name = a.substr(0, a.find('='));
        if (platform::startsWith(a, "-") && !given.insert(name == "-h" ? "--help" : name).second) {
            throw std::invalid_argument("オプションが二度指定されています: " + name);
        }
        // A value that looks like an option (or "-", standard input or
        // output to other programs) is a forgotten value, never a file name.
        auto value = [&]() -> std::string {
            if (i + 1 >= arguments.size() || platform::startsWith(arguments[i + 1], "-")) {
                throw std::invalid_argument(a + " には値が必要です。");
            }
            // A line break or another control character in a path or code
            // is a mistake or a trap, never a file or folder to use.
            if (platform::hasControlCharacter(arguments[i + 1])) {
                throw std::invalid_argument(a + " の値に改行などの制御文字は使えません。");
            }
            return arguments[++i];
        };
        if (a == "--export") {
            exportAsked = true;
        } else if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "--operator") {
            options.operatorCode = value();
        } else if (a == "--client") {
            options.client = true;
        } else if (a == "--data-dir") {
            options.dataFolder = value();
        } else if (a == "--data-no") {
            const std::string text = value();
            const std::optional<long long> n = platform::parseInteger(text);
            if (!n || *n <= 0 || *n > 999999) {
                throw std::invalid_argument("データリストの番号が正しくありません: " + text);
            }
            options.dataNo = static_cast<int>(*n);
        } else if (a == "--output") {
            options.outputFile = value();
        } else if (a == "--all") {
            options.all = true;
        } else if (a == "--output-dir") {
            options.outputDir = value();
        } else if (a == "--force") {
            options.force = true;
        } else if (a == "--summary") {
            options.summary = true;
        } else if (a == "--strict") {
            options.strict = true;
        } else if (a == "--preview") {
            options.preview = true;
        } else if (a == "--list") {
            options.list = true;
        } else if (a == "--format" || platform::startsWith(a, "--format=")) {
            const std::string format = a == "--format" ? value() : a.substr(9);
            if (format != "tsv" && format != "text") {
                throw std::invalid_argument("--format には tsv か text を指定してください: " +
                                            format);
            }
            options.tsv = format == "tsv";
        } else if (a == "--password" || platform::startsWith(a, "--password=")) {
            throw std::invalid_argument(
                "パスワードはコマンドラインでは指定できません。環境変数 RENDO_PASSWORD "
                "または標準入力で渡してください。");
        } else {
            throw std::invalid_argument("不明なオプションです: " + a);
        }
    }
    if (options.help || options.version) {
        return options;
    }
    if (int(exportAsked) + int(options.preview) + int(options.list) != 1) {
        throw std::invalid_argument("--export、--preview、--list のどれか一つを指定してください。");
    }
    if (platform::trim(options.operatorCode).empty()) {
        throw std::invalid_argument(
            "オペレータコードが指定されていません。--operator (または環境変数 RENDO_OPERATOR) "
            "で指定してください。");
    }
    if (platform::trim(options.operatorCode).find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument("オペレータコードは数字で指定してください: " +
                                    options.operatorCode);
    }
    if (options.all) {
        if (options.preview || options.list || options.summary || !options.outputFile.empty() ||
            !options.dataFolder.empty() || options.dataNo) {
            throw std::invalid_argument(
                "--all には --output-dir だけを指定してください (--output, --data-dir, --data-no, "
                "--summary, --preview は指定できません)。");
        }
        if (options.outputDir.empty()) {
            throw std::invalid_argument(
                "中間ファイルを作成するフォルダを --output-dir で指定してください。");
        }
        return options;
    }
    if (!options.outputDir.empty()) {
        throw std::invalid_argument("--output-dir は --all と共に指定してください。");
    }
    if (options.force && options.outputFile.empty()) {
        throw std::invalid_argument("--force は --all か --output と共に指定してください。");
    }
    if (options.list) {
        if (!options.dataFolder.empty() || options.dataNo || !options.outputFile.empty()) {
            throw std::invalid_argument(
                "--list には --data-dir、--data-no、--output は指定できません。");
        }
        return options;
    }
    if (options.preview && !options.outputFile.empty()) {
        throw std::invalid_argument(
            "--preview はファイルを作りません。--output は指定できません。");
    }
    if (!options.preview && options.outputFile.empty()) {
        throw std::invalid_argument("作成する中間ファイルを --output で指定してください。");
    }
    if (options.dataFolder.empty() == !options.dataNo.has_value()) {
        throw std::invalid_argument(
            "--data-dir か --data-no のどちらか一方で会計データを指定してください。");
    }
    return options;
}

int TCommandLineExport::Run(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    TOptions options;
    try {
        options = Parse(arguments);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s\n\n%s", e.what(), HelpText().c_str());
        return kFailed;
    }
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return kCreated;
    }
    if (options.version) {
        std::fputs(VersionText().c_str(), stdout);
        return kCreated;
    }
    // The embedded engine reaches the installation's data folders only, and
    // the dataset folder named here: a folder of the data list elsewhere is
    // refused by the engine itself.
    TEnvironment::ConfineDatabaseEngine({options.dataFolder});
    // An error that nothing below caught still unwinds the session, which
    // closes the dataset and removes the logon record on its way out.
    try {
        return Execute(options, platform::KnownFolders::programFile(), std::cin, std::cout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return kFailed;
    }
}

int TCommandLineExport::Execute(const TOptions& options, const std::string& programFile,
                                std::istream& passwordInput, std::ostream& out) {
    auto& settings = frameworkSettings();
    setTerminationHandler([] {});
    const TCommandLineMessages messages;
    // Named in the messages from the first step on ("...を終了します").
    settings.DisplayName = TEnvironment::kDisplayName;

    // Application information and the export object, as the main window
    // builds them.
    TAppInfo info;
    const int read = TAppInfoReader::Read(programFile, info);
    if (read != TAppInfoReader::kRead) {
        tell(TAppInfoReader::MessageFor(read));
        return kFailed;
    }
    TAppInfoReader::CopyToFramework(info, settings);
    // Everything before the environment step is in place; it also decides
    // where the linkage settings file lies.
    try {
        TEnvironment::Initialise(programFile, settings);
    } catch (const EEnvironmentError& e) {
        tell(e.what());
        return kFailed;
    }
    std::unique_ptr<TSyotokuzeiGenkaDataExport> exporter;
    try {
        exporter = std::make_unique<TSyotokuzeiGenkaDataExport>(std::string(), 0);
    } catch (const std::exception& e) {
        tell("起動情報の初期化に失敗しました。アプリケーションを強制終了します。\n" +
             std::string(e.what()));
        return kFailed;
    }
    // Looking writes nothing: the linkage settings stay as they were. A run
    // over every dataset leaves them too: none of its files is the one file
    // the wizard should offer next.
    if (options.preview || options.list || options.all) {
        exporter->LeaveTargetSettingsAsTheyAre();
    }
    if (exporter->TargetName.empty()) {
        tell("起動情報の初期化に失敗しました。アプリケーションを強制終了します。");
        return kFailed;
    }
    if (const std::string refusal = TVersionCheck::InstalledProductRefusal(
            info.AppTitle, exporter->ProgramVer, exporter->RequiredProgramVer,
            platform::RegistryFile::defaultPath());
        !refusal.empty()) {
        tell(refusal);
        return kFailed;
    }

    TDM dm;
    const std::optional<std::string> password = readPassword(passwordInput);
    if (!password) {
        tell(
            "パスワードが渡されていません。環境変数 RENDO_PASSWORD か標準入力の1行目で"
            "渡してください。");
        return kFailed;
    }
    TLogonService logon(dm, TEnvironmentFile(settings.EnvironmentFile));
    if (logon.Logon(options.client ? 1 : 0, options.operatorCode, *password) !=
        TLogonResult::LoggedOn) {
        return kFailed;
    }
    // From here on an interrupt ends the run at its next step, through the
    // session's way out: the dataset is closed and the logon record removed.
    // Installed after the logon, when the database engine has set up its own
    // handlers, so that ours are the ones that answer.
    const TInterruptGuard interrupts;
    TSession session(dm);
    // A stop asked for during the logon (held back until now) ends the run
    // before any dataset is opened.
    if (TInterruptGuard::Interrupted() && !options.all) {
        tell(options.list || options.preview ? "中断されました。"
                                             : "中断されたため、中間ファイルを作成しませんでした。",
             MsgType::Warning);
        return kFailed;
    }
    if (!dm.fnGetSysDef()) {
        return kFailed;
    }
    dm.fnGetGengo();
    if (options.all) {
        const int code =
            TBatchExport(dm, *exporter,
                         {options.outputDir, options.client, options.strict, options.force})
                .Run(out);
        session.close();
        return code;
    }

    if (options.list) {
        try {
            out << TDatasetListing::Table(dm, exporter->RequiredProgramVer, options.tsv);
        } catch (const std::exception& e) {
            tell(e.what());
            return kFailed;
        }
        out.flush();
        session.close();
        return terminationRequested() ? kFailed : kCreated;
    }

    // The dataset.
    std::string folder = options.dataFolder;
    if (options.dataNo) {
        TListedDataset listed;
        try {
            listed = listedDataset(dm, *options.dataNo);
        } catch (const db::FbError& e) {
            ReportDbError(DbErrorInfo(e), "TCommandLineExport.DataList",
                          "データリストの取得に失敗しました。", true);
            return kFailed;
        }
        if (!listed.found) {
            tell("データリストに番号 " + std::to_string(*options.dataNo) +
                 " の会計データが登録されていません。");
            return kFailed;
        }
        if (listed.sharedNotReceived) {
            tell("このデータは共有取得が行われていません。", MsgType::Warning);
            return kStopped;
        }
        folder = listed.folder;
    } else {
        folder = platform::withoutTrailingDelimiter(folder);
        if (!options.client) {
            folder = absolute(folder);
        }
    }
    if (!options.client && !platform::dirExists(folder)) {
        tell("会計データのフォルダが見つかりません。\n" + folder);
        return kFailed;
    }
    settings.Sys.CurrentDataPath = folder;

    // The wizard's checks. A dataset that cannot be opened or read (missing,
    // damaged, cut short) or whose right cannot be checked is a failure, not a
    // dataset that does not qualify.
    TDatasetAcceptance acceptance(dm, exporter->RequiredProgramVer);
    TDatasetCheck check = acceptance.ConnectAndCheck(settings.Sys.DbHostName, folder, true);
    if (check.Connected) {
        session.datasetOpened();
    }
    if (check.Accepted()) {
        exporter->TakeDatasetBasics(accInf());
        check = TDatasetAcceptance::CheckKind(exporter->DataType);
    }
    if (!check.Accepted()) {
        // A failed read of the right or the version was reported as the
        // database error it is.
        if (check.Verdict != TDatasetVerdict::ReadFailed) {
            tell(check.Message, check.Verdict == TDatasetVerdict::NotIndividual ? MsgType::Warning
                                                                                : MsgType::Error);
        }
        return ExitCodeOf(check.Verdict);
    }

    // The file: always the one the command names. The one last used (kept in
    // the linkage settings for the wizard's file field) may belong to another
    // client. A preview writes the file into a private folder of its own, reads
    // it back and removes it, so that what it shows is what the file would
    // hold; the last file of the linkage settings stays as it was.
    std::optional<TPreviewFolder> previewFolder;
    std::string target;
    if (options.preview) {
        try {
            previewFolder.emplace();
        } catch (const std::exception& e) {
            tell(std::string(e.what()) + "\n中間ファイルの作成に失敗しました。");
            return kFailed;
        }
        target = previewFolder->file("preview.xml");
    } else {
        exporter->ExportFile = absolute(options.outputFile);
        target = exporter->ExportFile;
    }
    if (platform::extractFileName(target).empty()) {
        tell("中間ﾌｧｲﾙが指定されていません。\n--output で中間ファイルを指定してください。",
             MsgType::Warning);
        return kFailed;
    }
    // Refused before the work rather than after it; the export asks the same
    // rule again when it writes.
    if (!options.preview) {
        const TIntermediateFileTarget checked =
            TIntermediateFileTarget::Check(target, exporter->ProtectedFolders());
        if (!checked.Accepted) {
            tell(checked.Message + "\n" + target);
            return kFailed;
        }
        // A script that names the same file for every client would replace
        // one client's file with another's without a word.
        if (const std::string other =
                TIntermediateFileTarget::OtherOwnersFile(checked.WritePath, exporter->FileOwner());
            !other.empty() && !options.force) {
            tell(other + target + "\n置き換える場合は --force を指定してください。");
            return kFailed;
        }
        if (const std::string problem = TIntermediateFileTarget::FolderProblem(checked.WritePath);
            !problem.empty()) {
            tell(problem);
            return kFailed;
        }
    }
    try {
        TIntermediateFileWriting writing(*exporter, dm);
        writing.Build(options.preview ? target : std::string());
        if (TInterruptGuard::Interrupted()) {
            // The temporary file goes with the document; the way out closes
            // the dataset and removes the logon record.
            tell("中断されたため、中間ファイルを作成しませんでした。", MsgType::Warning);
            return kFailed;
        }
        const std::string findings = exporter->FindingsText();
        if (options.strict && !exporter->OutOfDateAssets.empty()) {
            tell(findings + "--strict が指定されているため、中間ファイルを作成しません。");
            return kStopped;
        }
        if (!findings.empty()) {
            tell(findings.substr(0, findings.size() - 1), MsgType::Warning);
        }
        writing.Save();
    } catch (const EDataExportError& e) {
        const bool information = e.IsNotice();
        tell(std::string(e.what()) + "\n" + e.Detail + "\n",
             information ? MsgType::Information : MsgType::Error);
        if (information) {
            return kStopped;
        }
        tell("中間ファイルの作成に失敗しました。");
        return kFailed;
    } catch (const std::exception& e) {
        tell("中間ファイルを作成できませんでした。\n" + target +
             "\n理由: " + platform::systemReasonOf(e) + "\n中間ファイルの作成に失敗しました。");
        return kFailed;
    }

    if (options.preview) {
        try {
            const TIntermediateFileSummary summary = TIntermediateFileSummary::Read(target);
            if (options.tsv) {
                out << summary.ScheduleTsv();
            } else {
                out << summary.Text() << "\n" << summary.ScheduleText();
            }
        } catch (const std::exception& e) {
            tell(std::string("中間ファイルを読み返せませんでした。\n") + e.what());
            return kFailed;
        }
        out.flush();
        session.close();
        return terminationRequested() ? kFailed : kCreated;
    }
    out << exporter->ExportFile << "\n";
    if (options.summary) {
        try {
            out << TIntermediateFileSummary::Read(exporter->ExportFile).Text();
        } catch (const std::exception& e) {
            tell(std::string("中間ファイルを読み返せませんでした。\n") + e.what());
            return kFailed;
        }
    }
    out.flush();
    session.close();
    return terminationRequested() ? kFailed : kCreated;
}

}  // namespace rendo
