#include "update/VersionManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/ScriptValue.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/util/Md5.h"
#include "engine/util/SafeFile.h"
#include "engine/util/TextCompare.h"
#include "engine/web/WebDownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "lua/JsonTable.h"
#include "lua/Lua.h"
#include "resources/LoadManager.h"
#include "update/DownloadHandlerFileRange.h"
#include "update/LuaUnzipHelper.h"
#include "update/PatchPlan.h"
#include "update/UpdateServices.h"
#include "update/UpdateSettings.h"
#include "update/VersionInfo.h"
#include "update/VersionReply.h"

namespace HostFramework {

namespace fs = std::filesystem;

namespace {

// Puts exactly one slash in when the base lacks it: "cdn" and "a.zip" give "cdn/a.zip", and so
// does "cdn/". An empty base returns the file name alone, with no leading slash.
std::string JoinUrl(const std::string& base, const std::string& file) {
    if (base.empty() || base.back() == '/') return base + file;
    return base + "/" + file;
}

// A missing key and a value that is not text both give an empty string, so a badly filled
// configuration does not throw here.
std::string TextOf(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double RealNow() { return Engine::Runtime::Current().clock().realtimeSinceStartup; }

// The version reply in memory up to a bound. A reply announced or found longer stops its transfer;
// the check then fails, and nothing of the reply is kept or logged.
class BoundedReply : public Engine::DownloadHandlerBuffer {
public:
    explicit BoundedReply(uint64_t limit) : limit_(limit) {}
    void ReceiveContentLength(uint64_t length) override {
        if (length > limit_) tooLong_ = true;
        else DownloadHandlerBuffer::ReceiveContentLength(length);
    }
    bool ReceiveData(const uint8_t* data, size_t length) override {
        if (tooLong_ || length > limit_ - GetData().size()) {
            tooLong_ = true;
            return false;
        }
        return DownloadHandlerBuffer::ReceiveData(data, length);
    }
    bool TooLong() const { return tooLong_; }

private:
    uint64_t limit_;
    bool tooLong_ = false;
};

// The message carries url, status and error in this order; the scripts read them as param[1] to
// param[3].
void CheckVersionFailed(const std::string& url, int64_t status, const std::string& error) {
    Engine::Log::Error("Get info failed, server url:" + url + "\n response code: " + std::to_string(status) +
                       "\n response error: " + error);
    VersionManager::SendMessage(VersionManager::Message::CheckVersionFailed, {url, status, error});
}

// The request for the rest of an archive, streaming into its save file; not yet sent. Nothing when
// the save file cannot be opened.
struct Transfer {
    std::shared_ptr<Engine::WebRequest> request;
    std::shared_ptr<DownloadHandlerFileRange> handler;
};

std::optional<Transfer> OpenTransfer(const std::string& url, const std::string& savePath, int64_t size,
                                     DownloadHandlerFileRange::Progress onProgress) {
    Transfer t{Engine::WebRequest::Get(url), nullptr};
    Engine::Log::Info("Download Update Package request: " + url);
    try {
        t.handler = std::make_shared<DownloadHandlerFileRange>(savePath, t.request, size, std::move(onProgress));
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("!!!Download Update Package Error: ") + e.what());
        return std::nullopt;
    }
    Engine::Log::Info("Download Update Package handler: " + savePath + " from byte " + std::to_string(t.handler->LocalFileSize));
    t.request->SetDownloadHandler(t.handler);
    t.request->SetRedirectLimit(static_cast<int>(UpdateSettings::ArchiveMaxRedirects));
    return t;
}

// Why the watch cut a transfer off.
enum class Cutoff { None, Idle, Slow };

// A connection that stalls would hold the boot for ever: give up after a quiet spell, or when the
// average speed over a whole window stays below the minimum (a trickle resets any idle timer).
class StallWatch {
public:
    StallWatch(int64_t bytes, double now) : seenBytes_(bytes), lastActivity_(now), windowBytes_(bytes), windowStart_(now) {}

