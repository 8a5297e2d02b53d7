#pragma once
// One product of the Huawei product-list answer, mapped from the JSON members of the same names.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace HostFramework {

struct ProductInfo {
    std::string productId;
    std::string type;
    std::string price;
    std::string title;
    std::string description;
    int64_t price_amount_micros = 0;
    std::string price_currency_code;

    // Nothing when the entry is not an object or lacks a text "productId" or "price"; the other
    // members are optional and keep their defaults when absent or of another type.
    static std::optional<ProductInfo> FromJson(const nlohmann::json& entry);
};

}  // namespace HostFramework
