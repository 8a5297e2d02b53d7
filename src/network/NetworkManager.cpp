#include "network/NetworkManager.h"
#include "engine/util/NumberText.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"
#include "lua/Lua.h"
#include "network/CheckMd5.h"
#include "network/CommandConst.h"
#include "network/CustomDownloadHandler.h"
#include "network/DownloadCommand.h"

namespace HostFramework {

namespace fs = std::filesystem;
using Engine::Log;
using Engine::WebRequest;

namespace {

// Deletes a file, read-only or missing included.
void DeleteFile(const std::string& path) {
    // Write permission is added first so that a read-only file can go too. A remove that returns
    // false without an error means the file was already gone, which is not logged.
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    if (!fs::remove(path, ec) && ec) Log::Error("delete file error: " + path + " " + ec.message());
}

using Engine::FloatText;

// A null member counts as missing. The returned reference points into `j`, which must outlive it.
const nlohmann::json& Require(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) throw Engine::ArgumentError(std::string("missing request member \"") + key + "\"");
    return *it;
}

std::string RequireText(const nlohmann::json& j, const char* key) {
    const auto& v = Require(j, key);
    if (!v.is_string()) throw Engine::ArgumentError(std::string("request member \"") + key + "\" is not a text");
    return v.get<std::string>();
}

// Exceptions are switched off in the parser, so bad text shows up as a discarded value and gets
// the same ArgumentError as valid JSON that is not an object.
nlohmann::json ParseRequest(const std::string& eventJson) {
    nlohmann::json j = nlohmann::json::parse(eventJson, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw Engine::ArgumentError("request is not a JSON object");
    return j;
}

// Lenient, unlike Require: a missing member, a text or a fraction such as 2.5 gives 0 instead of
// an error.
int IntOr0(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return 0;
    return it->get<int>();
}

}  // namespace

std::string NetworkManager::formatJson(int32_t errorCode, const std::string& response, const std::string& errorMessage) {
    // The ordered type keeps the members in the order they are added here.
    nlohmann::ordered_json j;
    j["errorCode"] = errorCode;
    j["response"] = response;
    j["errorMessage"] = errorMessage;
    // Bodies from outside need not be UTF-8; they must not make the one callback throw.
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Parameters are taken by value because the routine lives on after its caller has returned. Once
// the request is sent, the wait ends when IsDone is true, whatever the result, and the callback
// runs last.
Engine::Routine<> NetworkManager::PostWebRequest(std::string url, std::string jsonStr, std::string contentType,
                                                 PostCallback onCallBack, std::optional<Headers> headers,
                                                 int timeout) {
    std::string response;
    std::string errorMessage;
    // Read before the body is moved into the request below; afterwards jsonStr no longer holds it.
    const size_t bodyLength = jsonStr.size();
    auto request = WebRequest::Post(url, std::move(jsonStr));
    auto buffer = std::make_shared<Engine::DownloadHandlerBuffer>();
    request->SetDownloadHandler(buffer);
    try {
        if (!contentType.empty()) request->SetRequestHeader("Content-Type", contentType);
        if (headers)
            for (auto& [k, v] : *headers) request->SetRequestHeader(k, v);
    } catch (const Engine::ArgumentError& e) {
        // A header that cannot be sent still ends in the one callback, as a failure without status.
        Log::Info(e.what());
        if (onCallBack) onCallBack(CommandConst::NETWORK_ERROR, "", e.what());
        co_return;
    }
    // In seconds. Zero or a negative value selects the default, which the script entry point
    // relies on when no timeout is given.
    request->SetTimeout(timeout > 0 ? timeout : kDefaultTimeoutSeconds);
    Log::Info(url);
    Log::Info("post body length: " + std::to_string(bodyLength));
    request->Send();
    // A wake-up alone does not prove the request is done, so the loop checks again and gives up
    // one frame before the next wait.
    while (!request->IsDone()) {
        co_await Engine::WaitFor(std::shared_ptr<const Engine::Waitable>(request));
        if (!request->IsDone()) co_await Engine::EndOfFrame();
    }

    int32_t code = CommandConst::COMMAND_SUCCEED;
    const auto result = request->result();
    const int32_t status = static_cast<int32_t>(request->responseCode());
    if (result == WebRequest::Result::Success) {
        response = std::string(buffer->GetText());
        Log::Info("Received: \n" + std::to_string(response.size()) + " bytes");
    } else {
        errorMessage = request->error();
        Log::Info(errorMessage);
        // Name resolution has no status of its own and is recognised by its error text, so this
        // test must come before the general fallback. Otherwise the server's status becomes the
        // code: a 404 is reported as 404, and a failure with status 0 as HTTP_STATES_NOT_OK or
        // NETWORK_ERROR, depending on the result kind.
        if (result == WebRequest::Result::ConnectionError && errorMessage == WebRequest::kCannotResolve)
            code = CommandConst::NAME_RESOLUTION_FAILURE;
        else if (result == WebRequest::Result::ProtocolError)
            code = status != 0 ? status : CommandConst::HTTP_STATES_NOT_OK;
        else
            code = status != 0 ? status : CommandConst::NETWORK_ERROR;
        Log::Info(std::to_string(status));
    }
    // The routine lets go of the request before the callback, which may run for long or start new
    // work; the response was already copied out of the buffer.
    request.reset();
    if (onCallBack) onCallBack(code, response, errorMessage);
}

void NetworkManager::AddHttpClientEvent(std::string url, std::string jsonStr, std::string contentType,
                                        PostCallback onCallBack, std::optional<Headers> headers, int timeout) {
    StartRoutine(PostWebRequest(std::move(url), std::move(jsonStr), std::move(contentType), std::move(onCallBack),
                                std::move(headers), timeout));
}

// A request that is not a JSON object, or lacks a text "url" or "post", throws ArgumentError to
// the caller before a routine is started, so endFunc is not called in that case. Header values
// that are not texts are skipped.
void NetworkManager::AddHttpClientForLua(const std::string& eventJson, TextFunction endFunc) {
    nlohmann::json j = ParseRequest(eventJson);
    std::string url = RequireText(j, "url");
    std::string post = RequireText(j, "post");
    std::optional<Headers> headers;
    if (auto it = j.find("headers"); it != j.end() && it->is_object()) {
        headers.emplace();
        for (auto& [k, v] : it->items())
            if (v.is_string()) (*headers)[k] = v.get<std::string>();
    }
    // Without "contentType" no Content-Type header is sent, as for the empty text; the request still
    // ends in its callback.
    std::string contentType;
    if (auto it = j.find("contentType"); it != j.end() && it->is_string()) contentType = it->get<std::string>();
    // The request has a single timeout, so the larger of the two members is used: 10 and 30 give
    // 30. If neither is positive the result is 0, and PostWebRequest falls back to its default.
    const int timeout = std::max(std::max(IntOr0(j, "connectTimeout"), 0), IntOr0(j, "readWriteTimeout"));
    StartRoutine(PostWebRequest(std::move(url), std::move(post), std::move(contentType),
                                [endFunc = std::move(endFunc)](int32_t code, const std::string& response,
                                                               const std::string& message) {
                                    if (endFunc) endFunc(formatJson(code, response, message));
                                },
                                std::move(headers), timeout));
}

// Compares the file on disk with totalSize before any transfer. For a totalSize of 1,000, a file
// of 1,000 bytes is checked by MD5, one of 1,200 is deleted, and one of 400 is left in place for
// the download that follows. When the existing file is accepted, onComplete is called at once and
// neither onStart nor onProgressChanged is.
Engine::Routine<> NetworkManager::StartDownload(std::string url, std::string path, std::string md5, int64_t totalSize,
                                                CompleteCallback onComplete, StartCallback onStart,
                                                ProgressCallback onProgressChanged) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        const auto size = static_cast<int64_t>(fs::file_size(path, ec));
        if (size == totalSize) {
            CheckMd5 check(md5, path);
            co_await check.Calc();
            // With an empty md5 the size alone is enough to accept the file. A mismatch deletes it
            // and falls through to a fresh download.
            if (!md5.empty() && !check.isMatch) {
                Log::Info("exits file md5 check error delete redownload");
                DeleteFile(path);
            } else {
                if (onComplete) onComplete(CommandConst::COMMAND_SUCCEED, "");
                co_return;
            }
        } else if (size > totalSize) {
            Log::Info("exits file larger than needed");
            DeleteFile(path);
        }
    }
    auto request = WebRequest::Get(url);
    // Serves only as the map key and is not dereferenced. The progress function can therefore hold
    // it without keeping the request alive.
    const WebRequest* key = request.get();
    ProgressCallback progress = [this, key, onProgressChanged = std::move(onProgressChanged)](int64_t bytes,
                                                                                             int64_t total) {
        // A progress call marks the download as alive. The lookup may find nothing, since the
        // entry is erased when the download ends.
        if (auto it = downloadIdleFrames.find(key); it != downloadIdleFrames.end()) it->second.frames = 0;
        if (onProgressChanged) onProgressChanged(bytes, total);
    };
    // Started as a routine of its own and not awaited, so StartDownload ends here while the
    // transfer goes on.
    StartRoutine(StartDownloadRequest(std::move(request), std::move(path), std::move(md5), totalSize,
                                      std::move(onComplete), std::move(onStart), std::move(progress)));
}