    // Takes a frame's byte count; gives the cut-off it calls for.
    Cutoff Observe(int64_t bytes, double now) {
        if (bytes != seenBytes_) {
            seenBytes_ = bytes;
            lastActivity_ = now;
        } else if (now - lastActivity_ >= UpdateSettings::ArchiveIdleTimeoutSeconds) {
            return Cutoff::Idle;
        }
        if (now - windowStart_ >= UpdateSettings::ArchiveSpeedWindowSeconds) {
            const double speed = static_cast<double>(bytes - windowBytes_) / (now - windowStart_);
            if (speed < UpdateSettings::ArchiveMinBytesPerSecond) return Cutoff::Slow;
            windowBytes_ = bytes;
            windowStart_ = now;
        }
        return Cutoff::None;
    }

private:
    int64_t seenBytes_;
    double lastActivity_;
    int64_t windowBytes_;
    double windowStart_;
};

// Waits a frame at a time for the sent request to end, aborting it once the watch calls for it.
Engine::Routine<Cutoff> WatchTransfer(std::shared_ptr<Engine::WebRequest> request,
                                      std::shared_ptr<DownloadHandlerFileRange> handler) {
    StallWatch watch(handler->CurFileSize, RealNow());
    Cutoff cutoff = Cutoff::None;
    while (!request->IsDone()) {
        co_await Engine::NextFrame();
        if (cutoff != Cutoff::None) continue;
        cutoff = watch.Observe(handler->CurFileSize, RealNow());
        if (cutoff != Cutoff::None) request->Abort();
    }
    co_return cutoff;
}

// Whether the ended transfer left the whole archive; logs why not.
bool ArchiveArrived(const Engine::WebRequest& request, const DownloadHandlerFileRange& handler, int64_t size,
                    Cutoff cutoff) {
    const long status = request.responseCode();
    if (handler.Overran()) {
        Engine::Log::Error("!!!Download Update Package Error: the server sent more than the declared " +
                           std::to_string(size) + " bytes");
        return false;
    }
    // Redirects are followed; whatever else is not the archive or its rest fails the attempt.
    if (request.result() == Engine::WebRequest::Result::Success && (status == 200 || status == 206)) {
        // A body shorter than declared is not the archive, whatever its status.
        if (handler.CurFileSize == size) return true;
        Engine::Log::Error("!!!Download Update Package Error: received " + std::to_string(handler.CurFileSize) +
                           " of the declared " + std::to_string(size) + " bytes");
        return false;
    }
    if (cutoff == Cutoff::Idle)
        Engine::Log::Error("!!!Download Update Package Network Error: no data for " +
                           std::to_string(static_cast<int>(UpdateSettings::ArchiveIdleTimeoutSeconds)) + " s");
    else if (cutoff == Cutoff::Slow)
        Engine::Log::Error("!!!Download Update Package Network Error: below " +
                           std::to_string(static_cast<int64_t>(UpdateSettings::ArchiveMinBytesPerSecond)) + " bytes/s for " +
                           std::to_string(static_cast<int>(UpdateSettings::ArchiveSpeedWindowSeconds)) + " s");
    else if (status > 0 && status != 200 && status != 206)
        Engine::Log::Error("!!!Download Update Package HTTP Error, Response Code: " + std::to_string(status));
    else
        Engine::Log::Error("!!!Download Update Package Network Error: " + request.error());
    return false;
}

}  // namespace

// May be called from a job thread as well, since UpdateServices::Dispatch picks the bus according
// to the calling thread.
void VersionManager::SendMessage(Message e, std::vector<Param> param) {
    UpdateServices::Dispatch(EVENT_NAME, MessageStruct(e, std::move(param)));
}

void VersionManager::Start() {
    if (!urlConfigRead_) ReadUrlConfig();
}

void VersionManager::ReadUrlConfig() {
    // Set before reading, so that a missing or broken file is not read again by the next caller;
    // the default configuration then stands.
    urlConfigRead_ = true;
    const std::string file = "res/internal/configurl.txt";
    std::optional<std::string> text;
    if (LoadManager::FileExists(file)) text = LoadManager::LoadText(file);
    // With exceptions switched off, broken JSON yields a discarded value, which is not an object
    // and so falls into the default branch together with a missing file.
    nlohmann::json parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (text && parsed.is_object()) {
        VersionInfo::urlConfigStr = *text;
        urlConfig = std::move(parsed);
    } else {
        if (text) Engine::Log::Error("res/internal/configurl.txt is not a JSON object; using the default update server");
        urlConfig = nlohmann::json::object();
        urlConfig["downLoadServerUrl"] = UpdateServices::UpdateServerUrl();
        // The text form is rebuilt from the default, so that scripts reading urlConfigStr see the
        // same configuration as the host.
        VersionInfo::urlConfigStr = urlConfig.dump();
    }
    // The platform name the version query reports is always "android".
    useMobileData = true;
}

Engine::Routine<std::optional<bool>> VersionManager::NeedUpdateClient() {
    while (!UpdateServices::BusReady()) co_await Engine::NextFrame();
    co_await Engine::NextFrame();
    if (!urlConfigRead_) ReadUrlConfig();

    UpdateServices::Track("hotfix_local_version_retrieve", true, false);
    // The resource facade's LoadText(path) is this very read; going to the resolver itself spares
    // the check a dependency on the facade being registered.
    const std::string localText = LoadManager::LoadText(GetVersionTextPath());
    int32_t local = 1;
    if (!localText.empty()) {
        if (auto v = VersionReply::ParseInt32(localText)) {
            local = *v;
        } else {
            // A patch number we cannot read: apply every patch again from the beginning.
            Engine::Log::Error("local patch number is not a decimal integer: \"" + localText + "\"");
        }
    }
    VersionInfo::localPatchVer = local;
    Engine::Log::Info("localVerTxt " + localText + " VersionInfo.localPatchVer " + std::to_string(local));

    const std::string url = TextOf(urlConfig, "downLoadServerUrl") + "resource2.php" + "?game=" +
                            UpdateServices::PackageName() + "&coreversion=" + std::to_string(VersionInfo::coreVersion) +
                            "&cppversion=" + std::to_string(VersionInfo::cppVersion) +
                            "&resversion=" + std::to_string(VersionInfo::localPatchVer) +
                            "&client_version=" + std::to_string(VersionInfo::clientVersion) +
                            "&device_id=" + Engine::GetApp().deviceUniqueIdentifier;
    Engine::Log::Info("Get Version Request: " + url);

    TrackHotfixVersionRetrieveStart();
    auto request = Engine::WebRequest::Get(url);
    auto body = std::make_shared<BoundedReply>(static_cast<uint64_t>(UpdateSettings::VersionReplyMaxBytes));
    request->SetDownloadHandler(body);
    request->SetTimeout(20);
    request->Send();
    co_await Engine::WaitFor(std::shared_ptr<const Engine::Waitable>(request));

    const int64_t status = request->responseCode();
    if (body->TooLong()) {
        CheckVersionFailed(url, status, "the version reply is longer than " +
                                            std::to_string(UpdateSettings::VersionReplyMaxBytes) + " bytes");
        co_return std::nullopt;
    }
    if (request->result() == Engine::WebRequest::Result::Success) {
        const std::string text(body->GetText());
        Engine::Log::Info("Get Version Response: " + text);
        VersionInfo::onlineVersionInfo = text;
        TrackHotfixVersionRetrieveEnd();
        try {
            // The plan is checked when it is needed, by UpdateVersion.
            if (VersionInfo::clientVersion < VersionReply::ParseApkVersion(text)) {
                SendMessage(Message::UpdateClient);
                co_return true;
            }
            co_return false;
        } catch (const std::exception& e) {
            CheckVersionFailed(url, status, e.what());
            co_return std::nullopt;
        }
    }
    CheckVersionFailed(url, status, request->error());
    co_return std::nullopt;
}

Engine::Routine<bool> VersionManager::StartUpdateVersion() {
    SendMessage(Message::CheckVersion);
    bool ok = co_await UpdateVersion();
    // The maximum keeps the installed number from falling: local 7 and online 5 stay at 7, while
    // local 5 and online 7 become 7. UpdateVersion also returns true when there was nothing to
    // install.
    if (ok) VersionInfo::localPatchVer = std::max(VersionInfo::localPatchVer, VersionInfo::onlinePatchVer);
    co_return ok;
}

Engine::Routine<bool> VersionManager::UpdateVersion() {
    curDownLoadSize = 0;
    VersionReply reply;
    try {
        reply = VersionReply::Parse(VersionInfo::onlineVersionInfo);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("UpdateVersion: ") + e.what());
        SendMessage(Message::DownloadFailed, {std::string()});
        co_return false;
    }
    urlConfig["downLoadUrl"] = reply.host;
    VersionInfo::onlinePatchVer = reply.resversion;

