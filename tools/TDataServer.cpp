#include "tools/TDataServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "db/Database.h"
#include "db/FirebirdConf.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// The value of a setting of a Firebird configuration file ("Name = value"),
// the first that is not commented out.
bool alive(int pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

struct TAccount {
    std::string user;
    std::string password;
};

// The database account recorded in a root's account.ini, if it can be read.
std::optional<TAccount> accountOf(const std::string& root) {
    const std::string file = platform::joinPath(root, "account.ini");
    if (::access(file.c_str(), R_OK) != 0) {
        return std::nullopt;
    }
    const platform::IniFile ini(file);
    TAccount account{ini.readString("Database", "User"), ini.readString("Database", "Password")};
    if (account.user.empty() || account.password.empty()) {
        return std::nullopt;
    }
    return account;
}

// Text made only of the characters given: the account's name and password
// are written into the statement that changes them (the engine takes no
// parameters there).
bool madeOf(const std::string& text, std::string_view allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

constexpr std::string_view kLowerAndDigits = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kUserCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

}  // namespace

TDataServer::TDataServer(TSettings settings) : m_settings(std::move(settings)) {}

std::string TDataServer::pidFile() const {
    return platform::joinPath(m_settings.stateDir, "server.pid");
}

std::string TDataServer::instanceRoot() const {
    return platform::joinPath(m_settings.stateDir, "firebird");
}

std::string TDataServer::LogFile() const {
    return platform::joinPath(m_settings.stateDir, "server.log");
}

std::optional<int> TDataServer::PortOfHostName(std::string_view hostName) {
    return db::FirebirdConf::portOfHostName(hostName);
}

std::optional<int> TDataServer::PortOfRoot(const std::string& firebirdRoot) {
    return db::FirebirdConf::portOfRoot(firebirdRoot);
}

std::optional<TDataServer::TServed> TDataServer::Served() const {
    const std::string conf = readWhole(platform::joinPath(instanceRoot(), "firebird.conf"));
    const std::optional<std::string> port = db::FirebirdConf::value(conf, "RemoteServicePort");
    const std::optional<std::string> address = db::FirebirdConf::value(conf, "RemoteBindAddress");
    const std::optional<std::string> access = db::FirebirdConf::value(conf, "DatabaseAccess");
    const std::string restrict = "Restrict ";
    if (!port || !db::FirebirdConf::port(*port) || !address || !access ||
        !platform::startsWith(*access, restrict)) {
        return std::nullopt;
    }
    TServed served;
    served.listenAddress = *address;
    served.port = *db::FirebirdConf::port(*port);
    for (const std::string& folder : platform::split(access->substr(restrict.size()), ';')) {
        if (!platform::trim(folder).empty()) {
            served.dataRoots.push_back(platform::trim(folder));
        }
    }
    return served;
}

bool TDataServer::PortOpen(int port, const std::string& address) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1 ||
        peer.sin_addr.s_addr == htonl(INADDR_ANY)) {
        peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        return false;
    }
    const bool open = ::connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
    ::close(s);
    return open;
}

// A PID file outlives its server (a reboot, a killed server) and its number
// is then given to any other process, so a live process is taken for this
// folder's server only when it is one: the server program, run with this
// folder's configuration. Another user's server hides its environment; then
// a lock it holds in this folder's lock folder tells.
bool TDataServer::isOwnServer(int pid) const {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    const fs::path exe = fs::read_symlink(proc + "/exe", error);
    if (!error) {
        const fs::path program = fs::weakly_canonical(m_settings.serverProgram, error);
        // An upgraded program file is still the one running, marked deleted.
        if (exe != program && exe.native() != program.native() + " (deleted)") {
            return false;
        }
        std::ifstream environ(proc + "/environ", std::ios::binary);
        std::string variable;
        if (environ) {
            const std::string wanted = "FIREBIRD=" + instanceRoot();
            while (std::getline(environ, variable, '\0')) {
                if (variable == wanted) {
                    return true;
                }
            }
            return false;
        }
    }
    return holdsLockHere(pid);
}

