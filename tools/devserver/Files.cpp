// Plain file serving from the root folder, with byte ranges (resumed downloads ask for them).
// It runs before the routes, so a file that exists wins and everything else falls through to them.
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "devserver/DevServer.h"

namespace {

namespace fs = std::filesystem;

// The file under root that a request path names, or empty when it names none or tries to leave root.
fs::path Resolve(const std::string& root, const std::string& path) {
    if (path.size() < 2 || path[0] != '/') return {};
    fs::path rel = fs::path(path.substr(1)).lexically_normal();
    if (rel.empty() || rel.is_absolute()) return {};
    for (const auto& part : rel)
        if (part == ".." || part == ".") return {};
    fs::path full = fs::path(root) / rel;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return {};
    return full;
}

httplib::Server::HandlerResponse ServeFile(const DevServer::Config& c, const httplib::Request& req,
                                           httplib::Response& res) {
    using R = httplib::Server::HandlerResponse;
    if (req.method != "GET" && req.method != "HEAD") return R::Unhandled;
    fs::path file = Resolve(c.root, req.path);
    if (file.empty()) return R::Unhandled;
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) return R::Unhandled;
    // A range that starts at or after the end cannot be served (a resume of a file already whole).
    if (!req.ranges.empty() && req.ranges.front().first >= 0 &&
        static_cast<uintmax_t>(req.ranges.front().first) >= size) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return R::Handled;
    }
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (!*in) return R::Unhandled;
    res.set_header("Accept-Ranges", "bytes");
    res.set_content_provider(
        static_cast<size_t>(size), "application/octet-stream",
        [in, buffer = std::make_shared<std::vector<char>>(1 << 20)](size_t offset, size_t length,
                                                                     httplib::DataSink& sink) {
            in->clear();
            in->seekg(static_cast<std::streamoff>(offset));
            const size_t n = std::min(length, buffer->size());
            in->read(buffer->data(), static_cast<std::streamsize>(n));
            const auto got = static_cast<size_t>(in->gcount());
            return got > 0 && sink.write(buffer->data(), got);
        });
    return R::Handled;
}

DevServer::HttpRegistrar reg([](httplib::Server& s, const DevServer::Config& c) {
    s.set_pre_routing_handler([&c](const httplib::Request& req, httplib::Response& res) {
        return ServeFile(c, req, res);
    });
});

}  // namespace
