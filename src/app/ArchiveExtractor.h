#pragma once
// The one unpacker of ZIP archives into a folder, for the hot update and the worker-thread unzip.
// The whole archive is judged before the first write, so a refused archive writes nothing: every
// entry through ArchiveGuard, files and folders of the same path (in the archive, or against the
// installed tree), the declared total against the limit, and what the install needs at its peak
// against the free space. The real bytes are counted again while writing, since declared sizes can
// lie. Each file is written under a unique name in a staging folder of its own run beside the
// folder ("<folder>.~unzip/run-XXXXXX", where no entry can name it), then renamed over its
// target; the folder's file system is synced once after the last file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <system_error>

struct zip_source;  // a data source of the ZIP reader

namespace HostFramework {

class ArchiveExtractor {
public:
    // Called after every entry, whether or not it wrote a file.
    using OnEntry = std::function<void(uint64_t done, uint64_t count)>;

    // How the free space of the folder's file system is read; tests put a reading of their own here
    // (a file system of a given size cannot be mounted without rights). Unset: std::filesystem::space.
    static inline std::function<std::filesystem::space_info(const std::filesystem::path&, std::error_code&)> spaceReading;

    // Unpacks the archive read from `source` (taken over, freed in every case) into `root`, made when
    // missing. Errors throw std::runtime_error; files written before an error met while writing (a
    // read error, a size that lied) stay. Stopping the token ends the extraction with an error
    // between entries and between the blocks of an entry; a stopped entry is never installed.
    static void Extract(zip_source* source, const std::filesystem::path& root, const OnEntry& onEntry,
                        std::stop_token stop = {});
};

}  // namespace HostFramework
