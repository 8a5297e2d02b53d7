#pragma once
// Unpacks ZIP archives into a folder with progress per entry, and tests the unpacked configuration
// files against their MD5 manifest. The unpacking is ArchiveExtractor's: the whole archive is judged
// before the first write, so a refused archive writes nothing.
#include <functional>
#include <istream>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "update/UpdateServices.h"

namespace HostFramework {

class LuaUnzipHelper {
public:
    using ProgressCallBack = std::function<void(float)>;

    // Unpacks the archive held by the seekable stream (read from its start) on the calling thread.
    // Errors throw std::runtime_error to the caller; entries written before an error met while
    // writing (a read error, a size that lied) stay. Stopping the token ends the extraction with
    // an error between entries and between the blocks of an entry.
    static void StartUnzipJobSync(std::istream& zipContent, const std::string& releasePath,
                                  const ProgressCallBack& progressCallBack, std::stop_token stop = {});
    // The same for an archive held in memory.
    static void StartUnzipJobSync(std::string_view zipContent, const std::string& releasePath,
                                  const ProgressCallBack& progressCallBack, std::stop_token stop = {});

    // Unpacks on a job thread of its own and returns the job's handle at once; an error becomes the
    // job's error, and cancelling the job stops the extraction. The caller must leave the stream
    // alone until the job has finished.
    static std::shared_ptr<UpdateJob> StartUnzipJob(std::shared_ptr<std::istream> content, const std::string& releasePath,
                                                    ProgressCallBack progressCallBack);
    // Unpacks bytes on a job thread, then tests the configuration files against their manifest.
    static std::shared_ptr<UpdateJob> StartUnzipThreadJob(std::string zipContent, const std::string& releasePath,
                                                          ProgressCallBack progressCallBack);

    // Tests every file of the MD5 manifest "MD5" in configPath; calls onVerified with the share of
    // files verified after each match. Throws at the first missing file or wrong digest, or once
    // the token is stopped.
    static void CheckConfigMD5(const std::string& configPath, const ProgressCallBack& onVerified,
                               std::stop_token stop = {});
};

}  // namespace HostFramework