    bool needed = VersionInfo::onlinePatchVer > VersionInfo::localPatchVer && !reply.resources.empty();
    if (needed) TrackHotfixUpdateVersionStart();
    size_t start = 0;
    try {
        PatchPlan::ScanStrayArchives(UpdateServices::LUA_HOTFIX_PATH(), reply.resources, needed, start);
        TrackHotfixUpdateVersionMid();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("continue down load fail\n") + e.what() + "\n");
    }
    if (!needed) co_return true;

    m_DownloadCount = 0;
    for (size_t i = start; i < reply.resources.size(); ++i) {
        const PatchResource& r = reply.resources[i];
        curDownLoadSize = r.size;
        // The last archive's clean-up job writes the number too: one job, one frame, for the end.
        std::optional<int32_t> number;
        if (i + 1 == reply.resources.size()) number = VersionInfo::onlinePatchVer;
        bool ok = co_await ApplyPackage(r.file, r.size, r.md5, number);
        if (!ok) co_return false;
    }
    co_return true;
}

Engine::Routine<bool> VersionManager::UpdatePackage(std::string packageName, int64_t size, std::string md5Value) {
    co_return co_await ApplyPackage(std::move(packageName), size, std::move(md5Value), std::nullopt);
}

Engine::Routine<bool> VersionManager::ApplyPackage(std::string packageName, int64_t size, std::string md5Value,
                                                   std::optional<int32_t> patchNumber) {
    const std::string root = UpdateServices::LUA_HOTFIX_PATH();
    std::error_code ec;
    fs::create_directories(root, ec);
    const std::string savePath =
        UpdateServices::DataPath() + fs::path(packageName).filename().string() + std::to_string(VersionInfo::onlinePatchVer);

    const int64_t existing = fs::is_regular_file(savePath, ec) ? static_cast<int64_t>(fs::file_size(savePath, ec)) : -1;
    if (existing >= size) {
        Engine::Log::Error("!!!Download Prepare Error: SizeLocal-" + std::to_string(existing) + ", SizeTarget-" +
                           std::to_string(size) + ", FileExist-True");
    } else {
        const bool downloaded = co_await DownloadPackage(packageName, size, savePath);
        if (!downloaded) co_return false;  // the save file stays for a later resume
    }

    // One stream from the digest to the end of the extraction; the save file goes either way.
    auto stream = std::make_shared<std::ifstream>(savePath, std::ios::binary);
    std::optional<MessageStruct> failure = co_await VerifyPackage(stream, packageName, md5Value);
    const bool unpacked = !failure;
    if (unpacked) failure = co_await UnpackPackage(stream, packageName, root);
    const bool written = co_await FinishPackage(std::move(stream), savePath, failure ? std::nullopt : patchNumber);
    // The failure reaches the boot screen once the save file is gone and this run ends with it, so a
    // retry the player asks for at once is not refused as a run still going. The unpack's end stage
    // follows its failure, as it always has.
    if (failure) SendMessage(failure->e, std::move(failure->param));
    if (unpacked) TrackHotfixUnzipEnd();
    co_return !failure && written;
}

