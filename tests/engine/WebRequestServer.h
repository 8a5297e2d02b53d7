#pragma once
// The loopback server of the web request tests, a pump loop with a bounded deadline and a stalling
// route.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/web/WebRequest.h"
#include "support/HttpServer.h"
#include "support/PollUntil.h"

namespace WebTest {

// Pumps until pred holds or the deadline passes; true when pred held.
inline bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return TestSupport::PollUntil(pred, [] {
        Engine::WebRequest::PumpAll();
        std::this_thread::yield();
    }, deadline);
}

inline bool PumpUntilDone(const Engine::WebRequest& r, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return PumpUntil([&] { return r.IsDone(); }, deadline);
}

// GET path answers its headers and 10 bytes ("0123456789") of 1000, then nothing until `release`
// is set (5 s at most): a transfer that stalls.
inline void AddStallRoute(httplib::Server& s, const std::string& path, const std::atomic<bool>& release) {
    s.Get(path, [&release](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/octet-stream", [&release](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) {
                sink.write("0123456789", 10);
                return true;
            }
            TestSupport::PollUntil([&release] { return release.load(); },
                                   [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(5));
            return false;
        });
    });
}

// GET path answers its headers (1000 bytes announced) and no body byte until `release` is set (5 s
// at most): a transfer whose head is in while its body is still to come.
inline void AddSilentRoute(httplib::Server& s, const std::string& path, const std::atomic<bool>& release) {
    s.Get(path, [&release](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/octet-stream", [&release](size_t, size_t, httplib::DataSink&) {
            TestSupport::PollUntil([&release] { return release.load(); },
                                   [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(5));
            return false;
        });
    });
}

// GET path announces 1000 bytes, sends 500 ('d') and drops the connection: a body cut short.
inline void AddDropRoute(httplib::Server& s, const std::string& path) {
    s.Get(path, [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
            const std::string half(500, 'd');
            sink.write(half.data(), half.size());
            return false;
        });
    });
}

}  // namespace WebTest
