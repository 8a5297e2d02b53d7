#pragma once
// One HTTP POST of a text body on the calling thread that reads the answer's text (gzip and
// deflate answers arrive decoded); the result goes to the main thread. Blocks: run it on a worker.
#include <cstdint>
#include <functional>
#include <map>
#include <stop_token>
#include <string>

#include "lua/Ref.h"
#include "network/AbstractThreadEvent.h"

namespace HostFramework {

class HttpClientThreadEvent : public AbstractThreadEvent {
public:
    using OnCallBack = std::function<void(int32_t code, const std::string& response, const std::string& message)>;

    HttpClientThreadEvent(std::string url, std::string postString, OnCallBack onCallBack);
    // The script form: endFunc takes the result JSON.
    HttpClientThreadEvent(std::string url, std::string postString, Lua::Function endFunc);

    void ContentType(std::string contentType) { _contentType = std::move(contentType); }
    void UserAgent(std::string userAgent) { _userAgent = std::move(userAgent); }
    void EventName(std::string name) { _eventName = std::move(name); }
    void ConnectTimeout(int32_t ms) { _connectTimeout = ms; }
    void ReadWriteTimeout(int32_t ms) { _readWriteTimeout = ms; }
    void Headers(std::map<std::string, std::string> headers) { _headers = std::move(headers); }

    // Stopping the token ends the request at once as a web failure.
    void OnHttpClient(std::stop_token stop = {});

private:
    std::string _url;
    std::string _postString;
    std::string _contentType;
    std::string _userAgent = "Mozilla/5.0";
    std::map<std::string, std::string> _headers;
    int32_t _connectTimeout = 20000;
    int32_t _readWriteTimeout = 40000;
    OnCallBack _onCallBack;
    Lua::Function _endFuncForLua;
    std::string _eventName;
};

}  // namespace HostFramework
