// The HTTP layer as the scripts use it: real Lua against the network manager and a local server.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "NetworkHttpFixture.h"
#include "engine/core/Log.h"
#include "network/NetworkManager.h"
#include "support/ScriptWaitHost.h"

using namespace HostFramework;
using TestSupport::ReadFile;

namespace {

// Puts a server, the network manager and a Lua state together. Scripts see the manager as "net"
// and append what their callbacks receive to the global table "results". The server's handlers run
// on its own threads and note what they saw through Record, which the test reads back with Seen.
class NetworkScriptTest : public NetTest::HttpFixture {
protected:
    void SetUp() override {
        content_.resize(200000);
        // Steps of 11 through the alphabet give a, l, w, h and so on, repeating after 26 bytes. A
        // lost or shifted piece therefore shows up as different content unless the shift is a
        // multiple of 26.
        for (size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>('a' + (i * 11) % 26);
        auto& s = server.http();
        s.Post("/post", [this](const httplib::Request& req, httplib::Response& res) {
            // The marker tells an absent header apart from one that was sent empty.
            Record(req.has_header("Content-Type") ? req.get_header_value("Content-Type") : "<none>");
            res.set_content("got:" + req.body, "text/plain");
        });
        s.Post("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        s.Get("/file", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req.get_header_value("Range"));
            // The whole body is given here; cpp-httplib cuts out the requested range itself.
            res.set_content(content_, "application/octet-stream");
        });
        s.Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req.get_header_value("X-Probe"));
            res.status = 201;
            res.set_content("hi there", "text/plain");
        });
        server.Start();
        net = go->AddComponent<NetworkManager>();
        // The script state comes after the component, because "net" must exist before it can be
        // handed to the scripts.
        lua = std::make_unique<TestSupport::ScriptState>(go);
        lua->Set("net", net);
        lua->Eval("results = {}");
    }
    // Lua holds references to the manager and to callbacks, so its state goes while the runtime in
    // the base class is still there.
    void TearDown() override { lua.reset(); }

    void Record(std::string s) {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(s));
    }
    std::vector<std::string> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Callbacks append to the table, so its length is the number of callbacks so far.
    int Results() { return static_cast<int>(lua->Eval("return #results").AsNumber()); }
    // The index is Lua's and starts at 1, so Result(n) is the newest entry after the nth callback.
    nlohmann::ordered_json Result(int i) {
        return nlohmann::ordered_json::parse(lua->Eval("return results[" + std::to_string(i) + "]").AsText());
    }

    NetworkManager* net = nullptr;
    std::unique_ptr<TestSupport::ScriptState> lua;
    std::string content_;
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

TEST_F(NetworkScriptTest, EveryPostEndsInOneScriptCallWithTheResultJson) {
    // Makes the lookup of this host fail without asking a real name server. The base fixture's
    // destructor resets the hook.
    Engine::WebRequest::TestHook::FailResolve("nowhere.invalid");
    struct Case {
        std::string url;
        std::optional<std::string> contentType;
        // Expected code: 0 for success, the HTTP status when the server refused, and 6 when the
        // name could not be resolved and there is no status at all.
        int32_t code;
        std::string response;
    } cases[] = {
        {server.Url("/post"), "text/plain", 0, "got:hello"},
        {server.Url("/missing"), "text/plain", 404, ""},
        {"http://nowhere.invalid/post", "text/plain", 6, ""},
        {server.Url("/post"), std::nullopt, 0, "got:hello"},  // no "contentType": still one callback
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        nlohmann::json req = {{"url", c.url}, {"post", "hello"}, {"connectTimeout", 5}};
        // The member is left out entirely when there is no value, rather than sent as null.
        if (c.contentType) req["contentType"] = *c.contentType;
        lua->Set("req", req.dump());
        // The table is not cleared between cases, so the result of case n lands at index n.
        lua->Eval("net:AddHttpClientForLua(req, function(r) results[#results + 1] = r end)");
        ++n;
        ASSERT_TRUE(StepUntil([&] { return Results() == n; }));
        // The wait above ends at the first callback; these extra frames give a second one the
        // chance to show itself.
        rt.StepFrames(3);
        EXPECT_EQ(Results(), n) << "one callback per request";
        auto r = Result(n);
        std::vector<std::string> keys;
        for (auto& [k, v] : r.items()) keys.push_back(k);
        // The parsed object keeps the order of the text, so this compares the order of the members
        // as well as their names.
        EXPECT_EQ(keys, (std::vector<std::string>{"errorCode", "response", "errorMessage"}));
        EXPECT_EQ(r["errorCode"], c.code);
        EXPECT_EQ(r["response"], c.response);
        if (c.code == 0) {
            EXPECT_EQ(r["errorMessage"], "");
        }
        if (c.code == 6) {
            EXPECT_EQ(r["errorMessage"], "Cannot resolve destination host");
            EXPECT_EQ(lua->Eval("return HostFramework.CommandConst.NAME_RESOLUTION_FAILURE").AsNumber(), 6);
        }
    }
    // Two entries for four cases: "/missing" records nothing, and the unresolved host never
    // reaches the server.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"text/plain", "<none>"}));
}

