/*
 * Rewrites the logon's messages one line at a time for the command line. A line that points to the
 * server-settings button becomes advice naming the environment file's [SERVER] settings. The
 * window's notices of the end become command-line wording. Every other line goes through
 * TDataServerAdvice::Line with the host name.
 */
#include "app/TCommandLineAdvice.h"

#include <vector>

#include "data/TDataServerAdvice.h"
#include "platform/StringUtil.h"

namespace rendo {

std::string TCommandLineAdvice::ForCommandLine(std::string_view text,
                                               std::string_view environmentFile,
                                               std::string_view hostName) {
    const std::string file(environmentFile);
    const std::string settings =
        "環境設定ファイル " + file +
        " の [SERVER] セクション (HOSTNAME にデータサーバーのコンピュータ名、"
        "ポートを付けるときは「名前/ポート」、SYSDIR にサーバー上のデータフォルダ)";
    std::vector<std::string> lines = platform::splitLines(text);
    for (std::string& line : lines) {
        if (line.find("[サーバー設定]ボタン") != std::string::npos) {
            // The new line keeps the prefix that Numbering takes from the old one. With a prefix,
            // the advice asks the user to check the settings; without one, it asks them to set
            // them.
            const std::string numbering = TDataServerAdvice::Numbering(line);
            line = numbering + settings +
                   (numbering.empty() ? "を正しく設定して下さい。" : "が正しいか確認して下さい。");
        } else if (line.find("[OK]ボタンを押すとアプリケーションの終了処理に入ります") !=
                   std::string::npos) {
            // The window's notice of the end that follows a fatal error.
            line = "処理を中止します。";
        } else if (line == "アプリケーションが終了しましたら再起動して下さい。") {
            line = "原因を取り除いてから、もう一度実行して下さい。";
        } else {
            line = TDataServerAdvice::Line(line, hostName);
        }
    }
    // A text that ended in a line break ends in one again after the split and join.
    const bool closingBreak = !text.empty() && text.back() == '\n';
    return platform::join(lines, "\n") + (closingBreak ? "\n" : "");
}

}  // namespace rendo
