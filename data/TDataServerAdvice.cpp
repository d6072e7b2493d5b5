#include "data/TDataServerAdvice.h"

#include "db/FirebirdConf.h"

namespace rendo {

namespace {

// "データサーバー (dbsrv) ": the server as the user set it, without the port,
// which the firewall line names on its own.
std::string serverNamed(std::string_view hostName) {
    const std::string_view address = hostName.substr(0, hostName.find('/'));
    return address.empty() ? "データサーバー" : "データサーバー (" + std::string(address) + ") ";
}

}  // namespace

std::string TDataServerAdvice::Numbering(const std::string& line) {
    const std::string mark = "）";
    const size_t at = line.find(mark);
    return at == std::string::npos || at > 8 ? std::string() : line.substr(0, at + mark.size());
}

std::string TDataServerAdvice::Line(const std::string& line, std::string_view hostName) {
    if (line.find("FireBirdサービスが起動しているか") != std::string::npos) {
        return Numbering(line) + serverNamed(hostName) +
               "が起動しているか確認して下さい (サーバーのコンピュータで rendo-server status)。";
    }
    if (line.find("Windowsファイヤーウォール") != std::string::npos) {
        return Numbering(line) + "ファイアウォールが有効の場合は、このコンピュータから" +
               serverNamed(hostName) + "のポート " +
               std::to_string(db::FirebirdConf::clientPort(hostName)) +
               " へ接続できるか確認して下さい。";
    }
    return line;
}

}  // namespace rendo