Engine::Routine<bool> VersionManager::FinishPackage(std::shared_ptr<std::ifstream> stream, std::string savePath,
                                                    std::optional<int32_t> patchNumber) {
    // Freeing the blocks of a large archive, even renaming it, and the flush that puts the patch
    // number on the disk wait for whatever else the disk is doing: tens of milliseconds on a busy
    // one. A job does them; the next run starts once the save path is free.
    struct Outcome {
        bool written = false;
        std::string error;
    };
    auto outcome = std::make_shared<Outcome>();
    const fs::path versionFile = UpdateServices::LUA_HOTFIX_PATH() + GetVersionTextPath();
    auto job = UpdateServices::StartJob([stream = std::move(stream), savePath, outcome, versionFile, patchNumber] {
        stream->close();
        std::error_code ec;
        if (!fs::remove(savePath, ec) && ec) Engine::Log::Error("cannot delete " + savePath + ": " + ec.message());
        if (!patchNumber) return;
        try {
            fs::create_directories(versionFile.parent_path());
            Engine::SafeFile::WriteAllText(versionFile, std::to_string(*patchNumber));
            outcome->written = true;
        } catch (const std::exception& e) {
            outcome->error = e.what();
        }
    });
    co_await Engine::WaitFor(std::shared_ptr<const Engine::Waitable>(job));
    if (!patchNumber) co_return true;
    // A job that never ran (the shell is quitting) wrote nothing either.
    if (!outcome->written)
        Engine::Log::Error("cannot write the patch number: " +
                           (outcome->error.empty() ? std::string("the job did not run") : outcome->error));
    co_return outcome->written;
}

