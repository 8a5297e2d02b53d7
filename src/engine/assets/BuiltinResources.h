#pragma once
// Text resources shipped inside the package, beside the bundles: "<package>/Resources/<path>", where
// the path is given without its extension.
#include <optional>
#include <string>

namespace Engine {

class BuiltinResources {
public:
    // The text of the resource, or nothing when the package has none of that path. Of several files
    // that differ only in their extension, the first in name order is taken.
    static std::optional<std::string> LoadText(const std::string& path);
};

}  // namespace Engine