bool TDataServer::holdsLockHere(int pid) const {
    std::vector<std::pair<dev_t, ino_t>> files;
    std::error_code error;
    for (const auto& item :
         fs::directory_iterator(platform::joinPath(m_settings.stateDir, "lock"), error)) {
        struct stat info;
        if (::lstat(item.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            files.emplace_back(info.st_dev, info.st_ino);
        }
    }
    // "1: FLOCK  ADVISORY  READ 16132 fe:00:10953103 0 EOF"
    std::istringstream locks(readWhole("/proc/locks"));
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, holder, device, inode;
        fields >> number >> kind;
        if (kind == "->") {
            fields >> kind;  // a waiter, not a holder
            continue;
        }
        fields >> advisory >> mode >> holder >> device >> inode;
        unsigned major = 0, minor = 0;
        const std::optional<long long> inodeNumber = platform::parseInteger(inode);
        if (holder != std::to_string(pid) || !inodeNumber ||
            std::sscanf(device.c_str(), "%x:%x", &major, &minor) != 2) {
            continue;
        }
        for (const auto& [dev, ino] : files) {
            if (::major(dev) == major && ::minor(dev) == minor &&
                ino == static_cast<ino_t>(*inodeNumber)) {
                return true;
            }
        }
    }
    return false;
}

std::optional<int> TDataServer::RunningPid() const {
    const std::optional<long long> pid =
        platform::parseInteger(platform::trim(readWhole(pidFile())));
    if (pid && *pid > 0 && *pid <= std::numeric_limits<int>::max() &&
        alive(static_cast<int>(*pid)) && isOwnServer(static_cast<int>(*pid))) {
        return static_cast<int>(*pid);
    }
    return std::nullopt;
}

TDataServer::TState TDataServer::State() const {
    return RunningPid() ? TState::Running : TState::Stopped;
}

// The security database is written by a running server, so each server has
// its own copy, made once: an account changed on this server keeps its
// password until the copy is removed. The account file records the password
// of that copy, so a fresh copy (with the shipped password) goes without it.
std::string TDataServer::ownSecurityDatabase() const {
    const std::string& root = m_settings.firebirdRoot;
    const std::string security = platform::joinPath(root, "security3.fdb");
    if (!platform::fileExists(security)) {
        throw std::runtime_error(root +
                                 " is not a Firebird root of this program (no security3.fdb)");
    }
    const std::string instance = instanceRoot();
    fs::create_directories(instance);
    const std::string ownSecurity = platform::joinPath(instance, "security3.fdb");
    if (!platform::fileExists(ownSecurity)) {
        fs::remove(platform::joinPath(instance, "account.ini"));
        fs::copy_file(security, ownSecurity);
        fs::permissions(ownSecurity, fs::perms::owner_read | fs::perms::owner_write);
    }
    return ownSecurity;
}

