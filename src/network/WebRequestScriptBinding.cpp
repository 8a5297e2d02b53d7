// The engine's web requests as the scripts see them: the running request a download hands to its
// start function, and requests the scripts make and send themselves (a script coroutine can wait on
// one with Wait.Handle).
#include <memory>
#include <optional>
#include <string>

#include "engine/web/WebDownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "lua/Lua.h"

namespace HostFramework {
namespace {

using Engine::WebRequest;

// A request the scripts make keeps its body in memory, so they can read it when it has finished.
Lua::Owned<WebRequest> Made(std::shared_ptr<WebRequest> request) {
    request->SetDownloadHandler(std::make_shared<Engine::DownloadHandlerBuffer>());
    return Lua::Owned<WebRequest>{std::move(request)};
}

Lua::Registration reg([] {
    Lua::Class<WebRequest>("Engine.WebRequest")
        .Base<Engine::Object>()
        .Static("Create",
                [](std::string url, std::optional<std::string> method) {
                    return Made(WebRequest::Create(std::move(url), method.value_or("GET")));
                })
        .Static("Get", [](std::string url) { return Made(WebRequest::Get(std::move(url))); })
        .Static("Head", [](std::string url) { return Made(WebRequest::Head(std::move(url))); })
        .Static("Post", [](std::string url, std::string body) { return Made(WebRequest::Post(std::move(url), std::move(body))); })
        .Property("url", [](WebRequest& r) { return r.url(); })
        .Property("method", [](WebRequest& r) { return r.method(); })
        .Property("timeout", [](WebRequest& r) { return r.timeout(); }, [](WebRequest& r, int s) { r.SetTimeout(s); })
        .Method("SetRequestHeader",
                [](WebRequest& r, const std::string& name, const std::string& value) { r.SetRequestHeader(name, value); })
        .Method("GetRequestHeader", [](WebRequest& r, const std::string& name) { return r.GetRequestHeader(name); })
        .Method("GetResponseHeader", [](WebRequest& r, const std::string& name) { return r.GetResponseHeader(name); })
        .Method("Send", &WebRequest::Send)
        .Method("Abort", &WebRequest::Abort)
        .Property("isDone", [](WebRequest& r) { return r.isDone(); })
        .Property("result", [](WebRequest& r) { return static_cast<int>(r.result()); })
        .Property("error", [](WebRequest& r) { return r.error(); })
        .Property("responseCode", [](WebRequest& r) { return static_cast<int64_t>(r.responseCode()); })
        .Property("downloadedBytes", [](WebRequest& r) { return r.downloadedBytes(); })
        .Property("downloadProgress", [](WebRequest& r) { return r.downloadProgress(); })
        // The body, when the request's handler keeps it; nil when it streams the body elsewhere.
        .Property("text", [](WebRequest& r) -> std::optional<std::string> {
            if (!r.downloadHandler() || !r.isDone()) return std::nullopt;
            if (!dynamic_cast<Engine::DownloadHandlerBuffer*>(r.downloadHandler().get())) return std::nullopt;
            return std::string(r.downloadHandler()->GetText());
        });
    Lua::StaticClass("Engine.WebRequest.Result")
        .Constant("InProgress", static_cast<int>(WebRequest::Result::InProgress))
        .Constant("Success", static_cast<int>(WebRequest::Result::Success))
        .Constant("ConnectionError", static_cast<int>(WebRequest::Result::ConnectionError))
        .Constant("ProtocolError", static_cast<int>(WebRequest::Result::ProtocolError))
        .Constant("DataProcessingError", static_cast<int>(WebRequest::Result::DataProcessingError));
});

}  // namespace
}  // namespace HostFramework
