// The worker-thread request events as the scripts reach them: each call makes one event, runs its
// operation as a ThreadManager job and returns the job at once, so a script waits on the job
// (Wait.Handle) instead of blocking the main thread. The job's stop token reaches the operation, so
// a quit (or the script's Cancel) ends a request or an unzip at once. Results reach the given script functions on
// the main thread as the result JSON; progress as a fraction.
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "app/AppFacade.h"
#include "app/ManagerName.h"
#include "app/ThreadManager.h"
#include "engine/core/Object.h"
#include "lua/Lua.h"
#include "network/DownloadThreadEvent.h"
#include "network/ExtraZipThreadEvent.h"
#include "network/HttpClientThreadEvent.h"

namespace HostFramework {
namespace {

template <class Body>
std::shared_ptr<ThreadJob> RunAsJob(Body body) {
    auto* jobs = AppFacade::Instance().GetManager<ThreadManager>(ManagerName::Thread);
    if (!jobs) throw Engine::NullReference("Object reference not set to an instance of an object: no ThreadManager");
    return jobs->SetJob(std::move(body));
}

Lua::Registration reg([] {
    Lua::StaticClass("HostFramework.ThreadEvents")
        // A non-empty md5 turns the check on; size 0 takes the server's length.
        .Static("Download",
                [](std::string url, std::string path, int64_t size, std::optional<std::string> md5, Lua::Function endFunc,
                   Lua::Function progressFunc) {
                    auto event = std::make_shared<DownloadThreadEvent>(std::move(url), std::move(path), std::move(endFunc),
                                                                       std::move(progressFunc));
                    event->Size(size);
                    if (md5 && !md5->empty()) {
                        event->Md5(*md5);
                        event->NeedMd5Check(true);
                    }
                    return RunAsJob([event](std::stop_token stop) { event->DoDownload(std::move(stop)); });
                })
        .Static("Post",
                [](std::string url, std::string body, std::optional<std::string> contentType, Lua::Function endFunc) {
                    auto event = std::make_shared<HttpClientThreadEvent>(std::move(url), std::move(body), std::move(endFunc));
                    if (contentType) event->ContentType(*contentType);
                    return RunAsJob([event](std::stop_token stop) { event->OnHttpClient(std::move(stop)); });
                })
        .Static("ExtraZip",
                [](std::string zipFile, std::string path, Lua::Function endFunc, Lua::Function progressFunc) {
                    ExtraZipThreadEvent::OnComplete done;
                    if (endFunc)
                        done = [endFunc](int32_t code, const std::string& message) {
                            endFunc.Call(AbstractThreadEvent::formatJson(code, "", message));
                        };
                    ExtraZipThreadEvent::OnProgress step;
                    if (progressFunc) step = [progressFunc](float fraction) { progressFunc.Call(fraction); };
                    auto event = std::make_shared<ExtraZipThreadEvent>(std::move(zipFile), std::move(path), std::move(done),
                                                                       std::move(step));
                    return RunAsJob([event](std::stop_token stop) { event->OnExtraZip(std::move(stop)); });
                });
});

}  // namespace
}  // namespace HostFramework