// The private root's files with this server's settings. The server routines
// and the message file stay where they are; the character sets are looked up
// in the root the server runs with, so they are copied (a link to the folder
// is not followed there).
void TDataServer::writeInstanceRoot(bool confined) const {
    const std::string& root = m_settings.firebirdRoot;
    const std::string instance = instanceRoot();
    const std::string ownSecurity = ownSecurityDatabase();
    std::string text = db::FirebirdConf::without(
        readWhole(platform::joinPath(root, "firebird.conf")),
        {"RemoteServicePort", "RemoteBindAddress", "SecurityDatabase", "DatabaseAccess"});
    // The address of these settings, whatever the root says: loopback unless
    // the administrator names another (the data server is best reached
    // through an SSH tunnel or a VPN, never from the open network directly).
    text += "RemoteServicePort = " + std::to_string(m_settings.port) + "\n";
    text += "RemoteBindAddress = " + m_settings.listenAddress + "\n";
    text += "SecurityDatabase = " + ownSecurity + "\n";
    // The engine attaches and creates databases only inside the data folders
    // (a name elsewhere is refused before any file is opened). It resolves
    // links itself before it compares, so a link under a data folder that
    // leads out is refused too; the folders are given resolved for that
    // reason. The security database is reached by its alias (and by nothing
    // else while the account is being changed, unconfined).
    text += db::FirebirdConf::databaseAccessLine(confined ? confinedRoots()
                                                          : std::vector<std::string>());
    writeWhole(platform::joinPath(instance, "firebird.conf"), text);
    writeWhole(platform::joinPath(instance, "databases.conf"),
               "security.db = " + ownSecurity + "\n{\n\tRemoteAccess = false\n}\n");
    fs::copy_file(platform::joinPath(root, "plugins.conf"),
                  platform::joinPath(instance, "plugins.conf"),
                  fs::copy_options::overwrite_existing);
    const fs::path message = platform::joinPath(instance, "firebird.msg");
    fs::remove(message);
    fs::create_symlink(fs::canonical(platform::joinPath(root, "firebird.msg")), message);
    fs::copy(platform::joinPath(root, "intl"), platform::joinPath(instance, "intl"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::vector<std::string> TDataServer::confinedRoots() const {
    return db::FirebirdConf::accessFolders(m_settings.dataRoots);
}

bool TDataServer::IsLoopback(const std::string& address) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, address.c_str(), &parsed) == 1 &&
           (ntohl(parsed.s_addr) >> 24) == 127;
}

bool TDataServer::UsesShippedPassword() const {
    if (!platform::fileExists(platform::joinPath(instanceRoot(), "security3.fdb"))) {
        return true;  // the first start copies the shipped security database
    }
    const std::optional<TAccount> shipped = accountOf(m_settings.firebirdRoot);
    const std::optional<TAccount> own = accountOf(instanceRoot());
    return !own || (shipped && own->password == shipped->password);
}

void TDataServer::SetPassword(const std::string& password) const {
    const std::optional<TAccount> shipped = accountOf(m_settings.firebirdRoot);
    if (!shipped || !madeOf(shipped->user, kUserCharacters)) {
        throw std::runtime_error("no database account can be read in " +
                                 platform::joinPath(m_settings.firebirdRoot, "account.ini"));
    }
    // The clients' settings hold the password in lower case.
    if (password.size() < 10 || password.size() > 31 || !madeOf(password, kLowerAndDigits)) {
        throw std::runtime_error(
            "パスワードは英小文字と数字で10文字以上31文字以内にしてください。\n"
            "the password must be 10 to 31 lower-case letters and digits");
    }
    if (password == shipped->password) {
        throw std::runtime_error(
            "出荷時のパスワードは使えません。\nthat is the password every installation ships");
    }
    if (const std::optional<int> pid = RunningPid()) {
        throw std::runtime_error("the server of this state folder is running (pid " +
                                 std::to_string(*pid) +
                                 "): stop it first (the service: systemctl stop "
                                 "soranis-rendo-server)");
    }
    struct stat state {};
    if (::stat(m_settings.stateDir.c_str(), &state) == 0 && state.st_uid != ::geteuid()) {
        throw std::runtime_error("run this as the owner of " + m_settings.stateDir +
                                 " (the service: runuser -u soranis-rendo -- rendo-server "
                                 "set-password --state " +
                                 m_settings.stateDir + ")");
    }
    fs::create_directories(platform::joinPath(m_settings.stateDir, "lock"));
    writeInstanceRoot(false);
    // The engine of this process, with the server's own root and lock folder
    // (the server is stopped, and both belong to this user); it trusts the
    // operating-system user, so the administrator needs no password.
    ::setenv("FIREBIRD", instanceRoot().c_str(), 1);
    ::setenv("FIREBIRD_LOCK", platform::joinPath(m_settings.stateDir, "lock").c_str(), 1);
    db::Database security;
    security.setName("security.db");
    security.params() = {"user_name=SYSDBA"};
    security.connect();
    db::Transaction transaction(security);
    transaction.start();
    db::Query query(security, transaction);
    query.setParamCheck(false);
    query.setSql("ALTER USER " + shipped->user + " PASSWORD '" + password + "' USING PLUGIN Srp");
    query.execute();
    transaction.commit();
    security.disconnect();
    platform::IniFile account(platform::joinPath(instanceRoot(), "account.ini"));
    account.setCreateMode(0600);
    account.update([&] {
        account.writeString("Database", "User", shipped->user);
        account.writeString("Database", "Password", password);
    });
}

void TDataServer::prepare() const {
    if (m_settings.port <= 0) {
        throw std::runtime_error("no port for the data server");
    }
    in_addr address{};
    if (::inet_pton(AF_INET, m_settings.listenAddress.c_str(), &address) != 1) {
        throw std::runtime_error("not an IPv4 address to listen on: " + m_settings.listenAddress);
    }
    // Every installation ships the same account; beyond this computer it
    // would open every dataset to whoever has a copy of the program.
    if (!IsLoopback(m_settings.listenAddress) && UsesShippedPassword()) {
        throw std::runtime_error(
            "データベースのアカウントのパスワードが出荷時のままのため、" +
            m_settings.listenAddress +
            " では待ち受けません。\n"
            "rendo-server set-password で新しいパスワードを設定してください"
            "(127.0.0.1 ではこのまま使えます)。\n"
            "the database account still has the password every installation ships: the "
            "server listens on " +
            m_settings.listenAddress +
            " only after `rendo-server set-password` has set a new one (127.0.0.1 works as it "
            "is)");
    }
    if (::access(m_settings.serverProgram.c_str(), X_OK) != 0) {
        throw std::runtime_error("no Firebird server program at " + m_settings.serverProgram +
                                 " (Debian package firebird3.0-server)");
    }
    if (PortOpen(m_settings.port, m_settings.listenAddress)) {
        throw std::runtime_error("port " + std::to_string(m_settings.port) + " on " +
                                 m_settings.listenAddress + " is already in use");
    }
    prepareFolders();
}

void TDataServer::prepareFolders() const {
    if (m_settings.dataRoots.empty()) {
        throw std::runtime_error("no data folder for the data server");
    }
    for (const std::string& folder : m_settings.dataRoots) {
        if (folder.empty() || folder.front() != '/' || !platform::dirExists(folder)) {
            throw std::runtime_error("data folder not found (an absolute path is needed): " +
                                     folder);
        }
    }
    // The engine's list of allowed folders is separated by ';': a folder
    // whose path holds one is refused here.
    confinedRoots();
    fs::create_directories(m_settings.stateDir);
    fs::create_directories(platform::joinPath(m_settings.stateDir, "lock"));
    writeInstanceRoot(true);
}

void TDataServer::setServerEnvironment() const {
    ::setenv("FIREBIRD", instanceRoot().c_str(), 1);
    ::setenv("FIREBIRD_LOCK", platform::joinPath(m_settings.stateDir, "lock").c_str(), 1);
    ::setenv("RENDO_DATA_ROOTS", platform::join(m_settings.dataRoots, ":").c_str(), 1);
}

bool TDataServer::Start() const {
    if (RunningPid()) {
        return true;
    }
    prepare();
    const std::string log = LogFile();
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error(std::string("cannot start the server: ") + std::strerror(errno));
    }
    if (pid == 0) {
        ::setsid();
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out >= 0 && in >= 0) {
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        setServerEnvironment();
        ::execl(m_settings.serverProgram.c_str(), m_settings.serverProgram.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    writeWhole(pidFile(), std::to_string(pid) + "\n");
    for (int i = 0; i < 300; ++i) {
        if (PortOpen(m_settings.port, m_settings.listenAddress)) {
            return false;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            fs::remove(pidFile());
            throw std::runtime_error("the server ended at start:\n" + readWhole(log));
        }
        std::this_thread::sleep_for(100ms);
    }
    Stop();
    throw std::runtime_error("the server does not listen on port " +
                             std::to_string(m_settings.port) + " (see " + log + ")");
}

void TDataServer::Run() const {
    if (const std::optional<int> pid = RunningPid()) {
        throw std::runtime_error("a server of this state folder is running already (pid " +
                                 std::to_string(*pid) + ")");
    }
    prepare();
    // The Firebird server ends on SIGTERM only as the leader of its own
    // session (it hangs in its shutdown otherwise): a service manager starts
    // it so, and a run from a shell or a test becomes one here.
    ::setsid();
    // The server keeps this PID, so the status and stop commands find it.
    writeWhole(pidFile(), std::to_string(::getpid()) + "\n");
    setServerEnvironment();
    ::execl(m_settings.serverProgram.c_str(), m_settings.serverProgram.c_str(),
            static_cast<char*>(nullptr));
    const int error = errno;
    fs::remove(pidFile());
    throw std::runtime_error("cannot run " + m_settings.serverProgram + ": " +
                             std::strerror(error));
}

bool TDataServer::Stop() const {
    const std::optional<int> pid = RunningPid();
    if (!pid) {
        fs::remove(pidFile());
        return false;
    }
    ::kill(*pid, SIGTERM);
    for (int i = 0; i < 100 && alive(*pid); ++i) {
        // A server started by this process is its child and must be reaped.
        ::waitpid(*pid, nullptr, WNOHANG);
        std::this_thread::sleep_for(100ms);
    }
    if (alive(*pid)) {
        ::kill(*pid, SIGKILL);
        ::waitpid(*pid, nullptr, 0);
    }
    fs::remove(pidFile());
    return true;
}

}  // namespace rendo