TEST_F(NetworkScriptTest, IncompleteRequestsFailInTheCallingScriptAndStartNothing) {
    const std::string file = (dir / "f.bin").string();
    struct Case {
        std::string method, request, error;
    } cases[] = {
        {"AddHttpClientForLua", nlohmann::json{{"url", server.Url("/post")}}.dump(), "missing request member \"post\""},
        {"AddHttpClientForLua", "not json", "request is not a JSON object"},
        {"AddDownloadEventForLua",
         nlohmann::json{{"url", server.Url("/file")}, {"path", file}, {"needMd5Check", 0}, {"totalSize", 10}}.dump(),
         "missing request member \"md5\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        lua->Set("req", c.request);
        // The call is made with a dot, so "net" is passed explicitly as the object. The pcall
        // turns the error into two return values: false and the message.
        auto v = lua->state->DoString(
            "return pcall(net." + c.method + ", net, req, function(r) results[#results + 1] = r end)", "=test");
        ASSERT_EQ(v.size(), 2u);
        EXPECT_FALSE(v[0].AsBool());
        // Searches within the message, so any text that Lua or the binding puts around it does not
        // matter.
        EXPECT_NE(v[1].AsText().find(c.error), std::string::npos) << v[1].AsText();
    }
    // Gives work that was started by mistake time to surface. Then no callback, active request,
    // server hit or file may exist.
    rt.StepFrames(10);
    EXPECT_EQ(Results(), 0);
    EXPECT_EQ(Engine::WebRequest::ActiveCount(), 0u);
    EXPECT_TRUE(Seen().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(NetworkScriptTest, DownloadHandsTheScriptsTheRequestProgressAndResult) {
    struct Case {
        std::string md5;
        int32_t code;
        std::string message;
    } cases[] = {{NetTest::Md5Hex(content_), 0, ""}, {std::string(32, '0'), 2000, "md5 check invalidate"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case gets its own folder, d0 and d1. With a shared path the second download would
        // find the first one's file, and would not have to start at byte 0.
        const std::string file = (dir / ("d" + std::to_string(n) + "/f.bin")).string();
        // A needMd5Check of 0 is the value that turns the check on, as the second case shows by
        // failing with 2000. The size is passed as text.
        lua->Set("req", nlohmann::json{{"url", server.Url("/file")}, {"path", file}, {"needMd5Check", 0},
                                       {"totalSize", std::to_string(content_.size())}, {"md5", c.md5}}
                            .dump());
        // The start callback copies the request's state at that moment, and also keeps the request
        // itself in "held" so that its later fate can be tested. Both tables are made anew for
        // each case, while "results" keeps growing.
        lua->Eval(R"(
            starts, progress = {}, {}
            net:AddDownloadEventForLua(req, function(r) results[#results + 1] = r end,
                function(w)
                    held = w
                    starts[#starts + 1] = { url = w.url, range = w:GetRequestHeader("Range"), done = w.isDone }
                end,
                function(p) progress[#progress + 1] = p end))");
        ++n;
        ASSERT_TRUE(StepUntil([&] { return Results() == n; }));
        auto r = Result(n);
        EXPECT_EQ(r["errorCode"], c.code);
        EXPECT_EQ(r["response"], "");
        EXPECT_EQ(r["errorMessage"], c.message);
        EXPECT_EQ(lua->Eval("return #starts").AsNumber(), 1);
        EXPECT_EQ(lua->Eval("return starts[1].url").AsText(), server.Url("/file"));
        EXPECT_EQ(lua->Eval("return starts[1].range").AsText(), "bytes=0-");
        // The start callback runs when the Range header is already set but the transfer has not
        // finished.
        EXPECT_FALSE(lua->Eval("return starts[1].done").AsBool());
        EXPECT_GE(lua->Eval("return #progress").AsNumber(), 1);
        // Progress reaches scripts as a percentage in text, so the last value is the string "100".
        EXPECT_EQ(lua->Eval("return progress[#progress]").AsText(), "100");
        // The request was the routine's; once released it reads as destroyed, not as a stale object.
        EXPECT_FALSE(lua->Eval("return (pcall(function() return held.url end))").AsBool());
        EXPECT_EQ(ReadFile(file), content_) << "the file stays either way";
    }
    EXPECT_EQ(lua->Eval("return HostFramework.CommandConst.MD5_ERROR").AsNumber(), 2000);
}

TEST_F(NetworkScriptTest, ScriptsMakeWebRequestsAndWaitOnThem) {
    lua->Set("url", server.Url("/hello"));
    // The function runs as a coroutine: Wait.Handle suspends it until the request has finished,
    // and the frames stepped below resume it. It stores its findings in the global "got" as its
    // last act.
    lua->Eval(R"(
        Wait.Start(function()
            local r = Engine.WebRequest.Get(url)
            r:SetRequestHeader("X-Probe", "p1")
            r.timeout = 5
            r:Send()
            Wait.Handle(r)
            got = { code = r.responseCode, text = r.text, ok = r.result == Engine.WebRequest.Result.Success }
        end))");
    // "got" stays nil until the whole table has been built, so a value here means that all three
    // fields are ready.
    ASSERT_TRUE(StepUntil([&] { return lua->Eval("return got ~= nil").AsBool(); }));
    // A 201 counts as a success too, not just a 200.
    EXPECT_EQ(lua->Eval("return got.code").AsNumber(), 201);
    EXPECT_EQ(lua->Eval("return got.text").AsText(), "hi there");
    EXPECT_TRUE(lua->Eval("return got.ok").AsBool());
    EXPECT_EQ(Seen(), std::vector<std::string>{"p1"});
    // A header that could smuggle another is refused in the script.
    EXPECT_FALSE(lua->Eval("return (pcall(function() Engine.WebRequest.Get(url):SetRequestHeader('A', 'x\\r\\nB: y') end))")
                     .AsBool());
}

}  // namespace