Engine::Routine<> NetworkManager::StartDownloadRequest(std::shared_ptr<WebRequest> request, std::string path,
                                                       std::string md5, int64_t totalSize,
                                                       CompleteCallback onComplete, StartCallback onStart,
                                                       ProgressCallback onProgressChanged) {
    std::string message;
    Log::Info(path);
    auto handler = std::make_shared<CustomDownloadHandler>(path, request, std::move(onProgressChanged));
    if (onStart) handler->StartDownloadEvent = std::move(onStart);
    request->SetDownloadHandler(handler);
    const WebRequest* key = request.get();
    const uint64_t watch = ++watchCount_;
    downloadIdleFrames[key] = Watched{request, 0, watch};
    // However the routine ends, the request leaves the watchdog. Only its own entry: once the
    // request is released, a download started from the completion callback may have its entry
    // under the same address.
    struct Unwatch {
        NetworkManager* self;
        const WebRequest* key;
        uint64_t watch;
        ~Unwatch() {
            auto it = self->downloadIdleFrames.find(key);
            if (it != self->downloadIdleFrames.end() && it->second.watch == watch) self->downloadIdleFrames.erase(it);
        }
    } unwatch{this, key, watch};

    request->Send();
    co_await Engine::WaitFor(std::shared_ptr<const Engine::Waitable>(request));
    handler->Clean();

    int32_t code = CommandConst::COMMAND_SUCCEED;
    if (request->result() != WebRequest::Result::Success) {
        // Any failed transfer, the handler refusing to store data included, is a failure.
        code = request->responseCode() != 0 ? static_cast<int32_t>(request->responseCode()) : -1;
        message = request->error();
    } else if (std::error_code ec; totalSize > 0 && static_cast<int64_t>(fs::file_size(path, ec)) != totalSize) {
        // A body that ended early (or ran long) is not the file, whatever its MD5 check would say.
        code = -1;
        message = "downloaded size " + std::to_string(ec ? 0 : fs::file_size(path, ec)) + " is not the expected " +
                  std::to_string(totalSize);
    } else {
        CheckMd5 check(md5, path);
        co_await check.Calc();
        if (!(check.isMatch && !check.isError)) {
            code = CommandConst::MD5_ERROR;
            message = "md5 check invalidate";
        }
    }
    downloadIdleFrames.erase(key);  // while the request lives, the entry under its address is its own
    request.reset();
    handler.reset();
    if (onComplete) onComplete(code, message);
}

