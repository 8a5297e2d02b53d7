// The version query of the update server: "resource2.php" below any base path answers the text of
// ROOT/version.json. Every query is appended, as received, to ROOT/queries.log, so a test or a demo
// can see what the client sent.
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "devserver/DevServer.h"

namespace {

namespace fs = std::filesystem;

void AddVersionQuery(httplib::Server& server, const DevServer::Config& config) {
    auto lock = std::make_shared<std::mutex>();
    const fs::path root = config.root;
    server.Get(R"((/.*)?/resource2\.php)", [root, lock](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> guard(*lock);
            std::ofstream log(root / "queries.log", std::ios::app | std::ios::binary);
            log << req.target << "\n";  // path and query as sent
        }
        std::ifstream in(root / "version.json", std::ios::binary);
        if (!in) {
            res.status = 404;
            res.set_content("no version.json", "text/plain");
            return;
        }
        std::ostringstream body;
        body << in.rdbuf();
        res.set_content(body.str(), "application/json");
    });
}

DevServer::HttpRegistrar reg(AddVersionQuery);

}  // namespace
