#pragma once
// Two path functions of the resource layer.
#include <string>

namespace HostFramework {

class ResourceUtils {
public:
    // The text before the first "." (the whole text when there is none).
    static std::string GetResourcePath(const std::string& path);
    // Splits at the last "/": the bundle name before it, the asset name after it cut at its first
    // "."; a path without "/" is an argument error.
    static void GetAssetBundleInfo(const std::string& path, std::string& assetBundleName, std::string& assetName);
};

}  // namespace HostFramework
