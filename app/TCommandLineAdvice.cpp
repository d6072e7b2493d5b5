#include "app/TCommandLineAdvice.h"

#include <vector>

#include "platform/StringUtil.h"

namespace rendo {

namespace {

// The numbering of a reason line ("２）"), kept when its text is replaced.
std::string numbering(const std::string& line) {
    const std::string mark = "）";
    const size_t at = line.find(mark);
    return at == std::string::npos || at > 8 ? std::string() : line.substr(0, at + mark.size());
}

}  // namespace

std::string TCommandLineAdvice::ForCommandLine(std::string_view text,
                                               std::string_view environmentFile) {
    const std::string file(environmentFile);
    const std::string settings =
        "環境設定ファイル " + file +
        " の [SERVER] セクション (HOSTNAME にデータサーバーのコンピュータ名、"
        "ポートを付けるときは「名前/ポート」、SYSDIR にサーバー上のデータフォルダ)";
    std::vector<std::string> lines = platform::splitLines(text);
    for (std::string& line : lines) {
        if (line.find("[サーバー設定]ボタン") != std::string::npos) {
            line = numbering(line) + settings +
                   (numbering(line).empty() ? "を正しく設定して下さい。"
                                            : "が正しいか確認して下さい。");
        } else if (line.find("FireBirdサービスが起動しているか") != std::string::npos) {
            line = numbering(line) +
                   "データサーバーが起動しているか確認して下さい (サーバーのコンピュータで "
                   "rendo-server status)。";
        } else if (line.find("[OK]ボタンを押すとアプリケーションの終了処理に入ります") !=
                   std::string::npos) {
            // The window's notice of the end that follows a fatal error.
            line = "処理を中止します。";
        } else if (line == "アプリケーションが終了しましたら再起動して下さい。") {
            line = "原因を取り除いてから、もう一度実行して下さい。";
        } else if (line.find("Windowsファイヤーウォール") != std::string::npos) {
            line = numbering(line) +
                   "ファイアウォールが有効の場合は、このコンピュータからデータサーバーのポートへ"
                   "接続できるか確認して下さい。";
        }
    }
    const bool closingBreak = !text.empty() && text.back() == '\n';
    return platform::join(lines, "\n") + (closingBreak ? "\n" : "");
}

}  // namespace rendo
