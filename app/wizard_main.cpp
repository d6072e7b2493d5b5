#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/TCommandLineExport.h"
#include "app/TEnvironment.h"
#include "app/TWizardApplication.h"
#include "platform/KnownFolders.h"

// The wizard's program. soranis-rendo starts it (with its own arguments) for
// everything but the command-line export, which never loads Qt.
int main(int argc, char** argv) {
    if (!rendo::TWizardApplication::DisplayAvailable()) {
        std::fputs(
            "連動ﾃﾞｰﾀの作成のウィザードを開く画面がありません (DISPLAY が設定されていません)。\n"
            "画面のない環境では --export で中間ファイルを作成できます。\n\n",
            stderr);
        std::fputs(rendo::TCommandLineExport::HelpText().c_str(), stderr);
        return rendo::TCommandLineExport::kFailed;
    }
    // The embedded engine reaches the installation's data folders only.
    rendo::TEnvironment::ConfineDatabaseEngine();
    QApplication app(argc, argv);
    // Qt takes its own options (-platform ...) out of argv.
    const QStringList qtArguments = QApplication::arguments();
    std::vector<std::string> arguments;
    for (qsizetype i = 1; i < qtArguments.size(); ++i) {
        arguments.push_back(qtArguments[i].toStdString());
    }
    return rendo::TWizardApplication::Run(arguments, rendo::platform::KnownFolders::programFile());
}
