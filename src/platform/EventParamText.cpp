#include "platform/EventParamText.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace HostFramework {

namespace {

using Json = nlohmann::ordered_json;

Json ParseObject(const std::string& text) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw Engine::ArgumentError(std::string("invalid JSON parameters: ") + e.what());
    }
    if (!doc.is_object()) throw Engine::ArgumentError("JSON parameters must be an object");
    return doc;
}

std::string ValueText(const Json& v) {
    // The text "a" becomes a without quotes, 5 becomes 5 and [1, 2] becomes [1,2]. The replace
    // handler substitutes invalid UTF-8, where dump would otherwise throw.
    return v.is_string() ? v.get<std::string>() : v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Sdk::EventParams EventParamText::Parse(const std::optional<std::string>& json) {
    if (!json) throw Engine::ArgumentError("JSON parameters: no text");
    Sdk::EventParams out;
    // Must come before ParseObject, for which an empty text is a syntax error.
    if (json->empty()) return out;
    Json doc = ParseObject(*json);
    out.reserve(doc.size());
    for (const auto& [k, v] : doc.items()) out.emplace_back(k, ValueText(v));
    return out;
}

std::string EventParamText::Describe(const Sdk::EventParams& params, Shown shown) {
    std::string out;
    for (const auto& [name, value] : params)
        out += " (" + name + " , " + (shown == Shown::AsWritten ? value : std::to_string(value.size()) + " bytes") + ")";
    return out;
}

std::optional<std::string> EventParamText::Funnel(const std::optional<std::string>& key,
                                                  const std::optional<std::string>& value, int32_t ms) {
    if (!key) return std::nullopt;
    Json doc = Json::object();
    // A missing value is written as null, not left out. The time is assigned afterwards, which is
    // why it wins when the key is "time".
    doc[*key] = value ? Json(*value) : Json(nullptr);
    doc["time"] = ms;
    return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}

EventParamText::Purchase EventParamText::ParsePurchase(const std::string& json) {
    Json doc = ParseObject(json);
    auto price = doc.find("price");
    auto currency = doc.find("currency");
    // A property that is present but null counts as missing.
    if (price == doc.end() || currency == doc.end() || price->is_null() || currency->is_null())
        throw Engine::ArgumentError("purchase needs \"price\" and \"currency\"");
    Purchase p;
    if (price->is_number()) {
        p.price = price->get<float>();
    } else if (price->is_string()) {
        const std::string& s = price->get_ref<const std::string&>();
        // Invariant form whatever the process locale is.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), p.price);
        // The whole text must be the number: "4.99" passes, but "4.99 USD" stops at the space,
        // short of the end, and throws.
        if (s.empty() || ec != std::errc() || end != s.data() + s.size())
            throw Engine::ArgumentError("purchase \"price\" is not a number");
    } else {
        throw Engine::ArgumentError("purchase \"price\" is not a number");
    }
    p.currency = ValueText(*currency);
    for (const auto& [k, v] : doc.items())
        if (k != "price" && k != "currency") p.params.emplace_back(k, ValueText(v));
    return p;
}

}  // namespace HostFramework
