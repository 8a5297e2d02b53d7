#pragma once
// Which code makes the objects of a bundle entry: each asset kind registers the maker of its
// entries from its own .cpp, so the bundle and the asset base know no concrete kind.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKinds.h"

namespace Engine {

class AssetMakers {
public:
    // Makes the objects of one entry from its bytes, main object first; `name` is the entry's stem.
    // Malformed content gives no objects and an error text; it may also throw.
    using Maker = std::vector<std::shared_ptr<Asset>> (*)(std::string_view entryPath, std::string name,
                                                         std::string bytes, std::string& error);

    // Sets the maker of a kind's entries (replacing an earlier one).
    static void Register(AssetKind kind, Maker maker);
    // Nothing for a kind without a maker (scenes, entries that are not assets).
    static Maker Find(AssetKind kind);
};

// Makes the objects of one entry from its bytes, main object first. Malformed content (bad JSON,
// a PNG without its header) gives no objects and an error text.
std::vector<std::shared_ptr<Asset>> MakeAssets(std::string_view entryPath, AssetKind kind, std::string bytes,
                                               std::string& error);

// The JSON of an entry (nlohmann::json, or ordered_json where the order of members counts); false,
// with the error text of malformed JSON, when it cannot be read.
template <class Json>
bool ParseEntryJson(std::string_view entryPath, const std::string& bytes, Json& out, std::string& error) {
    out = Json::parse(bytes, nullptr, false);
    if (!out.is_discarded()) return true;
    error = "invalid JSON in " + std::string(entryPath);
    return false;
}

// The maker of a kind whose entry is one JSON document it is made from: T(name, json).
template <class T, class Json = nlohmann::json>
std::vector<std::shared_ptr<Asset>> MakeFromJson(std::string_view entryPath, std::string name, std::string bytes,
                                                 std::string& error) {
    Json data;
    if (!ParseEntryJson(entryPath, bytes, data, error)) return {};
    return {std::make_shared<T>(std::move(name), std::move(data))};
}

}  // namespace Engine
