#include "network/Command.h"

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace HostFramework {

void Command::init(SucceedHandler succeedHandler, FailedHandler failedHandler, std::shared_ptr<CommandUrl> url,
                   const void* sender) {
    _succeedHandler = std::move(succeedHandler);
    _failedHandler = std::move(failedHandler);
    _url = std::move(url);
    _sender = sender;
}

void Command::addParam(const std::string& key, const std::string& value) {
    if (!_postArgs) _postArgs.emplace();
    // A linear search, because the pairs are kept in a vector for their order and not in a map.
    for (auto& [k, v] : *_postArgs)
        if (k == key) throw Engine::ArgumentError("An item with the same key has already been added. Key: " + key);
    _postArgs->emplace_back(key, value);
}

void Command::addHeaders(const std::string& headerKey, const std::string& headerValue) {
    if (!_headers) _headers.emplace();
    if (!_headers->emplace(headerKey, headerValue).second)
        throw Engine::ArgumentError("An item with the same key has already been added. Key: " + headerKey);
}

std::string Command::getPostString() {
    std::string body;
    if (_postArgs && _isPostJson) {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        for (auto& [k, v] : *_postArgs) j[k] = v;
        // Bytes that are not valid UTF-8 become the replacement character; the default handling
        // would throw here.
        body = j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } else if (_postArgs) {
        _contentType = "application/x-www-form-urlencoded";
        for (size_t i = 0; i < _postArgs->size(); ++i) {
            if (i) body += '&';
            body += (*_postArgs)[i].first;
            body += '=';
            body += (*_postArgs)[i].second;
        }
    } else {
        body = _postString;
    }
    if (_needUrlEncode) body = UrlEscape(body);
    return body;
}

std::string Command::UrlEscape(const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // Three characters per byte is the worst case, so the string does not grow again.
    out.reserve(text.size() * 3);
    // Unsigned, so that a byte above 127 cannot give a negative index into hex.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '(' || c == ')' ||
            c == '*' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High four bits first: '&' is 0x26 and becomes %26, '=' is 0x3d and becomes %3d.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace HostFramework