// Repeats DownloadAttempt until the archive is complete, the save file cannot be opened or the
// retries are used up. It sends DownloadSucc or DownloadFailed just before it returns.
Engine::Routine<bool> VersionManager::DownloadPackage(std::string packageName, int64_t size, std::string savePath) {
    TrackHotfixDownloadPrepareStart();
    // Shared, because each attempt gets its own copy of onProgress: the flag survives a retry, and
    // the download start is tracked once per package.
    auto hasRealDownload = std::make_shared<bool>(false);
    auto onProgress = [this, hasRealDownload, size](float progress, float speed) {
        if (progress > 0 && !*hasRealDownload) {
            *hasRealDownload = true;
            TrackHotfixDownloadStart();
        }
        SendMessage(Message::Download, {progress, speed, size});
    };
    bool complete = false;  // an attempt cut off at the declared size left the whole length
    for (;;) {
        // Asked again before each attempt, since the connection may have changed from Wi-Fi to
        // carrier data during the pause between them.
        CheckCanDownload();
        // Goes on when the gate is open or a script has allowed mobile data; otherwise the routine
        // stays here, frame after frame, without using up a retry.
        co_await Engine::Until([] { return !pauseDownload || useMobileData; });

        const Attempt attempt = complete ? Attempt::Succeeded : co_await DownloadAttempt(packageName, size, savePath, onProgress);
        if (attempt == Attempt::Succeeded) {
            TrackHotfixDownloadEnd();
            SendMessage(Message::DownloadSucc, {packageName});
            co_return true;
        }
        // Only Failed raises the count. NoSaveFile gives up at once, without waiting for the retry
        // interval.
        if (attempt == Attempt::Failed) ++downloadRetryTime;
        if (attempt == Attempt::NoSaveFile || downloadRetryTime > maxDownloadRetryTime) {
            SendMessage(Message::DownloadFailed, {packageName});
            co_return false;
        }
        co_await Engine::Seconds(downloadRetryInterval);
        // The next attempt would ask for the bytes past the end: the digest decides instead.
        std::error_code ec;
        // If the file has reached, say, 1000 of 1000 bytes although the attempt failed, the next
        // round reports success without a request, and VerifyPackage judges the content.
        complete = fs::is_regular_file(savePath, ec) && static_cast<int64_t>(fs::file_size(savePath, ec)) == size;
    }
}

Engine::Routine<VersionManager::Attempt> VersionManager::DownloadAttempt(std::string packageName, int64_t size,
                                                                         std::string savePath,
                                                                         DownloadHandlerFileRange::Progress onProgress) {
    auto transfer = OpenTransfer(JoinUrl(TextOf(urlConfig, "downLoadUrl"), packageName), savePath, size, std::move(onProgress));
    if (!transfer) co_return Attempt::NoSaveFile;
    OnPause = [weak = std::weak_ptr<Engine::WebRequest>(transfer->request)] {
        if (auto r = weak.lock()) r->Abort();
    };
    transfer->request->Send();
    const Cutoff cutoff = co_await WatchTransfer(transfer->request, transfer->handler);
    OnPause = nullptr;
    transfer->handler->Dispose();
    Engine::Log::Info("Download Update Package handler released");
    co_return ArchiveArrived(*transfer->request, *transfer->handler, size, cutoff) ? Attempt::Succeeded : Attempt::Failed;
}

