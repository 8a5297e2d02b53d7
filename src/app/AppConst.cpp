#include "app/AppConst.h"

#include "app/AppSettings.h"

namespace HostFramework {

const std::string AppConst::EncryptKey = APP_ENCRYPT_KEY;
const std::string AppConst::ExtName = APP_EXT_NAME;
const std::string AppConst::AssetDir = APP_ASSET_DIR;
std::string AppConst::SEVER_URL_IP = APP_SEVER_URL_IP;
std::string AppConst::SERVER_URL_DOMAIN = APP_SERVER_URL_DOMAIN;

}  // namespace HostFramework
