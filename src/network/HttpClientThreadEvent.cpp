#include "network/HttpClientThreadEvent.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/web/HttpClient.h"
#include "lua/Lua.h"
#include "network/CommandConst.h"
#include "network/ThreadEventType.h"

namespace HostFramework {

using Engine::HttpClient;
using Engine::Log;

namespace {

// Gives the dynamic type of the exception in readable form, such as "std::runtime_error", or the
// raw type name if demangling fails. __cxa_demangle allocates with malloc, hence std::free as the
// deleter.
std::string TypeName(const std::exception& e) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? name.get() : typeid(e).name();
}

}  // namespace

HttpClientThreadEvent::HttpClientThreadEvent(std::string url, std::string postString, OnCallBack onCallBack)
    : AbstractThreadEvent(ThreadEventType::HTTPCLIENT),
      _url(std::move(url)),
      _postString(std::move(postString)),
      _onCallBack(std::move(onCallBack)) {}

HttpClientThreadEvent::HttpClientThreadEvent(std::string url, std::string postString, Lua::Function endFunc)
    : AbstractThreadEvent(ThreadEventType::HTTPCLIENT),
      _url(std::move(url)),
      _postString(std::move(postString)),
      _endFuncForLua(std::move(endFunc)) {}

void HttpClientThreadEvent::OnHttpClient(std::stop_token stop) {
    Running running(*this);
    if (!running) return;
    int32_t code = -1;
    std::string response;
    std::string message;
    try {
        HttpClient request = HttpClient::Post(_url, _postString);
        request.SetConnectTimeout(_connectTimeout);
        request.SetReadWriteTimeout(_readWriteTimeout);
        if (!_contentType.empty()) request.SetRequestHeader("Content-Type", _contentType);
        request.SetUserAgent(_userAgent);
        for (const auto& [name, value] : _headers) request.SetRequestHeader(name, value);
        request.SetAcceptEncodings(true);
        request.SetStopToken(std::move(stop));
        HttpClient::Response answer = request.Send();
        if (answer.failed()) {
            Log::Warning("httpclient network error " + std::string(HttpClient::FailureName(answer.failure)));
            code = answer.failure == HttpClient::Failure::NameResolution ? CommandConst::NAME_RESOLUTION_FAILURE
                                                                          : CommandConst::HTTP_WEB_EXCEPTION;
            message = answer.error;
        } else if (answer.status == 200) {
            code = CommandConst::COMMAND_SUCCEED;
            response = std::move(answer.body);
        } else if (answer.status >= 400) {
            // An error status is a web failure like a broken connection, not an answer.
            Log::Warning("httpclient network error ProtocolError");
            code = CommandConst::HTTP_WEB_EXCEPTION;
            message = answer.protocolError();
        } else {
            code = CommandConst::HTTP_STATES_NOT_OK;
            message = answer.reason();
        }
    } catch (const std::exception& e) {
        Log::Warning(e.what());
        code = CommandConst::HTTP_EXCEPTION;
        message = TypeName(e);
    }
    try {
        Deliver([endFunc = _endFuncForLua, onCallBack = _onCallBack, code, response = std::move(response),
                 message = std::move(message)] {
            if (endFunc) endFunc.Call(formatJson(code, response, message));
            else if (onCallBack) onCallBack(code, response, message);
        });
    } catch (const std::exception& e) {
        Log::Warning(e.what());
    }
}

}  // namespace HostFramework
