#pragma once
// A POST command: endpoint, body parameters (a JSON object or a form) and its two handlers.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "network/AbstractCommand.h"
#include "network/CommandConst.h"

namespace HostFramework {

class Command : public AbstractCommand {
public:
    using SucceedHandler = std::function<void(const std::string& response)>;
    using Headers = std::map<std::string, std::string>;

    void init(SucceedHandler succeedHandler, FailedHandler failedHandler, std::shared_ptr<CommandUrl> url,
              const void* sender);
    // Adding a key twice is an ArgumentError.
    void addParam(const std::string& key, const std::string& value);
    void addHeaders(const std::string& headerKey, const std::string& headerValue);

    bool IsPostJson() const { return _isPostJson; }
    void setIsPostJson(bool v) { _isPostJson = v; }
    const std::string& ContentType() const { return _contentType; }
    const std::optional<Headers>& headers() const { return _headers; }
    void setPostString(std::string s) { _postString = std::move(s); }

    // The body; building a form body switches the content type to the form type.
    std::string getPostString();
    void onSucceed(const std::string& response) {
        if (_succeedHandler) _succeedHandler(response);
    }

    // Form-value escaping: UTF-8 bytes, letters, digits and ()*-._~ kept, blank as "+", the rest %xx.
    static std::string UrlEscape(const std::string& text);

private:
    friend class CommandManager;
    friend class ReportErrorManager;
    SucceedHandler _succeedHandler;
    std::optional<std::vector<std::pair<std::string, std::string>>> _postArgs;  // insertion order
    bool _isPostJson = true;
    std::optional<Headers> _headers;
    bool _needUrlEncode = false;
    std::string _postString;
    std::string _contentType = CommandConst::JSON_CONTENTTYPE;
};

}  // namespace HostFramework
