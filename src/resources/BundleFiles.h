#pragma once
// The file side of the resource loaders: which folder a bundle or a file comes from, the path rule
// the loaders compare tasks by, and the bundle extension.
//
// Bundles (below "data/") are looked for in the second download folder first, then in the
// hot-update folder, then in the packaged resources; other files in the hot-update folder, then
// in the second download folder, then in the package.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "resources/LoadSource.h"

namespace Engine {
class AssetBundle;
class AssetBundleCreateRequest;
}  // namespace Engine

namespace HostFramework {

class BundleFiles {
public:
    // The bundle file extension appended to lower-case bundle paths.
    static const std::string& ExtName();

    // Opens "data/" + path at once; under Auto from the first source that has the file. A file that
    // is nowhere logs "file {0} not exist!" and gives nothing.
    static std::shared_ptr<Engine::AssetBundle> LoadAssetBundle(const std::string& path, LoadSource source);
    // The same across frames; nothing when the file is nowhere.
    static std::shared_ptr<Engine::AssetBundleCreateRequest> LoadAssetBundleAsync(const std::string& path, LoadSource source);

    // Case-insensitive path comparison in which a backslash counts as a slash.
    static bool PathEquals(std::string_view a, std::string_view b);

    static bool FileExists(const std::string& path, LoadSource source = LoadSource::Auto);
    // 0 when the size cannot be had; under Auto the hot-update copy, else the packaged one.
    static int64_t GetFileSize(const std::string& path, LoadSource source = LoadSource::Auto);
    static std::optional<std::string> LoadData(const std::string& path, LoadSource source = LoadSource::Auto);
    // UTF-8 text without a leading byte-order mark; "" when the file cannot be read.
    static std::string LoadText(const std::string& path, LoadSource source = LoadSource::Auto);
};

}  // namespace HostFramework
