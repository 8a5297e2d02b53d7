// The error-report endpoint: every form posted to ".../saverror2.php" is appended, as it came, to
// reports.log in the root folder, one report a line.
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "devserver/DevServer.h"

namespace {

std::mutex g_logMutex;

DevServer::HttpRegistrar reg([](httplib::Server& s, const DevServer::Config& c) {
    s.Post(R"(/(?:.*/)?saverror2\.php)", [&c](const httplib::Request& req, httplib::Response& res) {
        // A form body is escaped, so it holds no line break; anything else is not a report.
        if (req.body.find_first_of("\r\n") != std::string::npos) {
            res.status = 400;
            res.set_content("bad report", "text/plain");
            return;
        }
        {
            std::lock_guard lock(g_logMutex);
            std::ofstream out(std::filesystem::path(c.root) / "reports.log", std::ios::app | std::ios::binary);
            out << req.body << '\n';
            if (!out) {
                res.status = 500;
                res.set_content("cannot store report", "text/plain");
                return;
            }
        }
        res.set_content("ok", "text/plain");
    });
});

}  // namespace