Engine::Routine<std::optional<VersionManager::MessageStruct>> VersionManager::VerifyPackage(
    std::shared_ptr<std::ifstream> stream, std::string packageName, std::string md5Value) {
    // The digest of a large archive is computed off the main thread. The plan must give lower-case
    // digits: the comparison is exact.
    auto computed = std::make_shared<std::string>();
    auto digestJob = UpdateServices::StartJob([stream, computed] { *computed = Engine::Md5::Of(*stream, Engine::Md5::Case::Lower); });
    co_await Engine::WaitFor(std::shared_ptr<const Engine::Waitable>(digestJob));
    if (!digestJob->error() && *computed == md5Value) co_return std::nullopt;
    Engine::Log::Error("MD5 Not Equal");
    co_return MessageStruct(Message::ZipError, {packageName, md5Value, *computed});
}

Engine::Routine<std::optional<VersionManager::MessageStruct>> VersionManager::UnpackPackage(
    std::shared_ptr<std::ifstream> stream, std::string packageName, std::string root) {
    TrackHotfixUnzipStart();
    auto job = LuaUnzipHelper::StartUnzipJob(stream, root, [](float p) { SendMessage(Message::Unzip, {p}); });
    co_await Engine::WaitFor(std::shared_ptr<const Engine::Waitable>(job));
    std::optional<MessageStruct> failure;
    if (auto error = job->error()) {
        Engine::Log::Error("Unzip Error: " + *error);
        failure.emplace(Message::UnzipFailed, std::vector<Param>{packageName, *error});
    }
    co_return failure;
}

// Sets pauseDownload for the coming attempt. Only packages above the limit are held back, so one
// of exactly kCarrierDataGateBytes passes. On carrier data the flag is set even when useMobileData
// is on, and the wait in DownloadPackage then lets the download through.
void VersionManager::CheckCanDownload() {
    const bool large = curDownLoadSize > kCarrierDataGateBytes;
    if (large && Engine::GetApp().reachability == Engine::Reachability::ViaCarrierData) {
        pauseDownload = true;
        if (!useMobileData) SendMessage(Message::DownloadUseMobileData);
        return;
    }
    // Announced only when a large package had been paused and is no longer on carrier data; for a
    // small package the flag is dropped silently.
    if (large && pauseDownload) SendMessage(Message::DownloadUseWifi);
    pauseDownload = false;
}

// Empties the data folder's top level of files but keeps folders, except those whose name contains
// "assetbundle" or equals "data" in any case.
void VersionManager::ClearDownLoadData() {
    try {
        const fs::path data = Engine::GetApp().persistentDataPath;
        for (const auto& item : fs::directory_iterator(data)) {
            const std::string name = item.path().filename().string();
            // is_directory follows links, so the second test is needed: a link to a folder is
            // removed as a link, and its target stays untouched.
            if (item.is_directory() && !item.is_symlink()) {
                // The folder's own name decides, not the path of the data folder above it.
                if (name.find("assetbundle") != std::string::npos || Engine::EqualsIgnoreCase(name, "data")) fs::remove_all(item.path());
            } else {
                fs::remove(item.path());
            }
        }
    } catch (...) {
        // A half-cleared folder is no state to go on with, so the application is told to quit
        // before the error is passed on.
        Engine::GetApp().Quit();
        throw;
    }
}

// This stage uses the waiting form, which holds the event until analytics is ready; the stages
// below are sent directly.
void VersionManager::TrackHotfixVersionRetrieveStart() { UpdateServices::Track("hotfix_version_retrieve", true); }
void VersionManager::TrackHotfixVersionRetrieveEnd() { UpdateServices::Track("hotfix_version_retrieve_end", false); }
void VersionManager::TrackHotfixUpdateVersionStart() { UpdateServices::Track("hotfix_version_prepare_start", false); }
void VersionManager::TrackHotfixUpdateVersionMid() { UpdateServices::Track("hotfix_version_prepare_mid", false); }
void VersionManager::TrackHotfixDownloadPrepareStart() { UpdateServices::Track("hotfix_download_prepare_start", false); }
void VersionManager::TrackHotfixDownloadStart() { UpdateServices::Track("hotfix_download_start", false); }
void VersionManager::TrackHotfixDownloadEnd() { UpdateServices::Track("hotfix_download_end", false); }
void VersionManager::TrackHotfixUnzipStart() { UpdateServices::Track("hotfix_unzip_start", false); }
void VersionManager::TrackHotfixUnzipEnd() { UpdateServices::Track("hotfix_unzip_end", false); }

