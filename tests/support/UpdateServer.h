#pragma once
// The update server of the tests and benchmarks on 127.0.0.1: the version reply at any path ending
// in "resource2.php", and archives by name under "files/". A test changes what it answers while the
// client runs; every request is recorded.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/HttpServer.h"

namespace TestSupport {

class UpdateServer {
public:
    UpdateServer() {
        server_.http().Get(R"(/(?:.*/)?resource2\.php)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> g(lock_);
            queries_.push_back(req.target);
            res.status = versionStatus_;
            res.set_content(versionBody_, "application/json");
        });
        server_.http().Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) { AnswerArchive(req, res); });
        server_.Start();
    }

    // "http://127.0.0.1:<port>/", where the client finds the version reply.
    std::string Base() const { return server_.Base(); }
    // Where the archives are: the "host" of a version reply.
    std::string FilesUrl() const { return Base() + "files/"; }
    // For a further route (added while the server runs, before any request reaches it).
    httplib::Server& http() { return server_.http(); }

    // Until a reply is set the version check answers 503.
    void SetVersionReply(std::string body, int status = 200) {
        std::lock_guard<std::mutex> g(lock_);
        versionBody_ = std::move(body);
        versionStatus_ = status;
    }
    std::string VersionReply() {
        std::lock_guard<std::mutex> g(lock_);
        return versionBody_;
    }
    // A reply naming `apk` as the lowest client and patch `resversion`, listing each named archive
    // with the given digest and its served size.
    std::string Reply(int apk, int resversion, const std::vector<std::pair<std::string, std::string>>& files = {}) {
        nlohmann::json r;
        r["apk_version"] = std::to_string(apk);
        r["host"] = FilesUrl();
        r["current"]["resversion"] = std::to_string(resversion);
        r["resources"] = nlohmann::json::array();
        for (auto& [file, md5] : files)
            r["resources"].push_back({{"file", file}, {"md5", md5}, {"size", std::to_string(Archive(file).size())}});
        return r.dump();
    }

    void Serve(const std::string& name, std::string bytes) {
        std::lock_guard<std::mutex> g(lock_);
        archives_[name] = std::make_shared<const std::string>(std::move(bytes));
    }
    std::string Archive(const std::string& name) {
        std::lock_guard<std::mutex> g(lock_);
        auto it = archives_.find(name);
        return it == archives_.end() ? std::string() : *it->second;
    }
    // Archives answer this status with an error page while it is not 200.
    void SetArchiveStatus(int status) {
        std::lock_guard<std::mutex> g(lock_);
        archiveStatus_ = status;
    }
    // The first archive answer stops half way and drops the connection.
    void CutFirstAnswer() { cutFirst_ = true; }
    // A server without range support: every archive request gets the whole archive and 200.
    void IgnoreRange() { ignoreRange_ = true; }
    // Archives go out in blocks of 64 KiB with this pause before each; zero for none.
    void SetBlockDelay(std::chrono::milliseconds delay) { blockDelayMs_ = static_cast<int>(delay.count()); }

    // The targets of the version requests, in order.
    std::vector<std::string> Queries() {
        std::lock_guard<std::mutex> g(lock_);
        return queries_;
    }
    // The Range header of each archive request, in order ("-" for none).
    std::vector<std::string> Ranges() {
        std::lock_guard<std::mutex> g(lock_);
        return ranges_;
    }

private:
    void AnswerArchive(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> g(lock_);
        ranges_.push_back(req.has_header("Range") ? req.get_header_value("Range") : "-");
        auto it = archives_.find(req.matches[1]);
        if (archiveStatus_ != 200 || it == archives_.end()) {
            res.status = it == archives_.end() ? 404 : archiveStatus_;
            res.set_content("error page", "text/html");
            return;
        }
        if (ignoreRange_) const_cast<httplib::Request&>(req).ranges.clear();
        const bool cut = cutFirst_ && ranges_.size() == 1;
        res.set_content_provider(it->second->size(), "application/zip",
                                 [this, shared = it->second, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                                     const std::string& data = *shared;
                                     if (cut && offset + length > data.size() / 2) {
                                         sink.write(data.data() + offset, data.size() / 2 - offset);
                                         return false;  // drops the connection
                                     }
                                     if (const int ms = blockDelayMs_) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                                         length = std::min<size_t>(length, 64 * 1024);
                                     }
                                     sink.write(data.data() + offset, length);
                                     return true;
                                 });
    }

    std::mutex lock_;
    int versionStatus_ = 503;
    std::string versionBody_ = "not ready";
    std::map<std::string, std::shared_ptr<const std::string>> archives_;  // shared with answers in flight
    int archiveStatus_ = 200;
    std::atomic<bool> cutFirst_{false}, ignoreRange_{false};
    std::atomic<int> blockDelayMs_{0};
    std::vector<std::string> queries_, ranges_;
    HttpServer server_;  // last: stopped first, before what its handlers use goes
};

}  // namespace TestSupport
