/*
 * Turns one JSON entry into a ProductInfo, rejecting it when a required member is missing and
 * otherwise copying whichever optional members have the expected type.
 */
#include "platform/ProductInfo.h"

namespace HostFramework {

namespace {

// Leaves the output untouched when the key is absent or not text, so the field keeps its default.
void ReadText(const nlohmann::json& entry, const char* key, std::string& out) {
    auto it = entry.find(key);
    if (it != entry.end() && it->is_string()) out = it->get<std::string>();
}

}  // namespace

std::optional<ProductInfo> ProductInfo::FromJson(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto id = entry.find("productId");
    auto price = entry.find("price");
    if (id == entry.end() || !id->is_string() || price == entry.end() || !price->is_string()) return std::nullopt;
    ProductInfo p;
    p.productId = id->get<std::string>();
    p.price = price->get<std::string>();
    ReadText(entry, "type", p.type);
    ReadText(entry, "title", p.title);
    ReadText(entry, "description", p.description);
    ReadText(entry, "price_currency_code", p.price_currency_code);
    auto micros = entry.find("price_amount_micros");
    // Only a JSON integer is accepted: 1990000 is stored, while "1990000" as text or 1.5 leaves
    // the amount at 0.
    if (micros != entry.end() && micros->is_number_integer()) p.price_amount_micros = micros->get<int64_t>();
    return p;
}

}  // namespace HostFramework