// Checks the request before anything starts: a missing or mistyped required member throws
// ArgumentError to the caller, and endFunc is not called. A totalSize that is present but unusable
// is only logged and replaced by 0.
void NetworkManager::AddDownloadEventForLua(const std::string& eventJson, TextFunction endFunc,
                                            std::function<void(const std::shared_ptr<WebRequest>&)> startFunc,
                                            TextFunction progressChangeFunc) {
    Log::Info("AddDownloadEventForLua " + std::to_string(eventJson.size()) + " bytes");
    nlohmann::json j = ParseRequest(eventJson);
    std::string url = RequireText(j, "url");
    std::string path = RequireText(j, "path");
    const auto& needMd5Check = Require(j, "needMd5Check");
    if (!needMd5Check.is_number_integer()) throw Engine::ArgumentError("request member \"needMd5Check\" is not an integer");
    const auto& total = Require(j, "totalSize");
    std::string md5 = needMd5Check.get<int64_t>() > 0 ? std::string() : RequireText(j, "md5");

    int64_t totalSize = 0;
    bool whole = false;
    if (total.is_number_integer()) {
        totalSize = total.get<int64_t>();
        whole = true;
    } else if (total.is_string()) {
        const std::string t = total.get<std::string>();
        // The text must be a number to its last character. "1048576" is accepted, while "12MB"
        // stops at the M and an overflowing number sets ec; both leave `whole` false.
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), totalSize);
        whole = ec == std::errc() && end == t.data() + t.size() && !t.empty();
    }
    if (!whole) {
        Log::Error("totalSize is error!!");
        // Needed because from_chars may already have stored a part, such as 12 from "12MB". With
        // 0, the length check after the transfer is skipped, and an existing file that is not
        // empty counts as too large and is deleted by StartDownload.
        totalSize = 0;
    }

    CompleteCallback onComplete;
    if (endFunc)
        onComplete = [endFunc = std::move(endFunc)](int32_t code, const std::string& message) {
            endFunc(formatJson(code, "", message));
        };
    ProgressCallback onProgress;
    // The script gets a percentage as text: 512 of 2,048 bytes is 25. Without a script function
    // onProgress stays empty, and the progress wrapper in StartDownload then only resets the idle
    // count.
    if (progressChangeFunc)
        onProgress = [f = std::move(progressChangeFunc)](int64_t bytes, int64_t all) {
            f(FloatText(static_cast<float>(bytes) * 100.0f / static_cast<float>(all)));
        };
    StartRoutine(StartDownload(std::move(url), std::move(path), std::move(md5), totalSize, std::move(onComplete),
                               std::move(startFunc), std::move(onProgress)));
}

