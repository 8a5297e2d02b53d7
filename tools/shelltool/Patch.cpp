// shelltool patch FROM_DIR OUT.zip: packs every file below FROM_DIR into a patch archive (entry
// names relative to FROM_DIR, "/" separated, in sorted order) and prints the archive's entry for the
// "resources" list of the version reply.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/util/Md5.h"
#include "shelltool/Command.h"

namespace {

namespace fs = std::filesystem;

int MakePatch(const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::runtime_error("usage: patch FROM_DIR OUT.zip");
    const fs::path from = args[0];
    const fs::path out = args[1];
    if (!fs::is_directory(from)) throw std::runtime_error("not a folder: " + from.string());

    std::vector<std::pair<std::string, fs::path>> files;
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        // Tested before is_regular_file, which follows links and would accept a link to a file.
        if (it->is_symlink()) {
            // Links would not survive the trip: the client refuses them.
            std::fprintf(stderr, "patch: skipping symbolic link %s\n", it->path().c_str());
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        // For FROM_DIR "p", the file p/lua/a.lua gets the entry name "lua/a.lua".
        files.emplace_back(fs::relative(it->path(), from).generic_string(), it->path());
    }
    // Directory iteration order is unspecified; sorting by entry name makes it repeatable. The
    // comparison is by bytes, so "B.txt" comes before "a.txt".
    std::sort(files.begin(), files.end());

    if (out.has_parent_path()) fs::create_directories(out.parent_path());
    int error = 0;
    // ZIP_TRUNCATE drops the content of an existing archive, so entries of an earlier run do not
    // linger.
    zip_t* za = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) {
        // No archive handle exists after a failed open, so the message has to be built from the
        // bare error code.
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        std::string text = zip_error_strerror(&e);
        zip_error_fini(&e);
        throw std::runtime_error("cannot create " + out.string() + ": " + text);
    }
    for (const auto& [name, path] : files) {
        // Start 0 and length -1 take the whole file. Its data is read only in zip_close, so a read
        // error can surface there.
        zip_source_t* src = zip_source_file(za, path.c_str(), 0, -1);
        if (!src || zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A successful zip_file_add takes over the source; after a failure it still belongs to
            // this code.
            if (src) zip_source_free(src);
            // The text belongs to the archive, so it is copied before the discard frees it.
            std::string text = zip_strerror(za);
            zip_discard(za);
            throw std::runtime_error("cannot add " + name + ": " + text);
        }
    }
    // A failed close leaves the archive open, hence the discard here too.
    if (zip_close(za) != 0) {
        std::string text = zip_strerror(za);
        zip_discard(za);
        throw std::runtime_error("cannot write " + out.string() + ": " + text);
    }

    // The hash and size come from the finished file, as the archive is written only by the close
    // above.
    std::ifstream in(out, std::ios::binary);
    const std::string md5 = Engine::Md5::Of(in, Engine::Md5::Case::Lower);
    nlohmann::ordered_json entry;
    entry["file"] = out.filename().string();
    entry["md5"] = md5;
    // The size goes out as text: 1024 bytes gives "size":"1024".
    entry["size"] = std::to_string(fs::file_size(out));
    std::printf("%s\n", entry.dump().c_str());
    return 0;
}

ShellTool::Registrar reg("patch", "FROM_DIR OUT.zip", [](auto& args) { return MakePatch(args); });

}  // namespace
