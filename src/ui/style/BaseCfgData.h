#pragma once
// A style table: the records as authored (`types`) and the lookup map built from them at run time
// (`dict`, absent until first built). The stored form is a data asset:
//   {"type": "HostFramework.TextData", "types": [{"name": "Title", ...}, ...]}
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/DataAsset.h"

namespace HostFramework {

template <class T>
class BaseCfgData : public Engine::DataAsset {
public:
    using Record = std::shared_ptr<T>;
    using Engine::DataAsset::DataAsset;

    std::vector<Record> types;
    std::optional<std::unordered_map<std::string, Record>> dict;

    // A new map from `types` in list order; the first record of a name wins.
    void InitDic() {
        std::unordered_map<std::string, Record> d;
        for (auto& r : types)
            if (r) d.emplace(r->name, r);
        dict = std::move(d);
    }
    // The record of that name (building the map when it is absent), or nothing. The map answers as
    // built, even after `types` changed, until InitDic runs again.
    Record GetDataByValue(const std::string& key) {
        if (!dict) InitDic();
        auto it = dict->find(key);
        return it == dict->end() ? nullptr : it->second;
    }

    void Read(const nlohmann::json& j) override {
        auto list = j.find("types");
        if (list == j.end() || !list->is_array()) throw std::invalid_argument("a style table needs an array \"types\"");
        types.clear();
        for (auto& e : *list) {
            if (!e.is_object()) throw std::invalid_argument("a style record is not an object");
            auto r = std::make_shared<T>();
            r->Read(e);
            types.push_back(std::move(r));
        }
        dict.reset();
    }
};

}  // namespace HostFramework
