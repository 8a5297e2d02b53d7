// shelltool urlconfig ADDRESS OUT [DOMAIN_ADDRESS]: writes the enciphered network-configuration file
// that points the error reporter at ADDRESS (its address by IP; DOMAIN_ADDRESS, when given, is tried
// first). It goes below the hot-update root as nw_config/UrlConfig, and the reporter reads it when
// it starts.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/AppConst.h"
#include "app/EncryptUtil.h"
#include "shelltool/Command.h"

namespace {

using HostFramework::AppConst;
using HostFramework::EncryptUtil;

int WriteUrlConfig(const std::vector<std::string>& args) {
    if (args.size() != 2 && args.size() != 3) throw std::invalid_argument("usage: urlconfig ADDRESS OUT [DOMAIN_ADDRESS]");
    if (args[0].empty()) throw std::invalid_argument("the address is empty");
    nlohmann::ordered_json config;
    config["ReportErrorUrlDomain"] = args.size() == 3 ? args[2] : std::string();
    config["ReportErrorUrlIP"] = args[0];
    const std::string text = config.dump();
    const std::filesystem::path out = args[1];
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    // The shell's own writer of enciphered files; reading the file back as the reporter will proves it.
    EncryptUtil::EncryptToFile(text, AppConst::EncryptKey, out.string());
    if (EncryptUtil::DecryptFile(out.string(), AppConst::EncryptKey) != text)
        throw std::runtime_error("cannot write " + out.string());
    return 0;
}

ShellTool::Registrar reg("urlconfig", "ADDRESS OUT [DOMAIN_ADDRESS]", [](auto& args) { return WriteUrlConfig(args); });

}  // namespace
