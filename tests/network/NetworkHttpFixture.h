#pragma once
// A runtime with the manager object, the web request pump and a local HTTP server, for the HTTP
// layer's tests. Frames run on the manual clock; the server is real, so a frame loop waits for it
// with a bounded deadline.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <functional>
#include <string>

#include "../engine/WebRequestServer.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/web/WebRequest.h"
#include "support/PollUntil.h"
#include "support/TempDir.h"

namespace NetTest {

inline std::string Md5Hex(const std::string& data) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), d, &n, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < n; ++i) s += hex[d[i] >> 4], s += hex[d[i] & 15];
    return s;
}

class HttpFixture : public ::testing::Test {
protected:
    HttpFixture() { pump_ = rt.AddFramePump(&Engine::WebRequest::PumpAll); }
    ~HttpFixture() override {
        rt.RemoveFramePump(pump_);
        Engine::WebRequest::TestHook::Reset();
    }

    // Steps frames until pred holds; false when the deadline passed first. Frames are paced to at
    // most one a millisecond (the transfers are pumped in between), so that a frame-counting watchdog
    // cannot run out while a local peer is still answering.
    bool StepUntil(const std::function<bool()>& pred, std::chrono::seconds deadline = std::chrono::seconds(10)) {
        using clock = std::chrono::steady_clock;
        auto nextFrame = clock::now();
        return TestSupport::PollUntil(pred, [&] {
            auto now = clock::now();
            if (now >= nextFrame) {
                rt.Step(1.0 / 60.0);
                nextFrame = now + std::chrono::milliseconds(1);
            } else {
                Engine::WebRequest::PumpAll();
            }
        }, deadline);
    }

    Engine::Runtime rt;
    Engine::SceneObject* go = Engine::SceneObject::Create("GameManager");
    TestSupport::HttpServer server;
    TestSupport::TempDir dir;
    int pump_ = 0;
};

}  // namespace NetTest