// ---- the scripts' side ----
namespace {

// What a script gets from the check and the plan: the routine runs on the manager, a script
// coroutine waits on the handle (Wait.Handle) and then reads the result from Current (nil when
// the check failed or the routine was stopped).
class VersionRoutine : public Engine::Waitable {
public:
    // finished marks the normal end, while the handle also covers a routine that was stopped, so a
    // waiting script is released in both cases.
    bool IsDone() const override { return finished || handle.IsDone(); }
    std::optional<bool> result;
    bool finished = false;
    Engine::RoutineHandle handle;
};

// Runs the inner routine and stores its result before setting finished, so that a reader who sees
// the end also finds the value. A plain bool and an optional one both fit into result.
template <class T>
Engine::Routine<> Finish(Engine::Routine<T> routine, std::shared_ptr<VersionRoutine> out) {
    out->result = co_await std::move(routine);
    out->finished = true;
}

// Returns at once with the object that Finish fills in later; both share its ownership, so it
// lasts as long as either needs it.
template <class T>
Lua::Owned<VersionRoutine> Launch(VersionManager& vm, Engine::Routine<T> routine) {
    auto out = std::make_shared<VersionRoutine>();
    out->handle = vm.StartRoutine(Finish(std::move(routine), out));
    return Lua::Owned<VersionRoutine>{std::move(out)};
}

Lua::Registration reg([] {
    Lua::Class<VersionRoutine>("HostFramework.VersionRoutine")
        .Property("isDone", [](VersionRoutine& r) { return r.IsDone(); })
        .Method("MoveNext", [](VersionRoutine& r) { return !r.IsDone(); })
        .Property("Current", [](VersionRoutine& r) { return r.result; });

    Lua::Class<VersionManager>("HostFramework.VersionManager")
        .Base<Manager>()
        .Constant("maxDownloadRetryTime", VersionManager::maxDownloadRetryTime)
        .Constant("VERSION_FILE", std::string(VersionManager::VERSION_FILE))
        .Constant("VERSION_INFO_FILE", std::string(VersionManager::VERSION_INFO_FILE))
        .StaticProperty("useMobileData", [] { return VersionManager::useMobileData; },
                        [](bool v) { VersionManager::useMobileData = v; })
        .StaticProperty("downloading", [] { return VersionManager::downloading; },
                        [](bool v) { VersionManager::downloading = v; })
        .StaticProperty("pauseDownload", [] { return VersionManager::pauseDownload; },
                        [](bool v) { VersionManager::pauseDownload = v; })
        .Static("ClearDownLoadData", [] { VersionManager::ClearDownLoadData(); })
        .Property("downloadRetryTime", &VersionManager::downloadRetryTime)
        .Property("downloadRetryInterval", &VersionManager::downloadRetryInterval)
        .Property("isUpdateVersion", [](VersionManager&) { return VersionManager::isUpdateVersion; })
        // A copy: a script changes the configuration by assigning a whole table.
        .Property(
            "urlConfig", [](VersionManager& vm, lua_State* L) { return Lua::JsonToTable(L, vm.urlConfig, "urlConfig"); },
            [](VersionManager& vm, Lua::Table config) {
                nlohmann::json j = Lua::TableToJson(config, "urlConfig");
                // An empty Lua table does not show whether it is a list or a map. If it arrives as
                // an empty array it becomes an object, because UpdateVersion later stores a key in
                // it.
                if (j.is_array() && j.empty()) j = nlohmann::json::object();
                // Thrown before the assignment, so a rejected table leaves the old configuration
                // in place.
                if (!j.is_object()) throw Engine::ArgumentError("urlConfig must be a table keyed by text");
                vm.urlConfig = std::move(j);
            })
        .Method("NeedUpdateClient", [](VersionManager& vm) { return Launch(vm, vm.NeedUpdateClient()); })
        .Method("UpdateVersion", [](VersionManager& vm) { return Launch(vm, vm.UpdateVersion()); })
        .Method("StartUpdateVersion", [](VersionManager& vm) { return Launch(vm, vm.StartUpdateVersion()); })
        .Method("GetDecivePath", [](VersionManager&) { return VersionManager::GetDecivePath(); })
        .Method("GetVersionTextPath", [](VersionManager&) { return VersionManager::GetVersionTextPath(); })
        .Method("GetPatchFile",
                [](VersionManager&, const std::string& localVersion, const std::string& newVersion) {
                    return VersionManager::GetPatchFile(localVersion, newVersion);
                })
        .Method("GetFullFile",
                [](VersionManager&, const std::string& newVersion) { return VersionManager::GetFullFile(newVersion); });

    // The update messages as the bus hands them to the scripts.
    using Message = VersionManager::Message;
    Lua::Class<VersionManager::MessageStruct>("HostFramework.VersionManager.MessageStruct")
        .Property("e", [](VersionManager::MessageStruct& m) { return static_cast<int32_t>(m.e); })
        .Property("param", [](VersionManager::MessageStruct& m, lua_State* L) {
            lua_createtable(L, static_cast<int>(m.param.size()), 0);
            int i = 0;
            for (const auto& p : m.param) {
                if (auto* t = std::get_if<std::string>(&p))
                    lua_pushlstring(L, t->data(), t->size());
                else if (auto* f = std::get_if<float>(&p))
                    lua_pushnumber(L, *f);
                else
                    lua_pushnumber(L, static_cast<lua_Number>(std::get<int64_t>(p)));
                // Lua counts from 1, so the counter is raised before the store: three parameters
                // land at 1, 2 and 3.
                lua_rawseti(L, -2, ++i);
            }
            // The table has to be taken from the stack before the pop removes it.
            Lua::Table t(L, -1);
            lua_pop(L, 1);
            return t;
        });
    // The bus hands each message to the scripts as their own copy.
    ScriptValue::Register<VersionManager::MessageStruct>([](lua_State*, const VersionManager::MessageStruct& m) {
        // The script's object shares ownership of this copy, so a script may keep the message
        // after the bus has dropped its own. The raw pointer is read before the copy is moved
        // away.
        auto copy = std::make_shared<VersionManager::MessageStruct>(m);
        void* p = copy.get();
        return Lua::Value(Lua::HostObject{p, &Lua::ClassOf<VersionManager::MessageStruct>(), nullptr, std::move(copy)});
    });
    // These are the same integers that the property e returns, so scripts can compare the two
    // directly.
    Lua::StaticClass("HostFramework.VersionManager.Message")
        .Constant("None", static_cast<int32_t>(Message::None))
        .Constant("CheckClientVersionFailed", static_cast<int32_t>(Message::CheckClientVersionFailed))
        .Constant("CheckVersion", static_cast<int32_t>(Message::CheckVersion))
        .Constant("CheckVersionFailed", static_cast<int32_t>(Message::CheckVersionFailed))
        .Constant("Download", static_cast<int32_t>(Message::Download))
        .Constant("DownloadSucc", static_cast<int32_t>(Message::DownloadSucc))
        .Constant("DownloadUseMobileData", static_cast<int32_t>(Message::DownloadUseMobileData))
        .Constant("DownloadUseWifi", static_cast<int32_t>(Message::DownloadUseWifi))
        .Constant("DownloadFailed", static_cast<int32_t>(Message::DownloadFailed))
        .Constant("ZipError", static_cast<int32_t>(Message::ZipError))
        .Constant("Unzip", static_cast<int32_t>(Message::Unzip))
        .Constant("UnzipFailed", static_cast<int32_t>(Message::UnzipFailed))
        .Constant("Finish", static_cast<int32_t>(Message::Finish))
        .Constant("UpdateClient", static_cast<int32_t>(Message::UpdateClient))
        .Constant("RequestFailed", static_cast<int32_t>(Message::RequestFailed));
});

}  // namespace

}  // namespace HostFramework
