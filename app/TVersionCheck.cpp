/*
 * Turns dotted version texts into comparable numbers, tests an installed version against a
 * required one, and composes the Japanese start-up refusals. InstalledProductRefusal chooses among
 * the three refusals by probing the registry file, so that a version message is shown only when
 * the file is there and can be read.
 */
#include "app/TVersionCheck.h"

#include "export/TMojiBunkatu.h"
#include "platform/IniError.h"
#include "platform/Paths.h"
#include "platform/RegistryFile.h"
#include "platform/StringUtil.h"

namespace rendo {

long long TVersionCheck::Number(std::string_view version) {
    TMojiBunkatu parts;
    parts.Delimiter = '.';
    parts.Split(std::string(version));
    // Fewer than three parts leave the rest to Item, and any part that does not parse, or is
    // negative, becomes 0 below.
    if (parts.Count() > 3) {
        return 0;
    }
    // The fields are joined as text ("%.2d" each), so a part above 99 widens
    // its field rather than carrying into the next one.
    std::string joined;
    for (int i = 0; i < 3; ++i) {
        const std::optional<long long> part = platform::parseInteger(parts.Item(i));
        const long long value = part && *part >= 0 ? *part : 0;
        // Each part gets at least two digits: "1.2.3" joins to "010203", which parses as 10203;
        // "10.0.0" joins to "100000".
        joined += (value < 10 ? "0" : "") + std::to_string(value);
    }
    return platform::parseInteger(joined).value_or(0);
}

bool TVersionCheck::Accepts(std::string_view installed, std::string_view required) {
    const long long have = Number(installed);
    // An installed version that comes out as 0 is never accepted, even when the required one is 0
    // too.
    return have > 0 && have >= Number(required);
}

std::string TVersionCheck::ProductTooOldMessage(std::string_view productTitle,
                                                std::string_view required) {
    return "このアプリケーションはインストールされている「" + std::string(productTitle) +
           "」のバージョンに対応していません。\nバージョン:" + std::string(required) +
           "以降をインストールしてください。\n\nアプリケーションを強制終了します。";
}

std::string TVersionCheck::RegistryMissingMessage(std::string_view productTitle,
                                                  std::string_view registryFile) {
    return "インストールされている「" + std::string(productTitle) +
           "」の情報が見つかりません。\nレジストリファイル " + std::string(registryFile) +
           " がありません。\n環境変数 RENDO_REGISTRY でレジストリファイルを指定するか、「" +
           std::string(productTitle) +
           "」をインストールしてください。\n\nアプリケーションを強制終了します。";
}

std::string TVersionCheck::RegistryUnreadableMessage(std::string_view productTitle,
                                                     std::string_view registryFile,
                                                     std::string_view reason) {
    return "インストールされている「" + std::string(productTitle) +
           "」の情報を確認できません。\nレジストリファイル " + std::string(registryFile) +
           " を読み取れません。\n理由: " + std::string(reason) +
           "\n\nアプリケーションを強制終了します。";
}

std::string TVersionCheck::InstalledProductRefusal(std::string_view productTitle,
                                                   std::string_view installed,
                                                   std::string_view required,
                                                   const std::string& registryFile) {
    // An accepted version needs no look at the registry file.
    if (Accepts(installed, required)) {
        return {};
    }
    // A file that cannot be read (a folder or a device in its place
    // included) says nothing about the version installed.
    if (platform::nameTaken(registryFile)) {
        try {
            // Built only to see whether it reads; the reason comes from the error's own field, or
            // its what() when that field is empty.
            const platform::RegistryFile readable(registryFile);
        } catch (const platform::IniError& e) {
            return RegistryUnreadableMessage(productTitle, registryFile,
                                             e.Reason.empty() ? e.what() : e.Reason);
        }
    }
    // Reached when nothing is at the name or the file read; the missing message follows only when
    // fileExists also says no.
    if (!platform::fileExists(registryFile)) {
        return RegistryMissingMessage(productTitle, registryFile);
    }
    // The file is there and reads, so the installed version itself is below the required one.
    return ProductTooOldMessage(productTitle, required);
}

}  // namespace rendo
