#include "resources/ResourceUtils.h"

#include "engine/core/Object.h"

namespace HostFramework {

// With no dot, find gives npos and substr keeps everything.
std::string ResourceUtils::GetResourcePath(const std::string& path) { return path.substr(0, path.find('.')); }

void ResourceUtils::GetAssetBundleInfo(const std::string& path, std::string& assetBundleName, std::string& assetName) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) throw Engine::ArgumentError("path holds no '/': " + path);
    assetBundleName = path.substr(0, slash);
    // "ui/main/Icon.big.png" gives bundle "ui/main" and asset "Icon".
    std::string rest = path.substr(slash + 1);
    assetName = rest.substr(0, rest.find('.'));
}

}  // namespace HostFramework
