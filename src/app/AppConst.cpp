#include "app/AppConst.h"

#include "app/AppSettings.h"
#include "app/Util.h"

namespace HostFramework {

const std::string AppConst::EncryptKey = APP_ENCRYPT_KEY;
const std::string AppConst::ExtName = APP_EXT_NAME;
const std::string AppConst::AssetDir = APP_ASSET_DIR;
std::string AppConst::SEVER_URL_IP = APP_SEVER_URL_IP;
std::string AppConst::SERVER_URL_DOMAIN = APP_SERVER_URL_DOMAIN;

std::string AppConst::FrameworkRoot() { return Util::EngineDataPath() + "/" + std::string(AppName); }

std::string& AppConst::luaDir() {
    static std::string dir = FrameworkRoot() + "/cvs/Lua";
    return dir;
}

std::string& AppConst::bindingLuaDir() {
    static std::string dir = FrameworkRoot() + "/Binding";
    return dir;
}

}  // namespace HostFramework
