// shelltool pack SRC_DIR OUT_DIR: builds one bundle per listed folder and the manifest bundle "data".
//
// SRC_DIR/bundles.json describes the bundles:
//   {"root": "Assets/Game/Res",                      (optional; bundle paths are relative to it)
//    "bundles": [{"path": "Common"},
//                {"path": "UI/Cover", "dependencies": ["Common"]}]}
// A bundle holds every asset file below SRC_DIR/root/path (sub-folders and files that are bundles of
// their own excepted), in path order, or the one file that path names, each entry named by its path relative to SRC_DIR.
// Data assets of a kind the shell knows (the style tables: {"type": "HostFramework.TextData", ...}) and
// fonts are read as the shell reads them, so a malformed one fails the pack instead of a later load; other
// entries go in as they are. A style table goes in a bundle of its own:
//   {"path": "Res/Config/TextData.asset"}  ->  res/config/textdata.asset + extension. It is written to
// OUT_DIR as the lower-case bundle path plus the bundle extension; the manifest maps each bundle
// name to the names of its direct dependencies, in the order given.
#include <zip.h>

#include <algorithm>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/AssetMakers.h"
#include "engine/assets/DataAsset.h"
#include "shelltool/Command.h"
#include "shelltool/PackExtension.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

std::string TrimSlashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    while (!s.empty() && s.back() == '/') s.pop_back();
    while (!s.empty() && s.front() == '/') s.erase(s.begin());
    return s;
}

// Bundle paths name files below OUT_DIR; one that would leave it is refused.
void CheckRelative(const std::string& p, const char* what) {
    fs::path path(p);
    if (p.empty() || path.is_absolute()) throw std::runtime_error(std::string(what) + " must be a relative path: '" + p + "'");
    for (auto& part : path)
        if (part == "..") throw std::runtime_error(std::string(what) + " must not contain '..': '" + p + "'");
}

struct Bundle {
    std::string path;  // as given, relative to the root
    std::string name;  // lower case + extension
    std::vector<std::string> dependencies;
};

class Archive {
public:
    explicit Archive(const fs::path& file) {
        int err = 0;
        z_ = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!z_) throw std::runtime_error("cannot create " + file.string());
        file_ = file.string();
    }
    ~Archive() {
        if (z_) zip_discard(z_);
    }
    void Add(const std::string& entry, std::string bytes) {
        // libzip takes the buffer at close; keep the bytes alive until then.
        data_.push_back(std::move(bytes));
        auto& d = data_.back();
        zip_source_t* src = zip_source_buffer(z_, d.data(), d.size(), 0);
        if (!src || zip_file_add(z_, entry.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            if (src) zip_source_free(src);
            throw std::runtime_error("cannot add " + entry + " to " + file_ + ": " + zip_strerror(z_));
        }
    }
    void Close() {
        if (zip_close(z_) != 0) throw std::runtime_error("cannot write " + file_ + ": " + zip_strerror(z_));
        z_ = nullptr;
    }

private:
    zip_t* z_ = nullptr;
    std::string file_;
    std::deque<std::string> data_;  // stable addresses: libzip reads the buffers at close
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Generic(const fs::path& p) { return p.generic_string(); }

void CheckReadable(const std::string& entry, const std::string& bytes) {
    const Engine::AssetKind kind = Engine::KindOfEntry(entry);
    if (kind == Engine::AssetKind::Data) {
        // Only the kinds this tool knows are read; others are the loading program's business.
        auto j = nlohmann::json::parse(bytes, nullptr, false);
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) return;
        if (!Engine::DataAsset::FindFactory(j["type"].get<std::string>())) return;
    } else if (kind != Engine::AssetKind::Font && kind != Engine::AssetKind::Timeline) {
        return;
    }
    std::string error;
    if (Engine::MakeAssets(entry, kind, bytes, error).empty())
        throw std::runtime_error("cannot read " + entry + ": " + (error.empty() ? "no asset" : error));
}

