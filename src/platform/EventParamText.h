#pragma once
// The parameter texts of the analytics operations: JSON objects whose properties become text
// parameters in order, the funnel's {"name", "time"} text and the purchase text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/EventParams.h"

namespace HostFramework {

class EventParamText {
public:
    // Empty text: no parameters. Anything but a JSON object (nothing at all included) throws
    // Engine::ArgumentError. A string value goes without its quotes, any other in its JSON form.
    static Sdk::EventParams Parse(const std::optional<std::string>& json);

    // {"<key>": value, "time": ms}, indented by two spaces; when the key is "time" itself the one
    // property holds the milliseconds. No key: no text.
    static std::optional<std::string> Funnel(const std::optional<std::string>& key,
                                             const std::optional<std::string>& value, int32_t ms);

    // How a log line shows parameter values: by length, for values that come from outside (they can
    // carry personal data), or as written, for the system's own fixed texts (the funnel's stage
    // names and times).
    enum class Shown { ByLength, AsWritten };
    // " (name , N bytes)" or " (name , value)" for each parameter.
    static std::string Describe(const Sdk::EventParams& params, Shown shown = Shown::ByLength);

    struct Purchase {
        float price = 0;
        std::string currency;
        Sdk::EventParams params;  // every property but "price" and "currency"
    };
    // Throws Engine::ArgumentError when the text is not an object or lacks "price" or "currency".
    static Purchase ParsePurchase(const std::string& json);
};

}  // namespace HostFramework
