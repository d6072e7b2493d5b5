// The logon's reasons for a data server out of reach, told as this system is
// set up: the server's address, the port its client uses, rendo-server.

#include <gtest/gtest.h>

#include <string>

#include "data/TDataServerAdvice.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using namespace rendo;

namespace {

// These are the two logon lines that the advice rewrites; every other line passes through
// unchanged.
const std::string kServiceLine = "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。";
const std::string kFirewallLine =
    "３）Windowsファイヤーウォール(市販のセキュリティソフト含む)が有効の場合は、"
    "このアプリケーションがサーバーと通信できる状態か確認して下さい。";

// Builds the rewritten firewall line for a server label and a port, in the same layout the code
// under test must produce.
std::string firewallAdvice(const std::string& server, int port) {
    return "３）ファイアウォールが有効の場合は、このコンピュータから" + server + "のポート " +
           std::to_string(port) + " へ接続できるか確認して下さい。";
}

}  // namespace

TEST(DataServerAdvice, TheServerIsNamedWithThePortItsClientUses) {
    test::TempDir root;
    // Only the uncommented setting counts, so this root gives port 3077 and not 1.
    platform::writeFileAtomically(root.file("firebird.conf"),
                                  "# RemoteServicePort = 1\nRemoteServicePort = 3077\n");
    test::TempDir bare;
    // This root's only setting is commented out, so the port falls back to Firebird's default of
    // 3050.
    platform::writeFileAtomically(bare.file("firebird.conf"), "#RemoteServicePort = 3051\n");
    // A port written after a slash in the host name wins over the root's firebird.conf, and the
    // conf wins over the default. An empty host gives a label with no name in parentheses.
    struct Case {
        const char* what;
        std::string firebirdRoot;
        std::string hostName;
        std::string firewall;
    } const cases[] = {
        {"the port written after the name", root.path(), "dbsrv/3061",
         firewallAdvice("データサーバー (dbsrv) ", 3061)},
        {"no port written: the client root's", root.path(), "dbsrv",
         firewallAdvice("データサーバー (dbsrv) ", 3077)},
        {"a root that sets none: Firebird's own", bare.path(), "192.0.2.10",
         firewallAdvice("データサーバー (192.0.2.10) ", 3050)},
        {"no server set", root.path(), "", firewallAdvice("データサーバー", 3077)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Points FIREBIRD at this case's root, which is where the port is read from when the host
        // name carries none.
        const test::ScopedEnv firebird("FIREBIRD", c.firebirdRoot);
        EXPECT_EQ(TDataServerAdvice::Line(kFirewallLine, c.hostName), c.firewall);
    }
    // The service line becomes a check of the named server; the port after the slash is left out
    // of the label.
    EXPECT_EQ(TDataServerAdvice::Line(kServiceLine, "dbsrv/3061"),
              "１）データサーバー (dbsrv) が起動しているか確認して下さい "
              "(サーバーのコンピュータで rendo-server status)。");
}

TEST(DataServerAdvice, LinesThatNameNoWindowsThingStayWordForWord) {
    // Any line matching neither rewrite comes back word for word, the empty string included,
    // whatever host is given.
    for (const std::string line : {"２）ログイン画面の[サーバー設定]"
                                   "ボタンを押して正しい情報が設定されているか確認して下さい。",
                                   "１）データファイルが見つからない。",
                                   "ログイン処理に失敗しました。以下の理由が考えられます。", ""}) {
        EXPECT_EQ(TDataServerAdvice::Line(line, "dbsrv"), line);
    }
}