int Pack(const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::runtime_error("usage: pack SRC_DIR OUT_DIR");
    const fs::path src = args[0], out = args[1];
    const fs::path descFile = src / "bundles.json";
    auto desc = nlohmann::json::parse(ReadFile(descFile), nullptr, false);
    if (desc.is_discarded() || !desc.is_object()) throw std::runtime_error(descFile.string() + " is not a JSON object");
    std::string root = TrimSlashes(desc.value("root", std::string()));
    if (!root.empty()) CheckRelative(root, "root");
    auto list = desc.find("bundles");
    if (list == desc.end() || !list->is_array()) throw std::runtime_error("bundles.json needs an array \"bundles\"");

    const std::string ext = ShellTool::BundleExtension();
    std::vector<Bundle> bundles;
    std::map<std::string, std::string> nameOfPath;  // lower-case path -> bundle name
    for (auto& b : *list) {
        if (!b.is_object() || !b.contains("path") || !b["path"].is_string())
            throw std::runtime_error("every bundle needs a text \"path\"");
        Bundle bundle;
        bundle.path = TrimSlashes(b["path"].get<std::string>());
        CheckRelative(bundle.path, "bundle path");
        bundle.name = Lower(bundle.path) + ext;
        if (!nameOfPath.emplace(Lower(bundle.path), bundle.name).second)
            throw std::runtime_error("bundle " + bundle.path + " is listed twice");
        if (b.contains("dependencies")) {
            if (!b["dependencies"].is_array()) throw std::runtime_error("dependencies of " + bundle.path + " are not an array");
            for (auto& d : b["dependencies"]) {
                if (!d.is_string()) throw std::runtime_error("a dependency of " + bundle.path + " is not a text");
                bundle.dependencies.push_back(TrimSlashes(d.get<std::string>()));
            }
        }
        bundles.push_back(std::move(bundle));
    }

    fs::create_directories(out);
    const fs::path base = root.empty() ? src : src / root;
    nlohmann::ordered_json manifest = nlohmann::ordered_json::object();
    for (auto& b : bundles) {
        auto& deps = manifest[b.name] = nlohmann::ordered_json::array();
        for (auto& d : b.dependencies) {
            auto it = nameOfPath.find(Lower(d));
            if (it == nameOfPath.end()) throw std::runtime_error("bundle " + b.path + " depends on unlisted bundle " + d);
            deps.push_back(it->second);
        }

        const fs::path folder = base / b.path;
        std::vector<fs::path> files;
        if (fs::is_regular_file(folder)) {
            // A bundle of one asset file, named by the file's own path ("UI/Cover.prefab").
            files.push_back(folder);
        } else if (!fs::is_directory(folder)) {
            throw std::runtime_error("bundle folder " + folder.string() + " does not exist");
        } else for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory()) {
                // A sub-folder that is a bundle of its own is not part of this one.
                auto rel = Generic(fs::relative(it->path(), base));
                if (nameOfPath.count(Lower(rel))) it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file()) continue;
            // So is a file that is a bundle of its own.
            if (nameOfPath.count(Lower(Generic(fs::relative(it->path(), base))))) continue;
            if (Engine::KindOfEntry(Generic(it->path().filename())) == Engine::AssetKind::None) continue;
            files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());

        const fs::path file = out / b.name;
        fs::create_directories(file.parent_path());
        Archive zip(file);
        for (auto& f : files) {
            const std::string entry = Generic(fs::relative(f, src));
            std::string bytes = ReadFile(f);
            CheckReadable(entry, bytes);
            zip.Add(entry, std::move(bytes));
        }
        zip.Close();
        std::printf("pack: %s (%zu assets)\n", b.name.c_str(), files.size());
    }

    Archive data(out / "data");
    data.Add(std::string(Engine::AssetBundleManifest::kEntryName), manifest.dump(2));
    data.Close();
    std::printf("pack: data (%zu bundles)\n", bundles.size());
    return 0;
}

ShellTool::Registrar reg("pack", "SRC_DIR OUT_DIR", [](auto& args) { return Pack(args); });

}  // namespace