// downloadCommand must not be null. A command without a Url is started with an empty address.
void NetworkManager::AddDownloadEvent(const std::shared_ptr<DownloadCommand>& downloadCommand,
                                      CompleteCallback onComplete) {
    StartRoutine(StartDownload(downloadCommand->Url() ? downloadCommand->Url()->getUrlString() : std::string(),
                               downloadCommand->Path(), downloadCommand->Md5(), downloadCommand->FileSize(),
                               std::move(onComplete), downloadCommand->StartHandler(),
                               downloadCommand->ProgressHandler()));
}

// A null request is ignored. Exceptions are logged and kept here, so one request that fails to
// abort does not stop the loops in AbortAllDownload and Update.
void NetworkManager::AbortRequest(const std::shared_ptr<WebRequest>& request) {
    if (!request) return;
    try {
        request->Abort();
        if (auto handler = std::dynamic_pointer_cast<CustomDownloadHandler>(request->downloadHandler())) handler->Clean();
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
}

// Collects strong references first and aborts afterwards, because an abort may end a routine that
// erases its own map entry. POST requests are not in the map, so they run on.
void NetworkManager::AbortAllDownload() {
    watchdogScratch_.clear();
    for (auto& [key, w] : downloadIdleFrames)
        if (auto r = w.request.lock()) watchdogScratch_.push_back(std::move(r));
    for (auto& r : watchdogScratch_) AbortRequest(r);
    // Drops the references at once; left in the member, they would keep the aborted requests alive
    // until its next use.
    watchdogScratch_.clear();
}

// Frames since the last progress, or -1 for a request that is not being watched.
int64_t NetworkManager::IdleFrames(const WebRequest* request) const {
    auto it = downloadIdleFrames.find(request);
    return it == downloadIdleFrames.end() ? -1 : it->second.frames;
}

// Each call counts as one idle frame for each watched download. The comparison is strict: a limit
// of 3 would abort on the fourth call without progress. An entry that is still in the map
// afterwards stays above the limit and is aborted again on the next call.
void NetworkManager::Update() {
    if (downloadIdleFrames.empty()) return;
    // Aborting may end routines that change the map, so work on a copy.
    watchdogScratch_.clear();
    for (auto& [key, w] : downloadIdleFrames) {
        if (++w.frames > MAX_ERROR_DOWNLOADCOUNT)
            if (auto r = w.request.lock()) watchdogScratch_.push_back(std::move(r));
    }
    for (auto& r : watchdogScratch_) AbortRequest(r);
    watchdogScratch_.clear();
}

void NetworkManager::OnDestroy() {
    Log::Warning("NetworkManager OnDestroy: aborting all downloads");
    AbortAllDownload();
}

// The scripts' two entry points. Each script function given is called on the main thread; an error
// inside one is logged and the request has still ended.
namespace {

// Does nothing for an empty function. Engine::Guard hands an error raised by the script to the
// logger, so it does not reach the routine that made the call.
template <class... A>
void CallScript(const Lua::Function& fn, const char* name, A&&... args) {
    if (!fn) return;
    Engine::Guard([&] { fn.Call(std::forward<A>(args)...); },
                  [name](std::string_view what) { Log::Error(std::string("NetworkManager ") + name + " error: " + std::string(what)); });
}

// An empty script function becomes an empty callback, not a wrapper around nothing, so the tests
// on endFunc and progressChangeFunc still work. The name is kept as a bare pointer and must
// outlive the callback; the callers pass string literals.
NetworkManager::TextFunction TextCallback(Lua::Function fn, const char* name) {
    if (!fn) return nullptr;
    return [fn = std::move(fn), name](const std::string& text) { CallScript(fn, name, text); };
}

Lua::Registration reg([] {
    Lua::Class<NetworkManager>("HostFramework.NetworkManager")
        .Base<Manager>()
        .Method("AddHttpClientForLua",
                [](NetworkManager& m, const std::string& eventJson, Lua::Function endFunc) {
                    m.AddHttpClientForLua(eventJson, TextCallback(std::move(endFunc), "endFunc"));
                })
        .Method("AddDownloadEventForLua",
                [](NetworkManager& m, const std::string& eventJson, Lua::Function endFunc, Lua::Function startFunc,
                   Lua::Function progressChangeFunc) {
                    std::function<void(const std::shared_ptr<WebRequest>&)> onStart;
                    // Without a start function onStart stays empty, and StartDownloadRequest then
                    // leaves the handler's StartDownloadEvent untouched.
                    if (startFunc)
                        onStart = [fn = std::move(startFunc)](const std::shared_ptr<WebRequest>& request) {
                            CallScript(fn, "startFunc", request.get());
                        };
                    m.AddDownloadEventForLua(eventJson, TextCallback(std::move(endFunc), "endFunc"), std::move(onStart),
                                             TextCallback(std::move(progressChangeFunc), "progressChangeFunc"));
                });
});

}  // namespace

}  // namespace HostFramework
